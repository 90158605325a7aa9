#pragma once
// The data file's text as the JSON reader gets it. The file format has no escape sequences:
// every backslash is dropped (so "\/" in a link reads as "/"), and a line break inside a value
// is written raw. A strict JSON reader rejects raw control characters inside strings, so the
// same single pass that drops the backslashes also escapes those, and drops a UTF-8 byte order
// mark at the very start. The pass remembers where it changed the text so that a position the
// reader reports can be traced back to a line and column of the file as the author wrote it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/text/utf8.h"

namespace kaiwa::game {

class PrePassedText {
 public:
  // Readable bytes after size(), as the JSON reader requires; their content is unspecified.
  static constexpr size_t kPadding = 64;

  // Which block scanner runs: the fastest the processor has, or the one every processor has
  // (tests compare the two).
  enum class Kernel { Fastest, Portable };

  explicit PrePassedText(std::string_view original, Kernel kernel = Kernel::Fastest);
  PrePassedText(PrePassedText&&) noexcept = default;
  PrePassedText& operator=(PrePassedText&&) noexcept = default;

  const char* data() const { return buffer_.get(); }
  size_t size() const { return size_; }
  std::string_view view() const { return {buffer_.get(), size_}; }

  // The offset in the original text that produced the byte at `offset` of this text (an
  // offset at or past the end maps to the end of the original). A byte of an inserted escape
  // maps to the control character it stands for.
  size_t originalOffset(size_t offset) const;

 private:
  // From `out` on, output bytes map one to one to original bytes from `in` on.
  struct Anchor {
    size_t out;
    size_t in;
  };

  void ensureCapacity(size_t needed);
  void copyBlock(const char* block, size_t in_offset, size_t length, uint64_t edits);

  std::unique_ptr<char[]> buffer_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t original_size_ = 0;
  std::vector<Anchor> anchors_;
};

// 1-based line and column of a byte offset. Lines end at '\n'; columns count UTF-8 code points,
// so they match what an editor shows for Japanese text.
struct TextPosition {
  int line = 0;
  int column = 0;
};
TextPosition textPosition(std::string_view text, size_t offset);

// Offset of the first byte that is not part of valid UTF-8, or text.size() when all is valid.
using kaiwa::firstInvalidUtf8;

}  // namespace kaiwa::game
