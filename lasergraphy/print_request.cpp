#include "print_request.h"

#include <algorithm>
#include <array>

namespace lasergraphy {
namespace {

constexpr std::array<std::uint8_t, 4> request_magic = {'L', 'G', 'P', 'S'};
constexpr std::size_t version_offset = 4;
constexpr std::size_t bios_data_offset = 8;
constexpr std::size_t text_length_offset = 264;
constexpr std::size_t plane_length_offset = 268;

std::uint32_t little_endian(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t index = width; index-- > 0;) value = (value << 8) | bytes[offset + index];
  return value;
}

std::vector<std::uint8_t> take_bytes(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count) {
  const auto part = bytes.subspan(offset, count);
  return std::vector<std::uint8_t>(part.begin(), part.end());
}

}  // namespace

std::variant<ScreenSnapshot, RequestRefusal> decode_print_request(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < request_header_bytes) return RequestRefusal::too_short;
  if (!std::equal(request_magic.begin(), request_magic.end(), bytes.begin())) {
    return RequestRefusal::wrong_magic;
  }
  if (little_endian(bytes, version_offset, 2) != request_version) return RequestRefusal::wrong_version;
  const std::size_t text_bytes = little_endian(bytes, text_length_offset, 4);
  const std::size_t plane_bytes = little_endian(bytes, plane_length_offset, 4);
  if (bytes.size() > largest_request_bytes || text_bytes > largest_video_memory_bytes ||
      plane_bytes > largest_video_memory_bytes) {
    return RequestRefusal::oversize;
  }
  if (bytes.size() != request_header_bytes + text_bytes + ega_plane_count * plane_bytes) {
    return RequestRefusal::length_mismatch;
  }
  ScreenSnapshot snapshot;
  std::copy_n(bytes.begin() + bios_data_offset, bios_data_area_bytes, snapshot.bios_data_area.begin());
  snapshot.text_memory = take_bytes(bytes, request_header_bytes, text_bytes);
  std::size_t plane_start = request_header_bytes + text_bytes;
  for (auto& plane : snapshot.planes) {
    plane = take_bytes(bytes, plane_start, plane_bytes);
    plane_start += plane_bytes;
  }
  return snapshot;
}

}  // namespace lasergraphy
