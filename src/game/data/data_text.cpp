#include "game/data/data_text.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KAIWA_PREPASS_AVX2 1
#endif

namespace kaiwa::game {

namespace {

constexpr size_t kBlock = 64;
// The longest replacement of one byte: a control character as \u00XX.
constexpr size_t kMaxEscape = 6;

struct BlockMasks {
  uint64_t quote = 0;
  uint64_t backslash = 0;
  uint64_t control = 0;
};

// One bit per byte of a 64-byte block. Quotes are frequent in this format (several per row),
// so testing bytes one at a time would cost as much as the JSON parse itself.
BlockMasks classify(const char* block) {
  BlockMasks m;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i control_max = _mm_set1_epi8(0x1F);
  for (int k = 0; k < 4; ++k) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
    auto bits = [](__m128i eq) {
      return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(eq)) & 0xFFFFu);
    };
    const int shift = 16 * k;
    m.quote |= bits(_mm_cmpeq_epi8(v, quote)) << shift;
    m.backslash |= bits(_mm_cmpeq_epi8(v, backslash)) << shift;
    // Unsigned v <= 0x1F exactly when min(v, 0x1F) == v.
    m.control |= bits(_mm_cmpeq_epi8(_mm_min_epu8(v, control_max), v)) << shift;
  }
#else
  for (size_t i = 0; i < kBlock; ++i) {
    const auto c = static_cast<unsigned char>(block[i]);
    const uint64_t bit = uint64_t{1} << i;
    if (c == '"') m.quote |= bit;
    if (c == '\\') m.backslash |= bit;
    if (c < 0x20) m.control |= bit;
  }
#endif
  return m;
}

// Bit i set when an odd number of quote bits lie at or below i.
uint64_t prefixXor(uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

// Copies whole blocks that need no edit from in[i ..] to out[out_size ..]. Stops at the first
// block that needs one, returning its offset with `edits` set, or when less than a block is
// left (edits 0). `in_string` carries the quote parity from block to block.
size_t copyCleanBlocks(const char* in, size_t n, size_t i, char* out, size_t& out_size,
                       uint64_t& in_string, uint64_t& edits) {
  for (; n - i >= kBlock; i += kBlock) {
    const BlockMasks m = classify(in + i);
    const uint64_t inside = prefixXor(m.quote) ^ in_string;
    in_string = static_cast<uint64_t>(static_cast<int64_t>(inside) >> 63);
    edits = m.backslash | (m.control & inside);
    if (edits) return i;
    std::memcpy(out + out_size, in + i, kBlock);
    out_size += kBlock;
  }
  edits = 0;
  return i;
}

#if KAIWA_PREPASS_AVX2
// Bit i set when byte i of the block lies inside a string: the prefix XOR of its quote bits,
// by a carry-less multiply with all ones, continued from the block before (`in_string`, all
// ones or none).
[[gnu::target("pclmul")]] inline uint64_t insideString(uint64_t quotes, uint64_t in_string) {
  const __m128i product = _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(quotes)),
                                               _mm_set1_epi8(static_cast<char>(0xFF)), 0);
  return static_cast<uint64_t>(_mm_cvtsi128_si64(product)) ^ in_string;
}

// One bit per byte of the two halves of a 64-byte block, from byte-wise compare results.
[[gnu::target("avx2")]] inline uint64_t maskOf(__m256i lo_equal, __m256i hi_equal) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(lo_equal))) |
         static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hi_equal))) << 32;
}

// The same with 32-byte vectors and a carry-less multiply for the quote parity: this pass is
// a sizeable share of the whole load, and most desktop processors have these instructions.
[[gnu::target("avx2,pclmul")]] size_t copyCleanBlocksAvx2(const char* in, size_t n, size_t i,
                                                          char* out, size_t& out_size,
                                                          uint64_t& in_string, uint64_t& edits) {
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i backslash = _mm256_set1_epi8('\\');
  const __m256i control_max = _mm256_set1_epi8(0x1F);
  for (; n - i >= kBlock; i += kBlock) {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 32));
    const uint64_t quotes = maskOf(_mm256_cmpeq_epi8(lo, quote), _mm256_cmpeq_epi8(hi, quote));
    const uint64_t backslashes =
        maskOf(_mm256_cmpeq_epi8(lo, backslash), _mm256_cmpeq_epi8(hi, backslash));
    const uint64_t controls = maskOf(_mm256_cmpeq_epi8(_mm256_min_epu8(lo, control_max), lo),
                                     _mm256_cmpeq_epi8(_mm256_min_epu8(hi, control_max), hi));
    const uint64_t inside = insideString(quotes, in_string);
    in_string = static_cast<uint64_t>(static_cast<int64_t>(inside) >> 63);
    edits = backslashes | (controls & inside);
    if (edits) return i;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + out_size), lo);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + out_size + 32), hi);
    out_size += kBlock;
  }
  edits = 0;
  return i;
}

// With 64-byte vectors, and a block whose only edits are dropped backslashes handled here,
// squeezed by one compress instead of a copy per backslash: a file that writes its texts with
// backslashes has one in most blocks, and went through the slow path block after block.
[[gnu::target("avx512f,avx512bw,avx512vbmi2,pclmul")]] size_t copyCleanBlocksAvx512(
    const char* in, size_t n, size_t i, char* out, size_t& out_size, uint64_t& in_string,
    uint64_t& edits) {
  const __m512i quote = _mm512_set1_epi8('"');
  const __m512i backslash = _mm512_set1_epi8('\\');
  const __m512i control_max = _mm512_set1_epi8(0x1F);
  for (; n - i >= kBlock; i += kBlock) {
    const __m512i v = _mm512_loadu_si512(in + i);
    const uint64_t quotes = _mm512_cmpeq_epi8_mask(v, quote);
    const uint64_t backslashes = _mm512_cmpeq_epi8_mask(v, backslash);
    const uint64_t controls = _mm512_cmple_epu8_mask(v, control_max);
    const uint64_t inside = insideString(quotes, in_string);
    in_string = static_cast<uint64_t>(static_cast<int64_t>(inside) >> 63);
    if (controls & inside) {
      edits = backslashes | (controls & inside);
      return i;
    }
    // The store writes all 64 bytes; the buffer has room past any text that only shrank.
    _mm512_storeu_si512(out + out_size, _mm512_maskz_compress_epi8(~backslashes, v));
    out_size += kBlock - static_cast<size_t>(std::popcount(backslashes));
  }
  edits = 0;
  return i;
}
#endif

using BlockScan = size_t (*)(const char*, size_t, size_t, char*, size_t&, uint64_t&, uint64_t&);

BlockScan blockScan(PrePassedText::Kernel kernel) {
#if KAIWA_PREPASS_AVX2
  using Kernel = PrePassedText::Kernel;
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul");
  static const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") &&
                             __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vbmi2");
  if (avx512 && kernel == Kernel::Fastest) return copyCleanBlocksAvx512;
  if (avx2 && kernel != Kernel::Portable) return copyCleanBlocksAvx2;
#else
  (void)kernel;
#endif
  return copyCleanBlocks;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

size_t escapeLength(unsigned char c) {
  return c == '\n' || c == '\r' || c == '\t' ? 2 : kMaxEscape;
}

size_t writeEscape(char* out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out[0] = '\\';
  switch (c) {
    case '\n':
      out[1] = 'n';
      return 2;
    case '\r':
      out[1] = 'r';
      return 2;
    case '\t':
      out[1] = 't';
      return 2;
    default:
      out[1] = 'u';
      out[2] = '0';
      out[3] = '0';
      out[4] = kHex[c >> 4];
      out[5] = kHex[c & 0xF];
      return 6;
  }
}

}  // namespace

PrePassedText::PrePassedText(std::string_view original, Kernel kernel) : original_(original) {
  const size_t n = original.size();
  const size_t allowance = growthAllowance(n);
  // The most the text can take, allocated once: a block of escapes past the allowance still
  // fits, and pages never written cost no memory, so the reservation is cheap even when the
  // escapes never come.
  constexpr size_t kBlockGrowth = kBlock * (kMaxEscape - 1);
  buffer_ = std::make_unique_for_overwrite<char[]>(n + allowance + kBlockGrowth + kPadding);
  size_t i = original.substr(0, 3) == kByteOrderMark ? 3 : 0;
  // After the backslashes are gone every quote opens or closes a string, so whether a byte
  // lies inside a string is the parity of the quotes before it, carried from block to block.
  uint64_t in_string = 0;
  const BlockScan scan = blockScan(kernel);
  // Dropped bytes make room for escapes, so the text is measured against what was read.
  auto overAllowance = [&](size_t consumed) { return size_ > consumed + allowance; };
  for (;;) {
    uint64_t edits = 0;
    i = scan(original.data(), n, i, buffer_.get(), size_, in_string, edits);
    if (edits == 0) break;
    copyBlock(original.data() + i, kBlock, edits);
    i += kBlock;
    if (overAllowance(i)) {
      refused_at_ = i - kBlock;
      break;
    }
  }
  if (complete() && i < n) {
    // The last, partial block, padded with blanks, which are never edited.
    char tail[kBlock];
    std::memset(tail, ' ', kBlock);
    std::memcpy(tail, original.data() + i, n - i);
    const BlockMasks m = classify(tail);
    const uint64_t inside = prefixXor(m.quote) ^ in_string;
    copyBlock(tail, n - i, m.backslash | (m.control & inside));
    if (overAllowance(n)) refused_at_ = i;
  }
  std::memset(buffer_.get() + size_, 0, kPadding);
}

void PrePassedText::copyBlock(const char* block, size_t length, uint64_t edits) {
  char* out = buffer_.get();
  size_t from = 0;
  while (edits != 0) {
    const auto at = static_cast<size_t>(std::countr_zero(edits));
    edits &= edits - 1;
    std::memcpy(out + size_, block + from, at - from);
    size_ += at - from;
    const auto c = static_cast<unsigned char>(block[at]);
    if (c != '\\') size_ += writeEscape(out + size_, c);
    from = at + 1;
  }
  std::memcpy(out + size_, block + from, length - from);
  size_ += length - from;
}

size_t PrePassedText::originalOffset(size_t offset) const {
  if (offset >= size_) return original_.size();
  size_t in = original_.substr(0, 3) == kByteOrderMark ? 3 : 0;
  size_t out = 0;
  bool in_string = false;
  for (; in < original_.size(); ++in) {
    const auto c = static_cast<unsigned char>(original_[in]);
    size_t produced = 1;
    if (c == '\\') {
      produced = 0;
    } else if (c == '"') {
      in_string = !in_string;
    } else if (in_string && c < 0x20) {
      produced = escapeLength(c);
    }
    if (offset < out + produced) return in;
    out += produced;
  }
  return original_.size();
}

TextPosition textPosition(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  TextPosition p{1, 1};
  for (size_t i = 0; i < offset; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++p.line;
      p.column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++p.column;
    }
  }
  return p;
}
}  // namespace kaiwa::game
