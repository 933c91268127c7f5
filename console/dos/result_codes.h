// The result numbers that the DOS file services yield.
#pragma once

namespace dos::result {

inline constexpr int success = 0;
inline constexpr int file_not_found = 2;
inline constexpr int path_not_found = 3;
inline constexpr int too_many_open_files = 4;
inline constexpr int access_denied = 5;
inline constexpr int invalid_handle = 6;
inline constexpr int invalid_access_code = 12;
inline constexpr int invalid_drive = 15;
inline constexpr int not_same_device = 17;
inline constexpr int no_more_files = 18;
inline constexpr int disk_read_error = 100;
inline constexpr int disk_write_error = 101;
inline constexpr int file_not_open = 103;
inline constexpr int device_write_fault = 160;

}  // namespace dos::result
