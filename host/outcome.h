#pragma once

#include <string>

namespace host {

// What a host file operation gave: 0 or the errno of its failure. When the
// link and shared-folder rule refused it, `refusal` says what and why, in
// one line for the user (the errno is then EACCES).
struct Outcome {
  int error = 0;
  std::string refusal{};

  bool ok() const { return error == 0; }
};

}  // namespace host
