#include "kalmo/tests/kalmo_test_support.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "kalmo/menu_pages.h"

namespace kalmo_test {

std::vector<std::string> default_menu_lines() {
  std::vector<std::string> lines = {"Kalmo version 2.12 "};
  for (int entry = 0; entry < 104; ++entry) {
    lines.push_back("Prog Name ");
    lines.push_back("START ");
    for (int line = 2; line <= 9; ++line) {
      lines.push_back("line" + std::to_string(line) + " ");
    }
  }
  return lines;
}

std::string dos_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

std::string batch_text_of(const std::vector<std::string>& menu_lines, int entry) {
  const auto first = menu_lines.begin() + 2 + 10 * entry;
  return dos_text(std::vector<std::string>(first, first + 9));
}

std::vector<std::string> numbered_menu_lines() {
  std::vector<std::string> lines = {"Numbered"};
  for (int entry = 0; entry < 104; ++entry) {
    lines.push_back("Name " + std::to_string(entry));
    for (int line = 1; line <= 9; ++line) {
      lines.push_back("cmd " + std::to_string(entry) + "." + std::to_string(line));
    }
  }
  return lines;
}

std::vector<std::string> short_menu_lines() {
  std::vector<std::string> lines = {"Short menu"};
  for (const auto& [name, command] : {std::pair{"First", "first "}, std::pair{"Second", "second "}}) {
    lines.push_back(name);
    for (int line = 1; line <= 9; ++line) {
      lines.push_back(command + std::to_string(line));
    }
  }
  return lines;
}

KalmoTest::KalmoTest() : console(std::make_unique<dos::HeadlessConsole>(settings())) {}

KalmoTest::~KalmoTest() { console.reset(); }

dos::PlatformSettings KalmoTest::settings() const {
  dos::PlatformSettings result;
  result.start_directory = directory.path();
  return result;
}

std::filesystem::path KalmoTest::path_of(const std::string& name) const { return directory.host_path(name); }

std::string KalmoTest::read_file(const std::string& name) const { return directory.read(name); }

void KalmoTest::write_file(const std::string& name, const std::string& bytes) const { directory.write(name, bytes); }

bool KalmoTest::file_exists(const std::string& name) const {
  return std::filesystem::exists(std::filesystem::symlink_status(path_of(name)));
}

void KalmoTest::make_full_disk_file(const std::string& name) const {
  std::filesystem::create_symlink("/dev/full", path_of(name));
}

std::vector<std::string> KalmoTest::folder_names() const {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(directory.path())) {
    names.push_back(item.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

FullDisk::FullDisk(std::size_t bytes) {
  ::getrlimit(RLIMIT_FSIZE, &earlier_limit_);
  // Without the signal, a write past the limit fails with EFBIG.
  earlier_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = earlier_limit_;
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FullDisk::~FullDisk() {
  ::setrlimit(RLIMIT_FSIZE, &earlier_limit_);
  std::signal(SIGXFSZ, earlier_handler_);
}

void KalmoTest::restart_console(const dos::PlatformSettings& new_settings) {
  console.reset();
  console = std::make_unique<dos::HeadlessConsole>(new_settings);
}

test_support::ProgramRun run_kalmo(const std::string& keys, const test_support::Files& files) {
  return test_support::run_program(kalmo::run_menu, {test_support::typed(keys)}, files);
}

std::vector<std::string> golden_screen(const std::string& name) {
  return test_support::read_lines(std::string(KALMO_TEST_SOURCES) + "/screens/" + name + ".txt");
}

dos::ProgramEnd KalmoTest::run_menu() {
  return console->run([] { kalmo::run_menu(); });
}

std::string KalmoTest::row(int number) const {
  std::string text = console->row_text(number);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace kalmo_test
