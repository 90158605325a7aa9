/*
 * Loads the source's editor fields; volume goes through setVolume, which clamps it to 0..1.
 */
#include "engine/audio/audio_source.h"

#include "engine/core/field_reader.h"

namespace kaiwa {

void AudioSource::setFields(const FieldReader& f) {
  f.read("clip", clip_);
  f.read("loop", loop_);
  float v = volume_;
  if (f.read("volume", v)) setVolume(v);
  f.read("pitch", pitch_);
}

}  // namespace kaiwa
