#include "game/data/data_json.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <bit>
#include <cstdint>
#include <cstring>

namespace kaiwa::game {

namespace {

namespace od = simdjson::ondemand;

// The walk below never goes deeper than this; the On Demand reader must not be taken past its
// own depth limit, which it does not check for itself.
constexpr int kWalkDepth = static_cast<int>(kMaxJsonDepth) - 2;

// Touches every value so that the first malformed one stops the walk where it stands.
simdjson::error_code walkValue(od::value value, int depth) {
  if (depth > kWalkDepth) return simdjson::DEPTH_ERROR;
  od::json_type type;
  if (auto e = value.type().get(type)) return e;
  switch (type) {
    case od::json_type::object: {
      od::object object;
      if (auto e = value.get_object().get(object)) return e;
      for (auto field : object) {
        std::string_view key;
        if (auto e = field.unescaped_key().get(key)) return e;
        od::value child;
        if (auto e = field.value().get(child)) return e;
        if (auto e = walkValue(child, depth + 1)) return e;
      }
      return simdjson::SUCCESS;
    }
    case od::json_type::array: {
      od::array array;
      if (auto e = value.get_array().get(array)) return e;
      for (auto item : array) {
        od::value child;
        if (auto e = item.get(child)) return e;
        if (auto e = walkValue(child, depth + 1)) return e;
      }
      return simdjson::SUCCESS;
    }
    case od::json_type::string: {
      std::string_view s;
      return value.get_string().get(s);
    }
    case od::json_type::number: {
      od::number n;
      return value.get_number().get(n);
    }
    case od::json_type::boolean: {
      bool b;
      return value.get_bool().get(b);
    }
    case od::json_type::null: {
      bool is_null;
      if (auto e = value.is_null().get(is_null)) return e;
      return is_null ? simdjson::SUCCESS : simdjson::INCORRECT_TYPE;
    }
  }
  return simdjson::SUCCESS;
}

// Offset in `text` of the error found by a full On Demand walk, or npos.
size_t walkForErrorOffset(const PrePassedText& text) {
  od::parser parser;
  od::document doc;
  simdjson::padded_string_view json(text.data(), text.size(),
                                    text.size() + PrePassedText::kPadding);
  if (parser.iterate(json).get(doc)) return std::string_view::npos;
  simdjson::error_code error = simdjson::SUCCESS;
  od::value root;
  error = doc.get_value().get(root);
  if (!error) error = walkValue(root, 1);
  const char* location = nullptr;
  if (!error) {
    // The walk found nothing wrong in the value; anything left after it is the fault.
    if (doc.current_location().get(location)) return std::string_view::npos;
  } else if (doc.current_location().get(location)) {
    return text.size();
  }
  if (location < text.data() || location > text.data() + text.size()) return text.size();
  return static_cast<size_t>(location - text.data());
}

// Offset of the bracket that opens the first array or object nested deeper than `limit`, or
// npos. The pre-passed text has no escaped quotes, so every quote opens or closes a string.
size_t tooDeepOffset(std::string_view text, size_t limit) {
  size_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      in_string = !in_string;
    } else if (in_string) {
      continue;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string_view::npos;
}

// Offset of the element that takes the count of elements (strings, numbers and other scalars
// counted by what precedes them: brackets, commas, colons) past `allowance`, or npos, in
// text[from, to) entered with `inside` (1 within a string) and `count` elements already seen.
// Strings are told apart by quote parity, as the pre-passed text has no escaped quotes.
// Branch-free: it runs over large hostile bodies, whose bytes are chosen to defeat prediction.
size_t elementsPastAllowanceBytewise(std::string_view text, size_t from, size_t to,
                                     size_t allowance, unsigned inside, size_t count) {
  for (size_t i = from; i < to; ++i) {
    const char c = text[i];
    const unsigned quote = c == '"';
    inside ^= quote;
    const unsigned structural = (c == ',') | (c == ':') | (c == '[') | (c == '{');
    count += (quote & inside) | (structural & (inside ^ 1u));
    if (count > allowance) return i;
  }
  return std::string_view::npos;
}

// Counts whole 64-byte blocks from text[i] on into `count`, carrying the string state in
// `inside`, and stops at the block that would take the count past `allowance` (or when less
// than a block is left), returning its offset.
using BlockCount = size_t (*)(std::string_view text, size_t i, size_t allowance, size_t& count,
                              unsigned& inside);

#if defined(__SSE2__)
// One bit per byte of the 64 at `p` that equals `c`.
inline uint64_t bitsEqual(const char* p, char c) {
  const __m128i wanted = _mm_set1_epi8(c);
  uint64_t bits = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    bits |= static_cast<uint64_t>(mask) << (16 * part);
  }
  return bits;
}

// Bit i set when an odd number of bits 0..i are set: inside a string, counting the opening
// quote and not the closing one.
inline uint64_t prefixXor(uint64_t bits) {
  for (int shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
  return bits;
}

size_t countBlocksSse2(std::string_view text, size_t i, size_t allowance, size_t& count,
                       unsigned& inside) {
  for (; i + 64 <= text.size(); i += 64) {
    const char* p = text.data() + i;
    const uint64_t quotes = bitsEqual(p, '"');
    const uint64_t structurals =
        bitsEqual(p, ',') | bitsEqual(p, ':') | bitsEqual(p, '[') | bitsEqual(p, '{');
    const uint64_t in_string = prefixXor(quotes) ^ (inside ? ~uint64_t{0} : 0);
    const size_t block = static_cast<size_t>(std::popcount(quotes & in_string) +
                                             std::popcount(structurals & ~in_string));
    if (count + block > allowance) return i;
    count += block;
    inside = static_cast<unsigned>(in_string >> 63);
  }
  return i;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define KAIWA_COUNT_AVX2 1
// One bit per byte of a 64-byte block, from the byte-wise compares of its two halves.
[[gnu::target("avx2")]] inline uint64_t maskOf(__m256i lo, __m256i hi) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(lo))) |
         static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hi))) << 32;
}

// All ones in the bytes of `v` that equal one of the four.
[[gnu::target("avx2")]] inline __m256i structuralBytes(__m256i v, __m256i a, __m256i b, __m256i c,
                                                       __m256i d) {
  return _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, a), _mm256_cmpeq_epi8(v, b)),
                         _mm256_or_si256(_mm256_cmpeq_epi8(v, c), _mm256_cmpeq_epi8(v, d)));
}

// The same with 32-byte vectors, a carry-less multiply for the string state and the popcount
// instruction: above the fixed allowance every byte of a large file goes through this loop,
// and the baseline build's popcount is a library call.
[[gnu::target("avx2,pclmul,popcnt")]] size_t countBlocksAvx2(std::string_view text, size_t i,
                                                             size_t allowance, size_t& count,
                                                             unsigned& inside) {
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i comma = _mm256_set1_epi8(',');
  const __m256i colon = _mm256_set1_epi8(':');
  const __m256i bracket = _mm256_set1_epi8('[');
  const __m256i brace = _mm256_set1_epi8('{');
  const __m128i all_ones = _mm_set1_epi8(static_cast<char>(0xFF));
  for (; i + 64 <= text.size(); i += 64) {
    const char* p = text.data() + i;
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const uint64_t quotes = maskOf(_mm256_cmpeq_epi8(lo, quote), _mm256_cmpeq_epi8(hi, quote));
    const uint64_t structurals = maskOf(structuralBytes(lo, comma, colon, bracket, brace),
                                        structuralBytes(hi, comma, colon, bracket, brace));
    // Multiplying by all ones without carries is the prefix XOR of the quote bits.
    const __m128i product =
        _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(quotes)), all_ones, 0);
    const uint64_t in_string =
        static_cast<uint64_t>(_mm_cvtsi128_si64(product)) ^ (inside ? ~uint64_t{0} : 0);
    const auto block = static_cast<size_t>(_mm_popcnt_u64(quotes & in_string) +
                                           _mm_popcnt_u64(structurals & ~in_string));
    if (count + block > allowance) return i;
    count += block;
    inside = static_cast<unsigned>(in_string >> 63);
  }
  return i;
}
#endif

BlockCount blockCount(PrePassedText::Kernel kernel) {
#if KAIWA_COUNT_AVX2
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul") &&
                           __builtin_cpu_supports("popcnt");
  if (avx2 && kernel != PrePassedText::Kernel::Portable) return countBlocksAvx2;
#else
  (void)kernel;
#endif
#if defined(__SSE2__)
  return countBlocksSse2;
#else
  return [](std::string_view, size_t i, size_t, size_t&, unsigned&) { return i; };
#endif
}

}  // namespace

// The count as above, 64 bytes at a time where the processor has the vector instructions;
// the block that crosses the allowance is counted again byte by byte to find the element.
size_t elementsPastAllowance(std::string_view text, size_t allowance,
                             PrePassedText::Kernel kernel) {
  size_t count = 0;
  unsigned inside = 0;
  const size_t i = blockCount(kernel)(text, 0, allowance, count, inside);
  return elementsPastAllowanceBytewise(text, i, text.size(), allowance, inside, count);
}

bool PaddedCopy::copyUnlessBackslash(std::string_view text) {
  const size_t n = text.size();
  if (capacity_ < n + simdjson::SIMDJSON_PADDING) {
    capacity_ = n + simdjson::SIMDJSON_PADDING;
    buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
  }
  size_ = 0;
  char* out = buffer_.get();
  size_t i = 0;
#if defined(__SSE2__)
  // One pass instead of a search for a backslash and then a copy.
  const char* in = text.data();
  const __m128i backslash = _mm_set1_epi8('\\');
  for (; i + 64 <= n; i += 64) {
    __m128i found = _mm_setzero_si128();
    for (int part = 0; part < 4; ++part) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 16 * part));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16 * part), bytes);
      found = _mm_or_si128(found, _mm_cmpeq_epi8(bytes, backslash));
    }
    if (_mm_movemask_epi8(found)) return false;
  }
#endif
  const std::string_view rest = text.substr(i);
  if (rest.find('\\') != std::string_view::npos) return false;
  if (!rest.empty()) std::memcpy(out + i, rest.data(), rest.size());
  std::memset(out + n, 0, simdjson::SIMDJSON_PADDING);
  size_ = n;
  return true;
}

bool parsedAsItIs(simdjson::dom::parser& parser, std::string_view original, PaddedCopy& copy,
                  simdjson::dom::element& root) {
  if (original.starts_with("\xEF\xBB\xBF")) return false;
  // A text longer than its element allowance is counted first, by parseDataJson.
  if (original.size() > jsonElementAllowance(original.size())) return false;
  if (!copy.copyUnlessBackslash(original)) return false;
  return !parser.parse(copy.data(), copy.size(), false).get(root);
}

std::optional<JsonFailure> parseDataJson(simdjson::dom::parser& parser, const PrePassedText& text,
                                         std::string_view original, simdjson::dom::element& root) {
  JsonFailure failure;
  size_t offset = std::string_view::npos;
  if (!text.complete()) {
    failure.what = "too many control characters inside strings";
    failure.detail = "their escapes would add more than " +
                     std::to_string(PrePassedText::growthAllowance(original.size())) +
                     " bytes to the file";
    failure.located = true;
    failure.position = textPosition(original, text.refusedAt());
    return failure;
  }
  // A text shorter than the allowance cannot hold more elements than it allows.
  const size_t allowance = jsonElementAllowance(original.size());
  if (text.size() > allowance) {
    const size_t past = elementsPastAllowance(text.view(), allowance);
    if (past != std::string_view::npos) {
      failure.what = "too many JSON elements";
      failure.detail = "more than " + std::to_string(allowance) +
                       " strings, numbers, brackets, commas and colons for a file of " +
                       std::to_string(original.size()) + " bytes";
      failure.located = true;
      failure.position = textPosition(original, text.originalOffset(past));
      return failure;
    }
  }
  const simdjson::error_code error = parser.parse(text.data(), text.size(), false).get(root);
  if (!error) return std::nullopt;
  failure.what = "not valid JSON";
  failure.detail = simdjson::error_message(error);
  switch (error) {
    case simdjson::EMPTY:
      offset = text.size();
      break;
    case simdjson::UTF8_ERROR:
      offset = firstInvalidUtf8(text.view());
      break;
    case simdjson::UNCLOSED_STRING:
      offset = text.view().rfind('"');
      break;
    default:
      // Nesting past the limit is named as such whatever simdjson reports for it (a document
      // of nothing but opening brackets is also unbalanced), and the walk below must not go
      // that deep in any case.
      offset = tooDeepOffset(text.view(), parser.max_depth());
      if (offset != std::string_view::npos)
        failure.detail =
            "arrays and objects nest more than " + std::to_string(parser.max_depth()) + " deep";
      else
        offset = walkForErrorOffset(text);
      break;
  }
  if (offset != std::string_view::npos) {
    failure.located = true;
    failure.position = textPosition(original, text.originalOffset(offset));
  }
  return failure;
}

const char* jsonKindName(simdjson::dom::element_type type) {
  using T = simdjson::dom::element_type;
  switch (type) {
    case T::ARRAY:
      return "an array";
    case T::OBJECT:
      return "an object";
    case T::INT64:
    case T::UINT64:
    case T::DOUBLE:
      return "a number";
    case T::STRING:
      return "a string";
    case T::BOOL:
      return "true or false";
    case T::NULL_VALUE:
      return "null";
  }
  return "a value";
}

}  // namespace kaiwa::game
