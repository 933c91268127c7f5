// Conventional memory: a budget of 560 KiB unless DOS_MEMORY says otherwise.
// A block counts against it until it is freed or destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dos {

class MemoryBlock {
 public:
  MemoryBlock() = default;
  MemoryBlock(MemoryBlock&& other) noexcept;
  MemoryBlock& operator=(MemoryBlock&& other) noexcept;
  ~MemoryBlock();
  explicit operator bool() const { return bytes_ != nullptr; }
  std::uint8_t* data() { return bytes_.get(); }
  const std::uint8_t* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }

 private:
  friend MemoryBlock allocate(std::size_t bytes);
  friend void free(MemoryBlock& block);
  void release();
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
};
// An empty block when the budget has no room; the bytes start zeroed.
MemoryBlock allocate(std::size_t bytes);
void free(MemoryBlock& block);
std::size_t largest_free_block();

}  // namespace dos
