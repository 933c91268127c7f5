#include "console/dos/conventional_memory.h"

#include <algorithm>
#include <utility>

#include "console/dos/dos_state.h"

namespace dos {
namespace {

std::size_t memory_cost(std::size_t bytes) { return (bytes + 15) / 16 * 16; }

}  // namespace

MemoryBlock::MemoryBlock(MemoryBlock&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept {
  if (this != &other) {
    release();
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MemoryBlock::~MemoryBlock() { release(); }

void MemoryBlock::release() {
  if (!bytes_) {
    return;
  }
  if (dos_installed()) {
    std::size_t& in_use = dos_state().memory_in_use;
    in_use -= std::min(in_use, memory_cost(size_));
  }
  bytes_.reset();
  size_ = 0;
}

MemoryBlock allocate(std::size_t bytes) {
  MemoryBlock block;
  if (memory_cost(bytes) > largest_free_block()) {
    return block;
  }
  block.bytes_ = std::make_unique<std::uint8_t[]>(bytes == 0 ? 1 : bytes);
  block.size_ = bytes;
  dos_state().memory_in_use += memory_cost(bytes);
  return block;
}

void free(MemoryBlock& block) { block.release(); }

std::size_t largest_free_block() {
  const DosState& state = dos_state();
  return state.settings.memory_bytes - std::min(state.settings.memory_bytes, state.memory_in_use);
}

}  // namespace dos
