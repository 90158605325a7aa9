/*
 * Keeps a ring of mix-ready samples topped up from a WAV file's data. Opening fills the ring once;
 * later fills move file samples straight in or pass them through a converter, with one piece
 * buffer serving both as file input and as converter output. The count of unread bytes drives
 * looping and the end of the file, and the count of samples still owed cuts a converted one-shot
 * clip to length. Once the ended flag is set, by the clip's end or an error, fills do nothing.
 */
#include "engine/sdl/wav_stream.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "engine/core/file_io.h"

namespace kaiwa::sdl {

namespace {
constexpr size_t kPieceBytes = 16384;
// The ring is topped up once this much of it is free: a read every few hundred milliseconds.
constexpr size_t kTopUpAt = WavStream::kRingSamples / 4;
}  // namespace

Result<std::unique_ptr<WavStream>> WavStream::open(const std::string& file, const WavLayout& layout,
                                                   bool loop, int frequency) {
  // This also stops a default WavLayout, whose frame size of 0 would be a divisor in the
  // constructor.
  if (layout.data_bytes == 0) return fail("it holds no samples");
  std::string why;
  std::FILE* in = openRegularFile(file, &why);
  if (!in) return fail(why);
  if (std::fseek(in, layout.data_offset, SEEK_SET) != 0) {
    std::fclose(in);
    return fail(std::strerror(errno));
  }
  Result<SDL_AudioStream*> convert =
      converterTo(frequency, layout.format, layout.channels, layout.frequency);
  if (!convert) {
    std::fclose(in);
    return fail(convert.reason());
  }
  // From here the stream owns the file and the converter, so a failed first fill releases both
  // through the destructor. Before this point each failure closes the file by hand.
  std::unique_ptr<WavStream> stream(new WavStream(in, layout, loop, *convert, frequency));
  // The first samples are there before the mix asks for them.
  if (Result<> filled = stream->fill(); !filled) return fail(filled.reason());
  return stream;
}

// A looping stream owes samples without end; its count is SIZE_MAX divided by the sample size so
// that fill can turn it into bytes without overflow.
WavStream::WavStream(std::FILE* in, const WavLayout& layout, bool loop, SDL_AudioStream* convert,
                     int frequency)
    : in_(in),
      layout_(layout),
      loop_(loop),
      convert_(convert),
      left_(layout.data_bytes),
      to_write_(loop ? SIZE_MAX / sizeof(int16_t)
                     : convertedLength(layout.data_bytes / layout.frame_bytes, layout.frequency,
                                       frequency)),
      piece_(kPieceBytes / sizeof(int16_t)),
      ring_(kRingSamples) {}

WavStream::~WavStream() {
  std::fclose(in_);
  if (convert_) SDL_FreeAudioStream(convert_);
}

// Returns the reason as a failure that fill can pass straight on. Samples already in the ring are
// not removed.
Result<> WavStream::endWith(std::string reason) {
  ended_ = true;
  ring_.markEnd();
  return fail(std::move(reason));
}

Result<size_t> WavStream::readPiece(size_t most) {
  // The rewind waits until more data is asked for, and starts again at the samples, not at the
  // header.
  if (left_ == 0) {
    if (!loop_) return size_t{0};
    if (std::fseek(in_, layout_.data_offset, SEEK_SET) != 0) return fail(std::strerror(errno));
    left_ = layout_.data_bytes;
  }
  size_t want = std::min({left_, piece_.size() * sizeof(int16_t), most});
  // Only whole frames are read, so channels never slip: with 6-byte frames a 16384-byte piece
  // becomes 16380. A result of 0 can also mean there was no room for one frame.
  want -= want % layout_.frame_bytes;
  if (want == 0) return size_t{0};
  if (std::fread(piece_.data(), 1, want, in_) != want)
    return fail(std::ferror(in_) ? std::strerror(errno) : "the file is shorter than it says");
  left_ -= want;
  return want;
}

Result<> WavStream::fill() {
  if (ended_ || ring_.space() < kTopUpAt) return success();
  while (!ended_ && ring_.space() > 0) {
    if (!convert_) {
      // The file's samples are the mix's: straight into the ring.
      Result<size_t> got = readPiece(ring_.space() * sizeof(int16_t));
      if (!got) return endWith(got.reason());
      if (*got == 0) break;
      ring_.write(piece_.data(), *got / sizeof(int16_t));
      continue;
    }
    // Converted samples are drained before more of the file is read, so input does not pile up in
    // the converter.
    const int available = SDL_AudioStreamAvailable(convert_);
    if (available >= static_cast<int>(sizeof(int16_t))) {
      // A clip played once ends at its own length, not with the padding after it.
      const size_t take = std::min({static_cast<size_t>(available), piece_.size() * sizeof(int16_t),
                                    ring_.space() * sizeof(int16_t), to_write_ * sizeof(int16_t)});
      // The ring has room here, so this is reached when a clip played once has had all its
      // samples.
      if (take == 0) break;
      const int got = SDL_AudioStreamGet(convert_, piece_.data(), static_cast<int>(take));
      if (got < 0) return endWith(std::string("cannot convert its samples: ") + SDL_GetError());
      ring_.write(piece_.data(), static_cast<size_t>(got) / sizeof(int16_t));
      if (!loop_) to_write_ -= static_cast<size_t>(got) / sizeof(int16_t);
      continue;
    }
    // The flag keeps the closing silence from being added twice.
    if (flushed_) break;
    Result<size_t> got = readPiece(piece_.size() * sizeof(int16_t));
    if (!got) return endWith(got.reason());
    if (*got == 0) {
      // At the end the converter gives up what it still holds back for its filter.
      if (Result<> finished =
              finishConversion(convert_, layout_.format, layout_.channels, layout_.frequency);
          !finished)
        return endWith(finished.reason());
      flushed_ = true;
    } else if (SDL_AudioStreamPut(convert_, piece_.data(), static_cast<int>(*got)) != 0) {
      return endWith(std::string("cannot convert its samples: ") + SDL_GetError());
    }
  }
  // Once played, a clip ends with its last sample in the ring.
  const bool done =
      !loop_ && (convert_ ? to_write_ == 0 || (flushed_ && SDL_AudioStreamAvailable(convert_) == 0)
                          : left_ == 0);
  // Without a converter, no bytes left means the last samples are in the ring already, since each
  // read was limited to its free space.
  if (!ended_ && done) {
    ended_ = true;
    ring_.markEnd();
  }
  return success();
}

}  // namespace kaiwa::sdl
