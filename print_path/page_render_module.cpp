#include "print_path/page_render_module.h"

#include <dlfcn.h>

#include <mutex>
#include <system_error>

namespace print_path {
namespace {

using page_render::ModuleInterface;
using ModuleEntry = const ModuleInterface* (*)();

std::vector<std::filesystem::path> module_places() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = program.parent_path();
  const std::filesystem::path module = std::filesystem::path(PAGE_RENDER_MODULE_DIRECTORY) / "page_render.so";
  return {folder / ".." / module, folder / ".." / ".." / module};
}

struct LoadedModule {
  std::once_flag loading;
  const ModuleInterface* module = nullptr;
  std::string problem;
};

LoadedModule& loaded_module() {
  static LoadedModule loaded;
  return loaded;
}

}  // namespace

const ModuleInterface* load_page_render_module(const std::vector<std::filesystem::path>& candidates,
                                               std::string& problem) {
  problem.clear();
  for (const std::filesystem::path& candidate : candidates) {
    std::error_code error;
    if (!std::filesystem::exists(candidate, error)) {
      continue;
    }
    void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* reason = ::dlerror();
      problem = "cannot load the page renderer: " + std::string(reason != nullptr ? reason : candidate.string());
      return nullptr;
    }
    const auto entry = reinterpret_cast<ModuleEntry>(::dlsym(handle, page_render::module_entry_name));
    if (entry == nullptr) {
      ::dlclose(handle);
      problem = "cannot load the page renderer: " + candidate.string() + " is no page renderer";
      return nullptr;
    }
    return entry();
  }
  problem = "cannot load the page renderer: no page_render.so";
  if (!candidates.empty()) {
    problem += " in " + candidates.front().parent_path().lexically_normal().string();
  }
  return nullptr;
}

const ModuleInterface* page_render_module(std::string& problem) {
  LoadedModule& loaded = loaded_module();
  std::call_once(loaded.loading,
                 [&loaded] { loaded.module = load_page_render_module(module_places(), loaded.problem); });
  problem = loaded.problem;
  return loaded.module;
}

void release_page_render_fonts() {
  LoadedModule& loaded = loaded_module();
  if (loaded.module != nullptr) {
    loaded.module->release_font_caches();
  }
}

}  // namespace print_path
