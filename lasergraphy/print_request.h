#pragma once

// The print-screen request that the console of the other programs sends over
// the request socket. All numbers are little-endian:
//
//   offset  size  meaning
//   0       4     magic "LGPS"
//   4       2     version, 1
//   6       2     reserved, 0
//   8       256   BIOS data area: segment 0x40, offsets 0 to 255
//   264     4     T: bytes of segment 0xB000 memory that follow (0 to 65536)
//   268     4     P: bytes of each EGA plane that follow (0 to 65536)
//   272     T     the 0xB000/0xB800 memory
//   272+T   4*P   planes 0, 1, 2, 3 of segment 0xA000, each P bytes

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "platform.h"

namespace lasergraphy {

inline constexpr std::size_t request_header_bytes = 272;
inline constexpr std::uint16_t request_version = 1;
inline constexpr std::size_t largest_request_bytes =
    request_header_bytes + largest_video_memory_bytes + ega_plane_count * largest_video_memory_bytes;

enum class RequestRefusal {
  too_short,
  wrong_magic,
  wrong_version,
  oversize,
  length_mismatch,
  too_slow,      // not fully received in time
  foreign_peer,  // sent by another user
};

// Bytes in, a checked snapshot or the reason for refusing it out.
std::variant<ScreenSnapshot, RequestRefusal> decode_print_request(std::span<const std::uint8_t> bytes);

}  // namespace lasergraphy
