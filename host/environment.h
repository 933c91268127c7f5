#pragma once

// The one place where the process environment is read.

#include <optional>
#include <string>

namespace host {

// The value of an environment variable, nothing when it is unset.
std::optional<std::string> environment_variable(const std::string& name);

}  // namespace host
