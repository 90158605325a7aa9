#pragma once
// A long clip played from its file: its samples are read on the game's thread, a piece at a
// time, into a SampleRing that the audio callback drains, so the clip is never held whole and
// the callback never waits on the disk. A looping stream reads on from the data's start when it
// reaches its end, so the seam is as seamless as any other pair of samples; a file in another
// format than the mix's is converted as it is read (one SDL_AudioStream across the seam too).
//
// One stream per play: a restart makes a new one. `fill` tops the ring up; call it often enough
// that the ring (about one and a half seconds) does not run dry, or the mix plays silence until
// it is filled again. A read error ends the stream where it is, with its reason.

#include <SDL_audio.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/sample_ring.h"
#include "engine/core/result.h"
#include "engine/sdl/wav_file.h"

namespace kaiwa::sdl {

class WavStream {
 public:
  static constexpr size_t kRingSamples = 32768;

  // Opens `file` (laid out as `layout` says) and fills the ring once.
  static Result<std::unique_ptr<WavStream>> open(const std::string& file, const WavLayout& layout,
                                                 bool loop, int frequency);
  ~WavStream();
  WavStream(const WavStream&) = delete;
  WavStream& operator=(const WavStream&) = delete;

  SampleRing& ring() { return ring_; }
  // Reads on until the ring is full or the clip has ended. Cheap while the ring is mostly full.
  Result<> fill();

 private:
  WavStream(std::FILE* in, const WavLayout& layout, bool loop, SDL_AudioStream* convert,
            int frequency);
  // Reads up to `most` bytes of the file's data (whole frames) into the piece, from its start
  // again at the end when looping; 0 at the end.
  Result<size_t> readPiece(size_t most);
  Result<> endWith(std::string reason);

  std::FILE* in_;
  WavLayout layout_;
  bool loop_;
  SDL_AudioStream* convert_;  // null when the file is in the mix's format
  size_t left_;               // bytes of data before the end
  size_t to_write_;           // converted samples still to come of a clip played once
  bool flushed_ = false;
  bool ended_ = false;
  std::vector<int16_t> piece_;  // one piece of the file, or of its conversion
  SampleRing ring_;
};

}  // namespace kaiwa::sdl
