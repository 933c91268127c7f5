#pragma once

// The page renderer as a module of its own (page_render.so), which the print
// path loads at its first pdf: or png: job, so that a program starts without
// cairo, fontconfig and the libraries under them. The module and the
// programs are built together: the table passes C++ types as they are.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "page_render/page_renderer.h"

namespace page_render {

struct ModuleInterface {
  PageRenderer* (*start)(PageFormat format, const std::filesystem::path& path, ExistingFile existing);
  void (*feed)(PageRenderer& renderer, std::span<const std::uint8_t> bytes);
  bool (*finish)(PageRenderer& renderer);
  const std::string& (*error)(const PageRenderer& renderer);
  std::uint64_t (*skipped_commands)(const PageRenderer& renderer);
  void (*end)(PageRenderer* renderer);
  void (*release_font_caches)();
};

// The name of the module's one entry, a function without arguments that
// gives the table.
inline constexpr const char* module_entry_name = "page_render_module_interface";

}  // namespace page_render
