/*
 * Walks the chunks of a RIFF file to find where plain PCM samples lie, and turns samples into mono
 * 16-bit ones at a wanted rate. The layout reader gives back only numbers, so its caller seeks to
 * the data itself, while the whole-clip loader has SDL parse the file and then converts in memory.
 * Conversion has a fixed order: make the converter, put the samples in, finish it, then take out
 * no more than the computed length.
 */
#include "engine/sdl/wav_file.h"

#include <SDL.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <string>

namespace kaiwa::sdl {

namespace {

// Built from single bytes, so neither the machine's byte order nor the pointer's alignment
// matters: 44 AC 00 00 (hex) gives 44100.
uint32_t le32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t le16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;

// The SDL format of a plain encoding, or 0.
SDL_AudioFormat formatOf(uint16_t encoding, uint16_t bits) {
  // In WAV files 8-bit samples are unsigned and wider ones signed. A 24-bit file matches none of
  // these and gives 0.
  if (encoding == kPcm && bits == 8) return AUDIO_U8;
  if (encoding == kPcm && bits == 16) return AUDIO_S16LSB;
  if (encoding == kPcm && bits == 32) return AUDIO_S32LSB;
  if (encoding == kFloat && bits == 32) return AUDIO_F32LSB;
  return 0;
}

// Outside this a file is taken for broken: resampling a rate of a few hertz to the mix's would
// make a short file thousands of times its size.
bool usableFrequency(long long frequency) {
  return frequency >= 1000 && frequency <= 384000;
}

}  // namespace

Result<WavLayout> readWavLayout(std::FILE* in) {
  std::array<unsigned char, 12> riff{};
  if (std::fseek(in, 0, SEEK_SET) != 0 || std::fread(riff.data(), 1, riff.size(), in) != 12 ||
      std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
    return fail("not a WAV file");
  struct stat st {};
  if (fstat(fileno(in), &st) != 0) return fail(std::strerror(errno));
  const long long file_bytes = st.st_size;

  bool have_format = false;
  uint16_t encoding = 0, channels = 0, align = 0, bits = 0;
  uint32_t frequency = 0;
  for (;;) {
    std::array<unsigned char, 8> head{};
    // Each turn reads one chunk's four-letter name and its size. The loop has no other end than a
    // return, so running out of file here is how a missing data chunk shows.
    if (std::fread(head.data(), 1, head.size(), in) != head.size()) return fail("no data chunk");
    const uint32_t size = le32(head.data() + 4);
    const long long body = std::ftell(in);
    if (std::memcmp(head.data(), "fmt ", 4) == 0) {
      std::array<unsigned char, 40> f{};
      // A longer fmt chunk is read only as far as the buffer goes; the seek at the loop's end
      // counts from the body's start, so the unread rest is skipped all the same.
      const size_t want = size < f.size() ? size : f.size();
      if (size < 16 || std::fread(f.data(), 1, want, in) != want) return fail("a short fmt chunk");
      encoding = le16(f.data());
      channels = le16(f.data() + 2);
      frequency = le32(f.data() + 4);
      align = le16(f.data() + 12);
      bits = le16(f.data() + 14);
      // An extensible header keeps the real encoding in the first two bytes of its sub-format
      // GUID, at offset 24, so the chunk must reach byte 26.
      if (encoding == kExtensible && size >= 26) encoding = le16(f.data() + 24);
      have_format = true;
    } else if (std::memcmp(head.data(), "data", 4) == 0) {
      if (!have_format) return fail("the data chunk comes before the fmt chunk");
      const SDL_AudioFormat format = formatOf(encoding, bits);
      if (format == 0)
        return fail("encoding " + std::to_string(encoding) + " of " + std::to_string(bits) +
                    " bits is not plain PCM");
      // Stereo 16-bit must have an align of 2 * 2 = 4. This check also guarantees that align is
      // not zero, which the remainder taken below relies on.
      if (channels < 1 || channels > 8 || !usableFrequency(frequency) ||
          align != channels * (bits / 8))
        return fail("an unusable fmt chunk");
      WavLayout layout;
      layout.format = format;
      layout.channels = channels;
      layout.frequency = static_cast<int>(frequency);
      layout.data_offset = static_cast<long>(body);
      layout.frame_bytes = align;
      // A size past the file's end (a file cut short, or one written as it was recorded) is
      // what the file holds.
      const long long held = file_bytes - body < size ? file_bytes - body : size;
      layout.data_bytes = static_cast<size_t>(held > 0 ? held : 0);
      // A partial last frame is dropped: 1003 bytes of 4-byte frames become 1000.
      layout.data_bytes -= layout.data_bytes % align;
      return layout;
    }
    // Chunks are padded to an even size.
    if (std::fseek(in, static_cast<long>(body + size + (size & 1)), SEEK_SET) != 0)
      return fail("no data chunk");
  }
}

Result<SDL_AudioStream*> converterTo(int frequency, SDL_AudioFormat from_format, int from_channels,
                                     int from_frequency) {
  // Success can hold a null pointer, so callers test the result first and the pointer second.
  if (from_format == AUDIO_S16SYS && from_channels == 1 && from_frequency == frequency)
    return static_cast<SDL_AudioStream*>(nullptr);
  SDL_AudioStream* stream = SDL_NewAudioStream(from_format, static_cast<Uint8>(from_channels),
                                               from_frequency, AUDIO_S16SYS, 1, frequency);
  if (!stream) return fail(std::string("cannot convert its samples: ") + SDL_GetError());
  return stream;
}

size_t convertedLength(size_t frames, int from_frequency, int frequency) {
  // Half the divisor is added to round to the nearest sample, and the product is taken in 64 bits.
  // 100 frames from 44100 to 48000 make 4822050 / 44100 = 109, where plain division would give
  // 108.
  return static_cast<size_t>((static_cast<unsigned long long>(frames) * frequency +
                              static_cast<unsigned>(from_frequency) / 2) /
                             static_cast<unsigned>(from_frequency));
}

Result<> finishConversion(SDL_AudioStream* convert, SDL_AudioFormat format, int channels,
                          int frequency) {
  // The silence enters on the input side, so it is measured in the source's format and rate: for
  // 44100 Hz stereo 16-bit, 4410 * 2 * 2 = 17640 bytes.
  const size_t bytes =
      static_cast<size_t>(frequency / 10) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
  // Unsigned 8-bit samples rest at 0x80; zero there would be a full negative swing.
  const std::vector<unsigned char> silence(bytes, format == AUDIO_U8 ? 0x80 : 0);
  if (SDL_AudioStreamPut(convert, silence.data(), static_cast<int>(bytes)) != 0 ||
      SDL_AudioStreamFlush(convert) != 0)
    return fail(std::string("cannot convert its samples: ") + SDL_GetError());
  return success();
}

Result<std::vector<int16_t>> loadWholeClip(SDL_RWops* rw, int frequency) {
  SDL_AudioSpec file_format{};
  Uint8* data = nullptr;
  Uint32 bytes = 0;
  // The 1 has SDL close rw, on failure too. After success the data is this function's to release,
  // on every way out.
  if (!SDL_LoadWAV_RW(rw, 1, &file_format, &data, &bytes)) return fail(SDL_GetError());
  if (!usableFrequency(file_format.freq)) {
    SDL_FreeWAV(data);
    return fail("an unusable fmt chunk");
  }
  std::vector<int16_t> samples;
  Result<SDL_AudioStream*> convert =
      converterTo(frequency, file_format.format, file_format.channels, file_format.freq);
  if (!convert) {
    SDL_FreeWAV(data);
    return fail(convert.reason());
  }
  // Already in the mix's format, so the bytes are copied as they are; an odd last byte is left
  // out.
  if (!*convert) {
    samples.resize(bytes / sizeof(int16_t));
    if (!samples.empty()) std::memcpy(samples.data(), data, samples.size() * sizeof(int16_t));
  } else {
    SDL_AudioStream* stream = *convert;
    const size_t frame_bytes =
        static_cast<size_t>(file_format.channels) * SDL_AUDIO_BITSIZE(file_format.format) / 8;
    const bool put =
        SDL_AudioStreamPut(stream, data, static_cast<int>(bytes)) == 0 &&
        finishConversion(stream, file_format.format, file_format.channels, file_format.freq).ok();
    if (put) {
      // The buffer is sized to the clip's own length, so the padding silence put in by
      // finishConversion stays behind in the converter.
      samples.resize(convertedLength(bytes / frame_bytes, file_format.freq, frequency));
      const int got = SDL_AudioStreamGet(stream, samples.data(),
                                         static_cast<int>(samples.size() * sizeof(int16_t)));
      // Shrinks to what really came out. A read error leaves the vector empty and ends as "it
      // holds no samples" below.
      samples.resize(got > 0 ? static_cast<size_t>(got) / sizeof(int16_t) : 0);
    }
    SDL_FreeAudioStream(stream);
    if (!put) {
      SDL_FreeWAV(data);
      return fail(std::string("cannot convert its samples: ") + SDL_GetError());
    }
  }
  SDL_FreeWAV(data);
  if (samples.empty()) return fail("it holds no samples");
  return samples;
}

}  // namespace kaiwa::sdl
