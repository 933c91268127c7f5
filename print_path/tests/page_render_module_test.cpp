#include "print_path/page_render_module.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/temporary_directory.h"

namespace print_path {
namespace {

TEST(PageRenderModuleTest, TheBuiltModuleIsFoundFromTheProgramsFolder) {
  std::string problem;
  const page_render::ModuleInterface* module = page_render_module(problem);
  ASSERT_NE(module, nullptr) << problem;
  EXPECT_EQ(problem, "");
  EXPECT_NE(module->start, nullptr);
}

TEST(PageRenderModuleTest, AModuleThatCannotBeHadIsSaidWhyWithoutLoadingAnything) {
  test_support::TemporaryDirectory folder;
  const std::filesystem::path missing = folder.host_path("lib/page_render.so");
  const std::filesystem::path not_a_module = folder.host_path("page_render.so");
  std::ofstream(not_a_module) << "no library\n";
  struct Case {
    std::vector<std::filesystem::path> candidates;
    std::string problem_start;
  };
  const Case cases[] = {
      {{missing}, "cannot load the page renderer: no page_render.so in " + folder.host_path("lib")},
      {{missing, not_a_module}, "cannot load the page renderer: " + not_a_module.string()},
  };
  for (const Case& each : cases) {
    std::string problem;
    EXPECT_EQ(load_page_render_module(each.candidates, problem), nullptr);
    EXPECT_EQ(problem.substr(0, each.problem_start.size()), each.problem_start);
  }
}

}  // namespace
}  // namespace print_path
