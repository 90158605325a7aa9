#pragma once
// The data file's text as the JSON reader gets it. The file format has no escape sequences:
// every backslash is dropped (so "\/" in a link reads as "/"), and a line break inside a value
// is written raw. A strict JSON reader rejects raw control characters inside strings, so the
// same single pass that drops the backslashes also escapes those, and drops a UTF-8 byte order
// mark at the very start.
//
// Memory stays near the size of the file whatever it holds: the pass keeps no record per edit
// (a position the reader reports is traced back to the file as the author wrote it by running
// the pass again up to that point, which only a failure needs), and the escapes may grow the
// text by at most an eighth of the file plus a fixed allowance. A file that would need more is
// refused; no data file has that many control characters inside its texts.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/text/utf8.h"

namespace kaiwa::game {

class PrePassedText {
 public:
  // Readable bytes after size(), as the JSON reader requires; their content is unspecified.
  static constexpr size_t kPadding = 64;

  // Which block scanner runs: the fastest the processor has, the 32-byte one where the
  // processor has it, or the one every processor has (tests compare them).
  enum class Kernel { Fastest, Avx2, Portable };

  // `original` must outlive this text: originalOffset() reads it again.
  explicit PrePassedText(std::string_view original, Kernel kernel = Kernel::Fastest);
  PrePassedText(PrePassedText&&) noexcept = default;
  PrePassedText& operator=(PrePassedText&&) noexcept = default;

  // Escapes may add at most this many bytes to a text of `original_size` bytes.
  static size_t growthAllowance(size_t original_size) { return original_size / 8 + (64u << 10); }

  // False when the escapes would have grown the text past its allowance: the pass stopped at
  // refusedAt() (an offset in the original) and the text is incomplete.
  bool complete() const { return refused_at_ == kNotRefused; }
  size_t refusedAt() const { return refused_at_; }

  const char* data() const { return buffer_.get(); }
  size_t size() const { return size_; }
  std::string_view view() const { return {buffer_.get(), size_}; }

  // The offset in the original text that produced the byte at `offset` of this text (an
  // offset at or past the end maps to the end of the original). A byte of an inserted escape
  // maps to the control character it stands for. Runs the pass again byte by byte: for
  // messages about a failure, not for a hot path.
  size_t originalOffset(size_t offset) const;

 private:
  static constexpr size_t kNotRefused = static_cast<size_t>(-1);

  void copyBlock(const char* block, size_t length, uint64_t edits);

  std::string_view original_;
  std::unique_ptr<char[]> buffer_;
  size_t size_ = 0;
  size_t refused_at_ = kNotRefused;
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
