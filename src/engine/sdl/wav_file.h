#pragma once
// Reading the game's WAV files into the mix's format (mono, 16-bit, at the mix's rate): the
// layout of a plain PCM file, read from its header so that a long one can be streamed from its
// file (WavStream), and a whole clip, read by SDL (which also knows ADPCM and the rest) and
// converted once with an SDL_AudioStream when the file is in another format.

#include <SDL_audio.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/core/result.h"

namespace kaiwa::sdl {

// Where the samples of a plain PCM file lie and what they are.
struct WavLayout {
  SDL_AudioFormat format = 0;  // AUDIO_U8, AUDIO_S16LSB, AUDIO_S32LSB or AUDIO_F32LSB
  int channels = 0;
  int frequency = 0;
  long data_offset = 0;   // from the start of the file
  size_t data_bytes = 0;  // whole frames only, and no more than the file holds
  size_t frame_bytes = 0;
};

// The layout of `in` (read from its start; the position is left anywhere), or why it is not a
// plain PCM WAV file ("no data chunk", "encoding 17 is not plain PCM", ...).
Result<WavLayout> readWavLayout(std::FILE* in);

// The samples of a whole WAV file in the mix's format. `rw` is closed. A file without samples
// is a failure.
Result<std::vector<int16_t>> loadWholeClip(SDL_RWops* rw, int frequency);

// A converter from `from` to the mix's format: null (with nothing to free) when none is
// needed, or the reason SDL cannot make one.
Result<SDL_AudioStream*> converterTo(int frequency, SDL_AudioFormat from_format, int from_channels,
                                     int from_frequency);

// How many samples `frames` of a file at `from_frequency` make at `frequency`.
size_t convertedLength(size_t frames, int from_frequency, int frequency);

// Ends what went into `convert` (made for `format` x `channels` at `frequency`): SDL's
// resampler holds back the last few hundred samples even when flushed, so a tenth of a second
// of silence goes after them first. Take only convertedLength() samples out.
Result<> finishConversion(SDL_AudioStream* convert, SDL_AudioFormat format, int channels,
                          int frequency);

}  // namespace kaiwa::sdl
