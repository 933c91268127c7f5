#include "quilldex/record_export.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "quilldex/quilldex_state.h"

namespace quilldex {
namespace {

// Bytes copied from the record into the text.
struct Move {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  std::uint32_t count = 0;
};

// How fields appear in the text, worked out once per table: the text with
// its separators, the date slashes and blanks everywhere else, and the
// moves that copy the stored bytes over it.
struct TextPlan {
  std::vector<std::uint8_t> blank_text;
  std::vector<Move> moves;  // in text order
  std::string memo_texts;   // "Memo field" for each memo field, shown on the console
  // The moves again, by how they are copied: as two overlapping pieces of
  // 16, 8, 4, 2 or 1 bytes, and the longer ones by the library.
  std::array<std::vector<Move>, 5> moves_by_piece;
  std::vector<Move> long_moves;
};

constexpr std::array<std::size_t, 5> piece_sizes = {16, 8, 4, 2, 1};

// Field values are short, so each is copied without a library call and with
// no test of its length: two loads and two stores of the piece size, the
// second piece ending where the value ends.
template <std::size_t size>
void CopyEach(std::uint8_t* at, const std::vector<Move>& moves, const std::uint8_t* source) {
  for (const Move& move : moves) {
    // Read before the stores, which may alias the plan.
    const std::uint8_t* from = source + move.from;
    std::uint8_t* to = at + move.to;
    std::size_t last = move.count - size;
    std::uint8_t head[size];
    std::uint8_t tail[size];
    std::memcpy(head, from, size);
    std::memcpy(tail, from + last, size);
    std::memcpy(to, head, size);
    std::memcpy(to + last, tail, size);
  }
}

void SortMoves(TextPlan& plan) {
  for (const Move& move : plan.moves) {
    auto piece =
        std::find_if(piece_sizes.begin(), piece_sizes.end(), [&](std::size_t size) { return move.count >= size; });
    if (move.count > 2 * piece_sizes.front()) {
      plan.long_moves.push_back(move);
    } else {
      plan.moves_by_piece[static_cast<std::size_t>(piece - piece_sizes.begin())].push_back(move);
    }
  }
}

// A move that continues the one before, in the record and in the text,
// joins it.
void AddMove(TextPlan& plan, std::size_t from, std::size_t count) {
  if (count == 0) {
    return;
  }
  Move move{static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(plan.blank_text.size()),
            static_cast<std::uint32_t>(count)};
  if (!plan.moves.empty()) {
    Move& last = plan.moves.back();
    if (last.from + last.count == move.from && last.to + last.count == move.to) {
      last.count = static_cast<std::uint32_t>(last.count + move.count);
      return;
    }
  }
  plan.moves.push_back(move);
}

void AddBlanks(TextPlan& plan, std::size_t count) { plan.blank_text.insert(plan.blank_text.end(), count, ' '); }

// `from` is where the date's bytes lie; a date field narrower than eight
// bytes reads as blank where it has no bytes. MM/DD/YYYY from YYYYMMDD.
void AddDate(TextPlan& plan, std::size_t from, std::size_t width) {
  std::size_t text_start = plan.blank_text.size();
  plan.blank_text.insert(plan.blank_text.end(), {' ', ' ', '/', ' ', ' ', '/', ' ', ' ', ' ', ' '});
  struct Part {
    std::size_t stored_at, count, text_at;
  };
  for (Part part : {Part{4, 2, 0}, Part{6, 2, 3}, Part{0, 4, 6}}) {
    if (part.stored_at >= width) {
      continue;
    }
    std::size_t count = std::min(part.count, width - part.stored_at);
    plan.moves.push_back({static_cast<std::uint32_t>(from + part.stored_at),
                          static_cast<std::uint32_t>(text_start + part.text_at), static_cast<std::uint32_t>(count)});
  }
}

// One field's value and separator: one blank when the field is wider than
// its name; otherwise as many as make the column as wide as the name, plus
// one. `from` is where the field's bytes lie.
void AddField(TextPlan& plan, const DbfField& entry, std::size_t from) {
  switch (entry.FieldType) {
    case 'D':
      AddDate(plan, from, entry.Width);
      break;
    case 'M':
      plan.memo_texts += "Memo field";
      break;
    default:
      AddMove(plan, from, entry.Width);
      AddBlanks(plan, entry.Width);
  }
  AddBlanks(plan, entry.Width > entry.NameLength ? 1 : entry.NameLength - entry.Width + 1);
}

// A record's line: the deletion flag, every field, CR LF.
TextPlan LinePlanOf(const DbfTable& table) {
  TextPlan plan;
  AddMove(plan, 0, 1);
  AddBlanks(plan, 1);
  for (const DbfField& entry : FieldList(table)) {
    AddField(plan, entry, entry.Offset);
  }
  plan.blank_text.insert(plan.blank_text.end(), {'\r', '\n'});
  SortMoves(plan);
  return plan;
}

// Puts the planned text at `at`, where the caller has made room for it.
void PutText(std::uint8_t* at, const TextPlan& plan, const std::uint8_t* source) {
  std::memcpy(at, plan.blank_text.data(), plan.blank_text.size());
  CopyEach<16>(at, plan.moves_by_piece[0], source);
  CopyEach<8>(at, plan.moves_by_piece[1], source);
  CopyEach<4>(at, plan.moves_by_piece[2], source);
  CopyEach<2>(at, plan.moves_by_piece[3], source);
  CopyEach<1>(at, plan.moves_by_piece[4], source);
  for (const Move& move : plan.long_moves) {
    std::memcpy(at + move.to, source + move.from, move.count);
  }
  if (!plan.memo_texts.empty()) {
    dos::console_write(plan.memo_texts);
  }
}

// The room for the whole text is made first, so the buffer goes to the
// file between texts and the copies into it cannot fail.
int WriteText(OutputFile& output, const TextPlan& plan, const std::uint8_t* source) {
  int result = dos::result::success;
  std::uint8_t* at = dos::reserve_block(*output.File, static_cast<int>(plan.blank_text.size()), result);
  if (at != nullptr) {
    PutText(at, plan, source);
  }
  return result;
}

}  // namespace

int CreateOutputFile(OutputFile& output, std::string_view name) {
  int result = dos::result::success;
  output.File = dos::create_file(name, result);
  return result;
}

int CloseOutputFile(OutputFile& output) {
  if (!output.File) {
    return dos::result::success;
  }
  return dos::close(output.File);
}

int WriteFieldValue(OutputFile& output, const DbfField& entry, std::span<const std::uint8_t> data) {
  TextPlan plan;
  AddField(plan, entry, 0);
  SortMoves(plan);
  return WriteText(output, plan, data.data());
}

int ExportTable(Quilldex& program) {
  dos::clear_window();
  dos::console_write("\r\nWorking . . .\r\n");
  DbfTable& table = program.Table;
  const TextPlan line = LinePlanOf(table);
  for (std::int32_t number = 1; number <= table.RecordCount; ++number) {
    GetDbfRecord(table, number, program.Error);
    int result = WriteText(program.Output, line, RecordBytes(table).data());
    if (result != dos::result::success) {
      return result;
    }
  }
  return dos::result::success;
}

}  // namespace quilldex
