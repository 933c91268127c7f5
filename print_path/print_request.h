#pragma once

// The print-screen request that a program's console sends to the resident
// print-screen handler over the request socket: what a PC's handler would
// read, the BIOS data area and the screen memory. All numbers are
// little-endian:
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

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace print_path {

inline constexpr std::size_t bios_data_area_bytes = 256;
inline constexpr std::size_t largest_video_memory_bytes = 65536;
inline constexpr std::size_t ega_plane_count = 4;

// The words and bytes of the BIOS data area (segment 0x40) that a print reads.
namespace bios_offset {
inline constexpr std::uint16_t printer_port = 0x08;    // word: base of the first parallel port
inline constexpr std::uint16_t video_mode = 0x49;      // byte
inline constexpr std::uint16_t columns = 0x4A;         // word
inline constexpr std::uint16_t page_offset = 0x4E;     // word
inline constexpr std::uint16_t rows_minus_one = 0x84;  // byte
}  // namespace bios_offset

// Offset x of segment 0xB000 is byte x of the text memory, so 0xB800:x is
// byte colour_text_start + x.
inline constexpr std::size_t colour_text_start = 0x8000;

// What a request carries. Screen memory past the bytes carried reads as 0.
struct ScreenSnapshot {
  std::array<std::uint8_t, bios_data_area_bytes> bios_data_area{};
  std::vector<std::uint8_t> text_memory{};                          // segment 0xB000 on
  std::array<std::vector<std::uint8_t>, ega_plane_count> planes{};  // of segment 0xA000
};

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

// The snapshot's memory must fit the request: at most 65536 bytes of text
// memory and of each plane, all planes of one size.
std::vector<std::uint8_t> encode_print_request(const ScreenSnapshot& snapshot);

// Bytes in, a checked snapshot or the reason for refusing it out.
std::variant<ScreenSnapshot, RequestRefusal> decode_print_request(std::span<const std::uint8_t> bytes);

// A request as it arrives in pieces from a connection. A header that cannot
// start a good request is refused as soon as it is in, and bytes past the
// length that the header announces are refused when they come.
class RequestReader {
 public:
  enum class Progress { needs_more, refused };
  // Takes the next bytes; refused means the request is given up.
  Progress take(std::span<const std::uint8_t> bytes);
  // At the end of the sender's bytes: the snapshot, or why there is none.
  std::variant<ScreenSnapshot, RequestRefusal> finish() const;
  std::size_t bytes_taken() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_{};
  std::variant<std::monostate, RequestRefusal> refusal_{};
};

}  // namespace print_path
