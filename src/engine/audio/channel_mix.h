#pragma once
// The sum of the game's sound channels, one buffer at a time: the arithmetic of the audio
// callback, with no device, file or thread of its own, so a test can feed it samples and read
// what comes out.
//
// Each channel plays either a clip held whole (looping by wrapping its position, so the seam
// falls anywhere in a buffer without a gap) or a SampleRing that someone else fills (which loops
// by being filled so). A channel's samples are scaled by its volume (0..kMaxVolume), the
// channels are summed in 32 bits and the sum is clipped to the 16-bit range. A clip that runs
// out, or a ring that is drained, ends its channel and is reported once by takeEnded; a halt is
// not an ending. A ring that is empty but not ended plays silence and goes on.
//
// Nothing here locks: the owner serialises calls with the callback (SDL_LockAudioDevice).
// `mix` neither allocates nor frees; the clip samples and rings it reads belong to the caller,
// who keeps them alive while a channel plays them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kaiwa {

class SampleRing;

class ChannelMix {
 public:
  static constexpr int kMaxVolume = 128;

  // Channels are numbered from 0; new ones are silent at full volume.
  void resize(size_t channels) { voices_.resize(channels); }
  size_t channels() const { return voices_.size(); }

  // Starts `samples` (not copied) from its first sample; an empty clip plays nothing.
  void play(size_t channel, const int16_t* samples, size_t count, bool loop);
  void play(size_t channel, SampleRing& ring);
  void halt(size_t channel);
  void setVolume(size_t channel, int volume);
  int volume(size_t channel) const { return voices_[channel].volume; }
  bool playing(size_t channel) const { return voices_[channel].playing; }
  // True once after the channel's sound ran out on its own.
  bool takeEnded(size_t channel);
  // While paused every channel holds its place and the output is silent.
  void setPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }

  // Writes `count` samples of the sum.
  void mix(int16_t* out, size_t count);

 private:
  struct Voice {
    const int16_t* clip = nullptr;
    size_t length = 0;
    size_t position = 0;
    SampleRing* ring = nullptr;
    bool loop = false;
    bool playing = false;
    bool ended = false;
    int volume = kMaxVolume;
  };
  static constexpr size_t kBlock = 256;  // samples summed at a time, on the stack
  void add(Voice& v, int32_t* sum, size_t count);

  std::vector<Voice> voices_;
  bool paused_ = false;
};

}  // namespace kaiwa
