#pragma once
// Reads a parsed simdjson DOM document straight from its tape, for the loop that visits every
// row of every stage. The element API reaches the tape through the document on every access
// and steps from value to value out of line, which made reading the rows cost as much as
// half the parse; here the tape and string buffer are two local pointers.
//
// The tape is simdjson's documented layout: one 64-bit word per value, its top byte the kind
// ('{', '[', '"', 'l', 'u', 'd', 't', 'f', 'n'); an object's or array's opening word holds in its
// low 32 bits the index just past its closing word; a string's word holds the offset of its
// 32-bit length in the string buffer, followed by its bytes and a NUL; numbers take a second
// word. An index is valid only for the document it was read from, until the next parse.

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kaiwa::game {

class DomTape {
 public:
  explicit DomTape(const simdjson::dom::document& document)
      : tape_(document.tape.get()), strings_(document.string_buf.get()) {}

  // The root value; tape word 0 is the root's own marker.
  static constexpr size_t kRoot = 1;

  char kind(size_t at) const { return static_cast<char>(tape_[at] >> 56); }
  bool isObject(size_t at) const { return kind(at) == '{'; }
  bool isString(size_t at) const { return kind(at) == '"'; }
  bool isNull(size_t at) const { return tape_[at] == kNullWord; }

  // The index of the value after the one at `at`.
  size_t after(size_t at) const {
    switch (kind(at)) {
      case '{':
      case '[':
        return static_cast<uint32_t>(tape_[at]);
      case 'l':
      case 'u':
      case 'd':
        return at + 2;
      default:
        return at + 1;
    }
  }
  // For an object or array at `at`: the index of its closing word. Its members lie between:
  // a key at `i` (always a string) and its value at `i + 1`, the next key at after(i + 1).
  size_t closing(size_t at) const { return static_cast<uint32_t>(tape_[at]) - 1; }

  // A string's bytes, NUL-terminated, and its length.
  const char* chars(size_t at) const {
    return reinterpret_cast<const char*>(strings_ + stringOffset(at) + sizeof(uint32_t));
  }
  uint32_t length(size_t at) const {
    uint32_t n;
    std::memcpy(&n, strings_ + stringOffset(at), sizeof n);
    return n;
  }
  std::string_view string(size_t at) const { return {chars(at), length(at)}; }
  // A string's length and first four bytes, as one word in the machine's byte order: compares a
  // short key in one load. The buffer ends every string with a NUL and keeps padding after the
  // last, so the word may be read for any string.
  uint64_t head(size_t at) const {
    uint64_t word;
    std::memcpy(&word, strings_ + stringOffset(at), sizeof word);
    return word;
  }

  // The element API's name for the kind, for messages.
  simdjson::dom::element_type type(size_t at) const {
    const char k = kind(at);
    return k == 'f' ? simdjson::dom::element_type::BOOL
                    : static_cast<simdjson::dom::element_type>(k);
  }

 private:
  static constexpr uint64_t kPayload = (uint64_t{1} << 56) - 1;
  static constexpr uint64_t kNullWord = uint64_t{'n'} << 56;

  size_t stringOffset(size_t at) const { return static_cast<size_t>(tape_[at] & kPayload); }

  const uint64_t* tape_;
  const uint8_t* strings_;
};

}  // namespace kaiwa::game
