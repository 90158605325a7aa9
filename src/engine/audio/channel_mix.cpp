/*
 * Mixes in blocks of up to kBlock samples: add puts each playing voice's scaled samples into a
 * 32-bit sum, and mix scales that down and clips it into the output. The other calls only change
 * voice state, which the next mix picks up. Channel numbers must be below the count given to
 * resize.
 */
#include "engine/audio/channel_mix.h"

#include <algorithm>
#include <cstring>

#include "engine/audio/sample_ring.h"

namespace kaiwa {

void ChannelMix::play(size_t channel, const int16_t* samples, size_t count, bool loop) {
  Voice& v = voices_[channel];
  const int volume = v.volume;
  // A fresh Voice drops the old clip or ring, the position and any ending not yet taken; only the
  // volume carries over.
  v = Voice{};
  v.volume = volume;
  if (!samples || count == 0) return;
  v.clip = samples;
  v.length = count;
  v.loop = loop;
  v.playing = true;
}

void ChannelMix::play(size_t channel, SampleRing& ring) {
  Voice& v = voices_[channel];
  const int volume = v.volume;
  v = Voice{};
  v.volume = volume;
  v.ring = &ring;
  v.playing = true;
}

void ChannelMix::halt(size_t channel) {
  Voice& v = voices_[channel];
  v.playing = false;
  v.ended = false;
  v.clip = nullptr;
  v.ring = nullptr;
}

void ChannelMix::setVolume(size_t channel, int volume) {
  voices_[channel].volume = std::clamp(volume, 0, kMaxVolume);
}

bool ChannelMix::takeEnded(size_t channel) {
  Voice& v = voices_[channel];
  const bool ended = v.ended;
  v.ended = false;
  return ended;
}

void ChannelMix::add(Voice& v, int32_t* sum, size_t count) {
  int16_t from_ring[kBlock];
  const int16_t* in = nullptr;
  size_t got = 0;
  if (v.ring) {
    got = v.ring->read(from_ring, count);
    in = from_ring;
    // A short read alone means the writer is behind, so the voice goes on and the rest of the
    // block gets nothing from it. Samples that arrive after the read keep drained() false and are
    // played in the next block.
    if (got < count && v.ring->drained()) {
      v.playing = false;
      v.ended = true;
      v.ring = nullptr;
    }
  } else {
    // A clip in pieces: to its end, then (looping) again from its start.
    while (got < count && v.playing) {
      // A looping clip of 100 samples fills a block of 256 as 100, 100 and 56, leaving the
      // position at 56. The length cannot be 0 here, because play refuses empty clips; otherwise
      // this loop would never advance.
      const size_t n = std::min(count - got, v.length - v.position);
      for (size_t i = 0; i < n; ++i) sum[got + i] += v.clip[v.position + i] * v.volume;
      got += n;
      v.position += n;
      if (v.position == v.length) {
        v.position = 0;
        if (!v.loop) {
          v.playing = false;
          v.ended = true;
          v.clip = nullptr;
        }
      }
    }
    return;
  }
  for (size_t i = 0; i < got; ++i) sum[i] += in[i] * v.volume;
}

void ChannelMix::mix(int16_t* out, size_t count) {
  if (paused_) {
    std::memset(out, 0, count * sizeof(int16_t));
    return;
  }
  int32_t sum[kBlock];
  for (size_t done = 0; done < count;) {
    const size_t n = std::min(kBlock, count - done);
    std::fill_n(sum, n, 0);
    // A silent channel still moves on, so it ends when it would have been heard ending.
    for (Voice& v : voices_)
      if (v.playing) add(v, sum, n);
    // Dividing by kMaxVolume undoes full volume: one channel at 20000 comes out as 20000, while
    // two sum to 40000 and clip to 32767.
    for (size_t i = 0; i < n; ++i)
      out[done + i] = static_cast<int16_t>(std::clamp(sum[i] / kMaxVolume, -32768, 32767));
    done += n;
  }
}

}  // namespace kaiwa
