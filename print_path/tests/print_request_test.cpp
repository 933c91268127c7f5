#include "print_path/print_request.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace print_path {
namespace {

ScreenSnapshot small_screen() {
  ScreenSnapshot screen;
  for (std::size_t offset = 0; offset < screen.bios_data_area.size(); ++offset) {
    screen.bios_data_area[offset] = static_cast<std::uint8_t>(offset);
  }
  screen.text_memory = {1, 2, 3, 4, 5};
  for (std::uint8_t plane = 0; plane < 4; ++plane) {
    screen.planes[plane] = {plane, 0xEE, plane};
  }
  return screen;
}

void set_word(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value, int width) {
  for (int index = 0; index < width; ++index) {
    bytes[offset + index] = static_cast<std::uint8_t>(value >> (8 * index));
  }
}

void expect_same(const ScreenSnapshot& received, const ScreenSnapshot& sent) {
  EXPECT_EQ(received.bios_data_area, sent.bios_data_area);
  EXPECT_EQ(received.text_memory, sent.text_memory);
  EXPECT_EQ(received.planes, sent.planes);
}

// The bytes as the programs have always sent them, written out by hand.
TEST(PrintRequestTest, EncodedBytesFollowTheLayout) {
  const auto bytes = encode_print_request(small_screen());
  ASSERT_EQ(bytes.size(), request_header_bytes + 5 + 4 * 3);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), std::string("LGPS\x01\x00\x00\x00", 8));
  EXPECT_EQ(bytes[8 + 0x49], 0x49);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 264, bytes.begin() + 272),
            (std::vector<std::uint8_t>{5, 0, 0, 0, 3, 0, 0, 0}));
  EXPECT_EQ(bytes[272], 1);
  EXPECT_EQ(bytes[277], 0) << "plane 0 follows the text memory";
  EXPECT_EQ(bytes.back(), 3);
}

TEST(PrintRequestTest, DecodeGivesBackWhatWasEncoded) {
  const auto decoded = decode_print_request(encode_print_request(small_screen()));
  ASSERT_TRUE(std::holds_alternative<ScreenSnapshot>(decoded));
  expect_same(std::get<ScreenSnapshot>(decoded), small_screen());
}

TEST(PrintRequestTest, LargestAndEmptyRequestsAreAccepted) {
  ScreenSnapshot largest;
  largest.text_memory.assign(65536, 0x41);
  for (auto& plane : largest.planes) {
    plane.assign(65536, 0x42);
  }
  const auto bytes = encode_print_request(largest);
  EXPECT_EQ(bytes.size(), largest_request_bytes);
  EXPECT_TRUE(std::holds_alternative<ScreenSnapshot>(decode_print_request(bytes)));
  EXPECT_TRUE(std::holds_alternative<ScreenSnapshot>(decode_print_request(encode_print_request(ScreenSnapshot{}))));
}

// Pieces of every size make the same snapshot as the whole.
TEST(PrintRequestTest, ReaderTakesTheRequestInPieces) {
  const auto bytes = encode_print_request(small_screen());
  for (std::size_t piece : {1u, 7u, 271u, 272u, 1000u}) {
    RequestReader reader;
    for (std::size_t start = 0; start < bytes.size(); start += piece) {
      const auto part = std::span(bytes).subspan(start, std::min(piece, bytes.size() - start));
      ASSERT_EQ(reader.take(part), RequestReader::Progress::needs_more) << "pieces of " << piece;
    }
    const auto finished = reader.finish();
    ASSERT_TRUE(std::holds_alternative<ScreenSnapshot>(finished)) << "pieces of " << piece;
    expect_same(std::get<ScreenSnapshot>(finished), small_screen());
  }
}

TEST(PrintRequestTest, ReaderRefusesABadHeaderBeforeTheScreenMemory) {
  auto bytes = encode_print_request(small_screen());
  bytes[0] = 'X';
  RequestReader reader;
  EXPECT_EQ(reader.take(std::span(bytes).first(request_header_bytes)), RequestReader::Progress::refused);
  EXPECT_EQ(std::get<RequestRefusal>(reader.finish()), RequestRefusal::wrong_magic);
}

TEST(PrintRequestTest, ReaderRefusesBytesPastTheAnnouncedLength) {
  auto bytes = encode_print_request(small_screen());
  bytes.push_back(0);
  RequestReader reader;
  EXPECT_EQ(reader.take(bytes), RequestReader::Progress::refused);
  EXPECT_EQ(std::get<RequestRefusal>(reader.finish()), RequestRefusal::length_mismatch);
}

struct MalformedCase {
  std::string name;
  std::function<void(std::vector<std::uint8_t>&)> spoil;
  RequestRefusal refusal;
};

class MalformedRequestTest : public ::testing::TestWithParam<MalformedCase> {};

// The decoder and the reader refuse alike.
TEST_P(MalformedRequestTest, IsRefused) {
  auto bytes = encode_print_request(small_screen());
  GetParam().spoil(bytes);
  const auto decoded = decode_print_request(bytes);
  ASSERT_TRUE(std::holds_alternative<RequestRefusal>(decoded));
  EXPECT_EQ(std::get<RequestRefusal>(decoded), GetParam().refusal);
  RequestReader reader;
  reader.take(bytes);
  const auto read = reader.finish();
  ASSERT_TRUE(std::holds_alternative<RequestRefusal>(read));
  EXPECT_EQ(std::get<RequestRefusal>(read), GetParam().refusal);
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
}  // namespace print_path
