// InlineString: the string type of reference text. It keeps up to kInlineCapacity characters inside
// the object and moves to the heap only beyond that, so parsing and printing references of ordinary
// length allocate nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vellix {

class InlineString {
 public:
  // Every reference the library prints, and every text its parser builds from an ordinary
  // reference, fits in this many characters.
  static constexpr std::size_t kInlineCapacity = 88;

  InlineString() = default;
  explicit InlineString(std::string_view text) { Append(text); }
  InlineString(const InlineString& other) { Append(other.View()); }
  InlineString& operator=(const InlineString& other) {
    if (this != &other) {
      Clear();
      Append(other.View());
    }
    return *this;
  }
  // A move takes the other's heap buffer, or copies its inline characters, and leaves it empty
  // with its inline room alone: a moved-from string that kept the capacity of the buffer it gave
  // away would write past its inline room on its next append.
  InlineString(InlineString&& other) noexcept { TakeFrom(other); }
  InlineString& operator=(InlineString&& other) noexcept {
    if (this != &other) TakeFrom(other);
    return *this;
  }
  ~InlineString() = default;

  const char* data() const noexcept { return heap_ ? heap_.get() : inline_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  std::string_view View() const noexcept { return {data(), size_}; }
  operator std::string_view() const noexcept { return View(); }  // NOLINT: a string converts freely
  std::string ToString() const { return std::string(View()); }

  void Clear() noexcept { size_ = 0; }
  // Makes room for capacity characters in all, so that appends up to it allocate nothing.
  void Reserve(std::size_t capacity) {
    if (capacity > capacity_) Grow(capacity);
  }

  InlineString& Append(std::string_view text) {
    Reserve(size_ + text.size());
    if (!text.empty()) text.copy(mutableData() + size_, text.size());
    size_ += text.size();
    return *this;
  }
  InlineString& Append(char c) {
    Reserve(size_ + 1);
    mutableData()[size_++] = c;
    return *this;
  }
  // Appends an unsigned number in decimal, without leading zeros ("0" for zero).
  InlineString& AppendNumber(unsigned number) {
    char digits[12];
    std::size_t count = 0;
    do {
      digits[sizeof digits - 1 - count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    return Append(std::string_view(digits + sizeof digits - count, count));
  }

  // Keeps the first `count` characters (all of them when there are fewer).
  void KeepFirst(std::size_t count) noexcept {
    if (count < size_) size_ = count;
  }
  // Removes the first `count` characters (all of them when there are fewer).
  void RemoveFirst(std::size_t count) noexcept {
    if (count >= size_) {
      size_ = 0;
      return;
    }
    char* chars = mutableData();
    std::char_traits<char>::move(chars, chars + count, size_ - count);
    size_ -= count;
  }

 private:
  char* mutableData() noexcept { return heap_ ? heap_.get() : inline_; }

  void TakeFrom(InlineString& other) noexcept {
    heap_ = std::move(other.heap_);
    size_ = other.size_;
    capacity_ = other.capacity_;
    if (!heap_) std::char_traits<char>::copy(inline_, other.inline_, size_);
    other.size_ = 0;
    other.capacity_ = kInlineCapacity;
  }

  void Grow(std::size_t needed) {
    std::size_t grown = capacity_ * 2;
    if (grown < needed) grown = needed;
    auto bigger = std::make_unique<char[]>(grown);
    std::char_traits<char>::copy(bigger.get(), data(), size_);
    heap_ = std::move(bigger);
    capacity_ = grown;
  }

  std::unique_ptr<char[]> heap_;
  std::size_t size_ = 0;
  std::size_t capacity_ = kInlineCapacity;
  char inline_[kInlineCapacity];
};

}  // namespace vellix
