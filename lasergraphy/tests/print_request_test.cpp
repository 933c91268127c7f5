#include "print_request.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "request_bytes.h"

namespace lasergraphy::testing {
namespace {

ScreenSnapshot small_screen() {
  ScreenSnapshot screen;
  for (std::size_t offset = 0; offset < screen.bios_data_area.size(); ++offset) {
    screen.bios_data_area[offset] = static_cast<std::uint8_t>(offset);
  }
  screen.text_memory = {1, 2, 3, 4, 5};
  for (std::uint8_t plane = 0; plane < 4; ++plane) screen.planes[plane] = {plane, 0xEE, plane};
  return screen;
}

void set_word(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value, int width) {
  for (int index = 0; index < width; ++index) bytes[offset + index] = static_cast<std::uint8_t>(value >> (8 * index));
}

TEST(RequestDecoderTest, GoodRequestGivesItsSnapshot) {
  const ScreenSnapshot sent = small_screen();
  const auto decoded = decode_print_request(request_bytes(sent));
  ASSERT_TRUE(std::holds_alternative<ScreenSnapshot>(decoded));
  const auto& received = std::get<ScreenSnapshot>(decoded);
  EXPECT_EQ(received.bios_data_area, sent.bios_data_area);
  EXPECT_EQ(received.text_memory, sent.text_memory);
  EXPECT_EQ(received.planes, sent.planes);
}

TEST(RequestDecoderTest, LargestRequestIsAccepted) {
  ScreenSnapshot screen;
  screen.text_memory.assign(65536, 0x41);
  for (auto& plane : screen.planes) plane.assign(65536, 0x42);
  const auto bytes = request_bytes(screen);
  EXPECT_EQ(bytes.size(), largest_request_bytes);
  EXPECT_TRUE(std::holds_alternative<ScreenSnapshot>(decode_print_request(bytes)));
}

TEST(RequestDecoderTest, EmptyScreenMemoryIsAccepted) {
  ScreenSnapshot screen;
  EXPECT_TRUE(std::holds_alternative<ScreenSnapshot>(decode_print_request(request_bytes(screen))));
}

struct MalformedCase {
  std::string name;
  std::function<void(std::vector<std::uint8_t>&)> spoil;
  RequestRefusal refusal;
};

class MalformedRequestTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedRequestTest, IsRefused) {
  auto bytes = request_bytes(small_screen());
  GetParam().spoil(bytes);
  const auto decoded = decode_print_request(bytes);
  ASSERT_TRUE(std::holds_alternative<RequestRefusal>(decoded));
  EXPECT_EQ(std::get<RequestRefusal>(decoded), GetParam().refusal);
}

// Lengths that would pass the largest size; together they would ask for more
// than the whole request when added up in 32 bits.
constexpr std::uint32_t huge_length = 0x40000001;

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedRequestTest,
    ::testing::Values(
        MalformedCase{"Empty", [](auto& bytes) { bytes.clear(); }, RequestRefusal::too_short},
        MalformedCase{"HeaderCut", [](auto& bytes) { bytes.resize(271); }, RequestRefusal::too_short},
        MalformedCase{"WrongMagic", [](auto& bytes) { bytes[3] = 'X'; }, RequestRefusal::wrong_magic},
        MalformedCase{"LowerCaseMagic", [](auto& bytes) { bytes[0] = 'l'; }, RequestRefusal::wrong_magic},
        MalformedCase{"VersionZero", [](auto& bytes) { set_word(bytes, 4, 0, 2); }, RequestRefusal::wrong_version},
        MalformedCase{"VersionTwo", [](auto& bytes) { set_word(bytes, 4, 2, 2); }, RequestRefusal::wrong_version},
        MalformedCase{"VersionHighByte", [](auto& bytes) { set_word(bytes, 4, 0x0101, 2); },
                      RequestRefusal::wrong_version},
        MalformedCase{"ScreenMemoryCut", [](auto& bytes) { bytes.pop_back(); }, RequestRefusal::length_mismatch},
        MalformedCase{"ExtraByte", [](auto& bytes) { bytes.push_back(0); }, RequestRefusal::length_mismatch},
        MalformedCase{"TextLengthTooLarge", [](auto& bytes) { set_word(bytes, 264, 6, 4); },
                      RequestRefusal::length_mismatch},
        MalformedCase{"PlaneLengthTooSmall", [](auto& bytes) { set_word(bytes, 268, 2, 4); },
                      RequestRefusal::length_mismatch},
        MalformedCase{"TextLengthOverLimit", [](auto& bytes) { set_word(bytes, 264, 65537, 4); },
                      RequestRefusal::oversize},
        MalformedCase{"PlaneLengthOverLimit", [](auto& bytes) { set_word(bytes, 268, huge_length, 4); },
                      RequestRefusal::oversize},
        MalformedCase{"WholeRequestOverLimit", [](auto& bytes) { bytes.resize(largest_request_bytes + 1); },
                      RequestRefusal::oversize}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lasergraphy::testing
