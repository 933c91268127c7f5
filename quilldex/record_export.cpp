#include "quilldex/record_export.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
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

// The lines of a run of records, one after another, and the records they
// are made from.
struct LineRun {
  std::uint8_t* text = nullptr;
  std::size_t line_length = 0;
  const std::uint8_t* records = nullptr;
  std::size_t record_length = 0;
  std::int32_t count = 0;
};

// Field values are short, so each is copied without a library call and with
// no test of its length: two loads and two stores of the piece size, the
// second piece ending where the value ends. Each move is made for every
// record of the run before the next move, so that the loop over the records
// is all the work.
template <std::size_t size>
void CopyEach(const LineRun& run, const std::vector<Move>& moves) {
  for (const Move& move : moves) {
    const std::uint8_t* from = run.records + move.from;
    std::uint8_t* to = run.text + move.to;
    std::size_t last = move.count - size;
    for (std::int32_t record = 0; record < run.count; ++record) {
      // Read before the stores, which may alias the plan.
      std::uint8_t head[size];
      std::uint8_t tail[size];
      std::memcpy(head, from, size);
      std::memcpy(tail, from + last, size);
      std::memcpy(to, head, size);
      std::memcpy(to + last, tail, size);
      from += run.record_length;
      to += run.line_length;
    }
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

// Copies the stored bytes into the planned lines of the run, which hold the
// blank text already: the copies touch no other byte of them.
void CopyFieldsOfRun(const LineRun& run, const TextPlan& plan) {
  CopyEach<16>(run, plan.moves_by_piece[0]);
  CopyEach<8>(run, plan.moves_by_piece[1]);
  CopyEach<4>(run, plan.moves_by_piece[2]);
  CopyEach<2>(run, plan.moves_by_piece[3]);
  CopyEach<1>(run, plan.moves_by_piece[4]);
  for (const Move& move : plan.long_moves) {
    for (std::size_t record = 0; record < static_cast<std::size_t>(run.count); ++record) {
      std::memcpy(run.text + record * run.line_length + move.to, run.records + record * run.record_length + move.from,
                  move.count);
    }
  }
}

// The records are taken a few dozen at a time, whose lines stay in the
// processor's nearest cache through all the moves.
constexpr std::int32_t records_at_once = 64;

void CopyFields(const LineRun& run, const TextPlan& plan) {
  for (std::int32_t done = 0; done < run.count; done += records_at_once) {
    auto skipped = static_cast<std::size_t>(done);
    CopyFieldsOfRun({run.text + skipped * run.line_length, run.line_length, run.records + skipped * run.record_length,
                     run.record_length, std::min(records_at_once, run.count - done)},
                    plan);
  }
}

// Plain text that wraps and scrolls every row of the window off leaves
// the same screen and cursor as its last part alone, if that part starts in
// the same column and still scrolls the row it starts on off: only so much
// of the records' memo texts is written.
void ShowMemoTexts(const TextPlan& plan, std::int32_t records) {
  if (plan.memo_texts.empty()) {
    return;
  }
  dos::TextWindow window = dos::current_window();
  auto width = static_cast<std::size_t>(window.right - window.left + 1);
  auto enough = static_cast<std::size_t>(window.bottom - window.top + 2) * width;
  std::size_t length = plan.memo_texts.size() * static_cast<std::size_t>(records);
  std::size_t skipped = length > enough ? (length - enough) / width * width : 0;
  std::string texts = plan.memo_texts.substr(skipped % plan.memo_texts.size());
  while (texts.size() < length - skipped) {
    texts += plan.memo_texts;
  }
  texts.resize(length - skipped);
  dos::console_write(texts);
}

// The room for the whole text is made first, so the buffer goes to the
// file between texts and the copies into it cannot fail.
int WriteText(OutputFile& output, const TextPlan& plan, const std::uint8_t* source) {
  int result = dos::result::success;
  std::uint8_t* at = dos::reserve_block(*output.File, static_cast<int>(plan.blank_text.size()), result);
  if (at != nullptr) {
    std::memcpy(at, plan.blank_text.data(), plan.blank_text.size());
    CopyFields({at, plan.blank_text.size(), source, 0, 1}, plan);
    ShowMemoTexts(plan, 1);
  }
  return result;
}

// The lines of a run of records, read and made by one of the formatting
// threads.
struct LineBlock {
  static constexpr std::int32_t empty = -1;
  // The number of the block made here, or `empty` once the writer has
  // taken it (or is stopping).
  std::atomic<std::int32_t> holds = empty;
  std::int32_t first = 0;  // the first record's number
  std::int32_t count = 0;
  std::int32_t whole = 0;  // the records read whole, whose lines are made
  // The lines, taken unfilled: the thread that makes the slot's first block
  // fills them with the blank text, and every block after it only copies
  // the stored bytes over that.
  std::unique_ptr<std::uint8_t[]> text;
};

// The table's records in blocks, numbered from 0 in record order. Block n
// is made by thread n % threads in slot n % slots, and the writer takes
// the blocks in order, each slot waiting for the other side alone.
struct LineBlocks {
  const DbfTable& table;
  const TextPlan& line;
  std::int32_t records_per_block = 0;
  std::int32_t block_count = 0;
  std::vector<LineBlock> slots;
  // The records a thread reads for its block, taken unfilled.
  std::vector<std::unique_ptr<std::uint8_t[]>> records_of_thread;
  std::atomic<bool> stopping = false;
};

// Blocks of about this many bytes, of records or of text, whichever is more:
// large enough for few system calls and few waits between the threads,
// small enough that the slots' lines and the threads' records together stay
// well inside the memory a conversion may take.
constexpr std::size_t block_bytes = 256 * 1024;
constexpr unsigned most_formatting_threads = 3;
constexpr unsigned slots_per_thread = 2;

LineBlock& SlotOf(LineBlocks& blocks, std::int32_t number) {
  return blocks.slots[static_cast<std::size_t>(number) % blocks.slots.size()];
}

// Waits until the slot holds `wanted`.
void WaitFor(const LineBlock& block, std::int32_t wanted) {
  for (std::int32_t seen = block.holds.load(); seen != wanted; seen = block.holds.load()) {
    block.holds.wait(seen);
  }
}

// Fills `at` with `count` copies of `text`, one after another.
void FillWithCopies(std::uint8_t* at, std::size_t count, const std::vector<std::uint8_t>& text) {
  std::size_t size = text.size() * count;
  std::copy(text.begin(), text.end(), at);
  for (std::size_t done = text.size(); done < size; done *= 2) {
    std::memcpy(at + done, at, std::min(done, size - done));
  }
}

void MakeBlock(LineBlocks& blocks, LineBlock& block, std::int32_t number, std::uint8_t* records) {
  const DbfTable& table = blocks.table;
  std::size_t line_length = blocks.line.blank_text.size();
  block.first = static_cast<std::int32_t>(1 + static_cast<std::int64_t>(number) * blocks.records_per_block);
  block.count = std::min(blocks.records_per_block, table.RecordCount - block.first + 1);
  if (static_cast<std::size_t>(number) < blocks.slots.size()) {
    FillWithCopies(block.text.get(), static_cast<std::size_t>(blocks.records_per_block), blocks.line.blank_text);
  }
  block.whole = ReadDbfRecords(table, block.first, block.count, records);
  CopyFields({block.text.get(), line_length, records, table.RecordLength, block.whole}, blocks.line);
}

// A formatting thread's work: blocks `first`, first + `step` and so on,
// until there are no more or the writer stops.
void MakeBlocks(LineBlocks& blocks, std::int32_t first, std::int32_t step) {
  std::uint8_t* records = blocks.records_of_thread[static_cast<std::size_t>(first)].get();
  for (std::int32_t number = first; number < blocks.block_count; number += step) {
    LineBlock& block = SlotOf(blocks, number);
    WaitFor(block, LineBlock::empty);
    if (blocks.stopping) {
      return;
    }
    MakeBlock(blocks, block, number, records);
    block.holds = number;
    block.holds.notify_all();
  }
}

// Where the writing of the blocks stopped: at the first failed write, or
// before the first record that a block could not read whole.
struct BlocksWritten {
  int result = dos::result::success;
  std::int32_t next_record = 0;
};

// The memo texts of the lines written, shown a good many records at a
// time, which ends in the same screen as showing them after every block.
struct DueMemoTexts {
  static constexpr std::size_t bytes_at_once = 1024 * 1024;
  const TextPlan& line;
  std::int32_t records = 0;

  void add(std::int32_t written) {
    records += written;
    if (line.memo_texts.size() * static_cast<std::size_t>(records) >= bytes_at_once) {
      show();
    }
  }
  void show() {
    ShowMemoTexts(line, records);
    records = 0;
  }
};

// Writes the blocks in order; the table's current record follows the lines
// written.
BlocksWritten WriteBlocksInOrder(Quilldex& program, LineBlocks& blocks, DueMemoTexts& memo_texts) {
  std::size_t line_length = blocks.line.blank_text.size();
  for (std::int32_t number = 0; number < blocks.block_count; ++number) {
    LineBlock& block = SlotOf(blocks, number);
    WaitFor(block, number);
    if (block.whole > 0) {
      int result = dos::write_block(*program.Output.File, block.text.get(),
                                    static_cast<int>(static_cast<std::size_t>(block.whole) * line_length));
      if (result != dos::result::success) {
        return {result, 0};
      }
      memo_texts.add(block.whole);
      program.Table.CurrentRecord = block.first + block.whole - 1;
    }
    if (block.whole < block.count) {
      return {dos::result::success, block.first + block.whole};
    }
    block.holds = LineBlock::empty;
    block.holds.notify_all();
  }
  return {dos::result::success, blocks.table.RecordCount + 1};
}

// However the writing stops, the console shows the memo texts of every
// line written.
BlocksWritten WriteBlocks(Quilldex& program, LineBlocks& blocks) {
  DueMemoTexts memo_texts{blocks.line};
  BlocksWritten written = WriteBlocksInOrder(program, blocks, memo_texts);
  memo_texts.show();
  return written;
}

// The formatting threads, stopped and joined however the writer ends.
struct FormattingThreads {
  LineBlocks& blocks;
  std::vector<std::thread> threads;

  explicit FormattingThreads(LineBlocks& blocks_to_make) : blocks(blocks_to_make) {}
  FormattingThreads(const FormattingThreads&) = delete;
  FormattingThreads& operator=(const FormattingThreads&) = delete;
  ~FormattingThreads() {
    blocks.stopping = true;
    for (LineBlock& block : blocks.slots) {
      block.holds = LineBlock::empty;
      block.holds.notify_all();
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
  }
};

unsigned FormattingThreadCount(std::int32_t block_count) {
  unsigned cores = std::thread::hardware_concurrency();
  unsigned threads = cores > 1 ? std::min(cores - 1, most_formatting_threads) : 1;
  return std::min(threads, static_cast<unsigned>(block_count));
}

// Reads and formats the records in blocks on several threads while this
// one writes the lines in order.
BlocksWritten ExportInBlocks(Quilldex& program, const TextPlan& line) {
  const DbfTable& table = program.Table;
  std::size_t line_length = line.blank_text.size();
  auto records_per_block = static_cast<std::int32_t>(std::min<std::size_t>(
      std::max<std::size_t>(1, block_bytes / std::max<std::size_t>(line_length, table.RecordLength)),
      static_cast<std::size_t>(table.RecordCount)));
  auto block_count = static_cast<std::int32_t>((static_cast<std::int64_t>(table.RecordCount) + records_per_block - 1) /
                                               records_per_block);
  unsigned thread_count = FormattingThreadCount(block_count);
  LineBlocks blocks{
      table, line, records_per_block, block_count, std::vector<LineBlock>(thread_count * slots_per_thread), {}};
  for (LineBlock& block : blocks.slots) {
    block.text =
        std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(records_per_block) * line_length);
  }
  for (unsigned thread = 0; thread < thread_count; ++thread) {
    blocks.records_of_thread.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(
        static_cast<std::size_t>(records_per_block) * table.RecordLength));
  }
  FormattingThreads formatting(blocks);
  try {
    for (unsigned thread = 0; thread < thread_count; ++thread) {
      formatting.threads.emplace_back(MakeBlocks, std::ref(blocks), static_cast<std::int32_t>(thread),
                                      static_cast<std::int32_t>(thread_count));
    }
  } catch (const std::system_error&) {
    return {dos::result::success, 1};  // without all its threads, every record is fetched one by one
  }
  return WriteBlocks(program, blocks);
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
  dos::reserve_space(*program.Output.File,
                     line.blank_text.size() * static_cast<std::uint64_t>(WholeRecordCount(table)));
  BlocksWritten written = ExportInBlocks(program, line);
  if (written.result != dos::result::success) {
    return written.result;
  }
  // The records a block could not read whole are fetched one by one, which
  // reports the first one missing.
  for (std::int32_t number = written.next_record; number <= table.RecordCount; ++number) {
    GetDbfRecord(table, number, program.Error);
    int result = WriteText(program.Output, line, RecordBytes(table).data());
    if (result != dos::result::success) {
      return result;
    }
  }
  return dos::result::success;
}

}  // namespace quilldex
