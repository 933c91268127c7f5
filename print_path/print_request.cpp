#include "print_path/print_request.h"

#include <algorithm>

namespace print_path {
namespace {

constexpr std::array<std::uint8_t, 4> request_magic = {'L', 'G', 'P', 'S'};
constexpr std::size_t version_offset = 4;
constexpr std::size_t reserved_offset = 6;
constexpr std::size_t bios_data_offset = 8;
constexpr std::size_t text_length_offset = 264;
constexpr std::size_t plane_length_offset = 268;

std::uint32_t read_little_endian(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t index = width; index-- > 0;) {
    value = (value << 8) | bytes[offset + index];
  }
  return value;
}

void write_little_endian(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value, std::size_t width) {
  for (std::size_t index = 0; index < width; ++index) {
    bytes[offset + index] = static_cast<std::uint8_t>(value >> (8 * index));
  }
}

std::vector<std::uint8_t> take_bytes(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count) {
  const auto part = bytes.subspan(offset, count);
  return std::vector<std::uint8_t>(part.begin(), part.end());
}

// The whole request's length that a good header announces.
std::variant<std::size_t, RequestRefusal> announced_length(std::span<const std::uint8_t> header) {
  if (!std::equal(request_magic.begin(), request_magic.end(), header.begin())) {
    return RequestRefusal::wrong_magic;
  }
  if (read_little_endian(header, version_offset, 2) != request_version) {
    return RequestRefusal::wrong_version;
  }
  const std::size_t text_bytes = read_little_endian(header, text_length_offset, 4);
  const std::size_t plane_bytes = read_little_endian(header, plane_length_offset, 4);
  if (text_bytes > largest_video_memory_bytes || plane_bytes > largest_video_memory_bytes) {
    return RequestRefusal::oversize;
  }
  return request_header_bytes + text_bytes + ega_plane_count * plane_bytes;
}

}  // namespace

std::vector<std::uint8_t> encode_print_request(const ScreenSnapshot& snapshot) {
  const std::size_t text_bytes = snapshot.text_memory.size();
  const std::size_t plane_bytes = snapshot.planes[0].size();
  std::vector<std::uint8_t> bytes(request_header_bytes + text_bytes + ega_plane_count * plane_bytes);
  std::copy(request_magic.begin(), request_magic.end(), bytes.begin());
  write_little_endian(bytes, version_offset, request_version, 2);
  write_little_endian(bytes, reserved_offset, 0, 2);
  std::copy(snapshot.bios_data_area.begin(), snapshot.bios_data_area.end(), bytes.begin() + bios_data_offset);
  write_little_endian(bytes, text_length_offset, static_cast<std::uint32_t>(text_bytes), 4);
  write_little_endian(bytes, plane_length_offset, static_cast<std::uint32_t>(plane_bytes), 4);
  auto next_part =
      std::copy(snapshot.text_memory.begin(), snapshot.text_memory.end(), bytes.begin() + request_header_bytes);
  for (const auto& plane : snapshot.planes) {
    next_part = std::copy(plane.begin(), plane.end(), next_part);
  }
  return bytes;
}

std::variant<ScreenSnapshot, RequestRefusal> decode_print_request(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < request_header_bytes) {
    return RequestRefusal::too_short;
  }
  const auto announced = announced_length(bytes);
  if (const auto* refusal = std::get_if<RequestRefusal>(&announced)) {
    return *refusal;
  }
  if (bytes.size() > largest_request_bytes) {
    return RequestRefusal::oversize;
  }
  if (bytes.size() != std::get<std::size_t>(announced)) {
    return RequestRefusal::length_mismatch;
  }
  const std::size_t text_bytes = read_little_endian(bytes, text_length_offset, 4);
  const std::size_t plane_bytes = read_little_endian(bytes, plane_length_offset, 4);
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

RequestReader::Progress RequestReader::take(std::span<const std::uint8_t> bytes) {
  if (std::holds_alternative<RequestRefusal>(refusal_)) {
    return Progress::refused;
  }
  const std::size_t room = largest_request_bytes + 1 - std::min(bytes_.size(), largest_request_bytes + 1);
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + std::min(bytes.size(), room));
  if (bytes_.size() < request_header_bytes) {
    return Progress::needs_more;
  }
  if (bytes_.size() > largest_request_bytes) {
    refusal_ = RequestRefusal::oversize;
    return Progress::refused;
  }
  const auto announced = announced_length(std::span(bytes_).first(request_header_bytes));
  if (const auto* refusal = std::get_if<RequestRefusal>(&announced)) {
    refusal_ = *refusal;
  } else if (bytes_.size() > std::get<std::size_t>(announced)) {
    refusal_ = RequestRefusal::length_mismatch;
  }
  return std::holds_alternative<RequestRefusal>(refusal_) ? Progress::refused : Progress::needs_more;
}

std::variant<ScreenSnapshot, RequestRefusal> RequestReader::finish() const {
  if (const auto* refusal = std::get_if<RequestRefusal>(&refusal_)) {
    return *refusal;
  }
  return decode_print_request(bytes_);
}

}  // namespace print_path
