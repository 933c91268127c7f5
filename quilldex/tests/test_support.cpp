#include "quilldex/tests/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "quilldex/export_flow.h"

namespace quilldex_test {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void PutWord(std::string& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutName(std::string& bytes, std::size_t at, const std::string& name) {
  for (std::size_t index = 0; index < name.size() && index < 11; ++index) {
    bytes[at + index] = name[index];
  }
}

int RecordLength(const std::vector<FieldSpec>& fields) {
  int length = 1;
  for (const FieldSpec& field : fields) {
    length += field.width;
  }
  return length;
}

// Where a header form keeps a descriptor's values.
struct DescriptorLayout {
  std::size_t first_at = 0;
  std::size_t bytes = 0;
  std::size_t width_at = 0;
  std::size_t decimals_at = 0;
};

// Writes the descriptors and the end mark after them.
void PutDescriptors(std::string& header, const std::vector<FieldSpec>& fields, DescriptorLayout layout) {
  for (std::size_t index = 0; index < fields.size(); ++index) {
    std::size_t at = layout.first_at + layout.bytes * index;
    PutName(header, at, fields[index].name);
    header[at + 11] = fields[index].type;
    header[at + layout.width_at] = static_cast<char>(fields[index].width);
    header[at + layout.decimals_at] = static_cast<char>(fields[index].decimals);
  }
  header[layout.first_at + layout.bytes * fields.size()] = '\x0D';
}

std::string Records(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& record : records) {
    bytes += record;
  }
  return bytes + "\x1A";
}

}  // namespace

dos::PlatformSettings SettingsIn(const TemporaryDirectory& directory) {
  dos::PlatformSettings settings;
  settings.drive_directories['D'] = directory.path();
  settings.start_directory = directory.path();
  return settings;
}

test_support::ProgramRun RunQuilldexWith(const std::string& keys, const test_support::Files& files) {
  return test_support::run_program(quilldex::RunQuilldex, {test_support::typed(keys)}, files);
}

std::string DbaseIIITable(const std::vector<FieldSpec>& fields, const std::vector<std::string>& records,
                          std::uint8_t version, std::int32_t record_count) {
  std::size_t header_length = 32 + 32 * fields.size() + 1;
  std::string bytes(header_length, '\0');
  bytes[0] = static_cast<char>(version);
  bytes[1] = 94;
  bytes[2] = 6;
  bytes[3] = 15;
  auto count = static_cast<std::uint32_t>(record_count < 0 ? static_cast<std::int32_t>(records.size()) : record_count);
  for (int shift = 0; shift < 4; ++shift) {
    bytes[4 + shift] = static_cast<char>((count >> (8 * shift)) & 0xFF);
  }
  PutWord(bytes, 8, static_cast<unsigned>(header_length));
  PutWord(bytes, 10, static_cast<unsigned>(RecordLength(fields)));
  PutDescriptors(bytes, fields, {32, 32, 16, 17});
  return bytes + Records(records);
}

std::string DbaseIITable(const std::vector<FieldSpec>& fields, const std::vector<std::string>& records) {
  std::string bytes(521, '\0');
  bytes[0] = 2;
  PutWord(bytes, 1, static_cast<unsigned>(records.size()));
  bytes[3] = 6;
  bytes[4] = 15;
  bytes[5] = 84;
  PutWord(bytes, 6, static_cast<unsigned>(RecordLength(fields)));
  PutDescriptors(bytes, fields, {8, 16, 12, 15});
  return bytes + Records(records);
}

std::vector<std::string> ScreenRows(const dos::HeadlessConsole& console) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) {
    rows.push_back(console.row_text(row));
  }
  return rows;
}

std::string Columns(const std::string& row_text, int first, int count) {
  std::string columns;
  int column = 0;
  for (std::size_t at = 0; at < row_text.size();) {
    std::size_t length = 1;
    auto lead = static_cast<unsigned char>(row_text[at]);
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    ++column;
    if (column >= first && column < first + count) {
      columns += row_text.substr(at, length);
    }
    at += length;
  }
  return columns;
}

std::string ReadSourceFile(const std::string& relative) {
  return ReadWhole(std::string(QUILLDEX_TEST_SOURCES) + "/" + relative);
}

std::vector<std::string> ReadSourceLines(const std::string& relative) {
  std::istringstream text(ReadSourceFile(relative));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace quilldex_test
