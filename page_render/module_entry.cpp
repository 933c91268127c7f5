// The one symbol page_render.so exports: its table of the renderer's calls.

#include "page_render/module_interface.h"

namespace page_render {
namespace {

constexpr ModuleInterface module_interface{
    .start = [](PageFormat format, const std::filesystem::path& path,
                ExistingFile existing) { return new PageRenderer(format, path, existing); },
    .feed = [](PageRenderer& renderer, std::span<const std::uint8_t> bytes) { renderer.feed(bytes); },
    .finish = [](PageRenderer& renderer) { return renderer.finish(); },
    .error = [](const PageRenderer& renderer) -> const std::string& { return renderer.error(); },
    .skipped_commands = [](const PageRenderer& renderer) { return renderer.skipped_commands(); },
    .end = [](PageRenderer* renderer) { delete renderer; },
    .release_font_caches = release_font_caches,
};

}  // namespace
}  // namespace page_render

extern "C" __attribute__((visibility("default"))) const page_render::ModuleInterface* page_render_module_interface() {
  return &page_render::module_interface;
}
