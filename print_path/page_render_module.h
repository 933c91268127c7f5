#pragma once

// The page renderer's module, loaded at the first pdf: or png: job and kept
// to the end of the process. It is looked for from the program's folder:
// installed, in ../lib/<package>/modules/; in the build tree the same, from the
// programs' folders or, for the tests, one folder further down.

#include <filesystem>
#include <string>
#include <vector>

#include "page_render/module_interface.h"

namespace print_path {

// The module's table, or nullptr with `problem` saying why it cannot be had.
const page_render::ModuleInterface* page_render_module(std::string& problem);

// The first of `candidates` that loads; the problem of the first one tried
// that is there, or that none is there.
const page_render::ModuleInterface* load_page_render_module(const std::vector<std::filesystem::path>& candidates,
                                                            std::string& problem);

// The fonts the module keeps loaded handed back, when it was loaded (see
// page_render::release_font_caches).
void release_page_render_fonts();

}  // namespace print_path
