#pragma once
// The JSON side of reading a data file, shared by the loader and the checker: the pre-passed
// text parsed with simdjson's DOM, JSON kinds named for messages, and a failure placed on a
// line and column of the original file. simdjson's DOM reports only an error code, so the place
// is found again, on the failure path only: from the text itself for the errors found before
// any structure is known and for nesting deeper than the parser takes, otherwise with simdjson's
// On Demand reader walking the document up to the fault.

#include <simdjson.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/data/data_text.h"

namespace kaiwa::game {

static_assert(PrePassedText::kPadding >= simdjson::SIMDJSON_PADDING);

// Arrays and objects nest at most this deep; a deeper document is not read. The data file
// needs three levels.
inline constexpr size_t kMaxJsonDepth = simdjson::DEFAULT_MAX_DEPTH;

// The parsed document costs its parser about this many bytes for every element (string,
// number, bracket, comma, colon), and may cost at most the file's size plus a fixed allowance
// more: a file packed with tiny elements is refused before it is parsed rather than let
// memory grow to many times its size. No data file comes near it: a full one has some 60,000
// elements, far under the fixed allowance alone.
inline constexpr size_t kBytesPerJsonElement = 24;
inline constexpr size_t kJsonFixedAllowance = size_t{32} << 20;
inline size_t jsonElementAllowance(size_t file_size) {
  return (file_size + kJsonFixedAllowance) / kBytesPerJsonElement;
}

// Why a text could not be read as JSON: `what` says which kind of fault ("not valid JSON"),
// `detail` the particulars, and `position` where it lies in the original file when known.
struct JsonFailure {
  std::string what;
  std::string detail;
  bool located = false;
  TextPosition position;
};

// Parses the pre-passed `text` of `original` into `root`; nothing on success.
std::optional<JsonFailure> parseDataJson(simdjson::dom::parser& parser, const PrePassedText& text,
                                         std::string_view original, simdjson::dom::element& root);

// A copy of a text with the parser's padding after it, kept from load to load so that its
// pages are not fresh every time.
class PaddedCopy {
 public:
  // Copies `text` when it holds no backslash and says whether it did; the copy stops at the
  // first block of 64 bytes with a backslash, for a text the pre-pass must take.
  bool copyUnlessBackslash(std::string_view text);
  const char* data() const { return buffer_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t size_ = 0;
};

// Parses `original` as it is when the pre-pass would leave it so, and says whether that went
// well: a text without a backslash or a byte order mark passes unchanged unless a string holds
// a raw control character, which the parser refuses. Skips the pre-pass for the common file
// (the one copy it makes, into `copy`, is the one the parser needs for its padding, and looks
// for backslashes on the way); on false (also for a text long enough that its elements must be
// counted first) the caller takes the text through parseDataJson, whose messages place any
// fault.
bool parsedAsItIs(simdjson::dom::parser& parser, std::string_view original, PaddedCopy& copy,
                  simdjson::dom::element& root);

// Offset in a pre-passed text of the element (string, number or other scalar, counted by the
// bracket, comma or colon before it) that takes the count past `allowance`, or npos.
// `kernel` picks the block counter as for the pre-pass (tests compare the two).
size_t elementsPastAllowance(std::string_view text, size_t allowance,
                             PrePassedText::Kernel kernel = PrePassedText::Kernel::Fastest);

// "a string", "an object", "a number", ... for messages about wrong kinds.
const char* jsonKindName(simdjson::dom::element_type type);

}  // namespace kaiwa::game
