// Small helpers over the host's file calls, shared by the file services.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace dos {

ssize_t read_retrying(int descriptor, void* buffer, std::size_t count);
// 0 when every byte was written, otherwise the errno of the failure.
int write_all(int descriptor, std::string_view bytes);
int dos_result_of_open_error(int error_number);
int dos_result_of_write_error(int error_number);

}  // namespace dos
