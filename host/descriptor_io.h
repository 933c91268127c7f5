#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace host {

ssize_t read_retrying(int descriptor, void* buffer, std::size_t count);
// 0 when every byte was written, otherwise the errno of the failure
// (ENOSPC for a write that took nothing).
int write_all(int descriptor, std::string_view bytes);

}  // namespace host
