/*
 * Maps music and effect numbers to clips and plays them on five audio sources found by path.
 * onStart() resolves the channels and copies the editor lists into fixed tables, so it has to run
 * before anything can sound. Every play, stop, volume and pitch call then goes through channel(),
 * which yields null for a missing source, and the call skips it.
 */
#include "game/sound/sound_code.h"

#include "engine/audio/audio_source.h"
#include "engine/core/field_reader.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace kaiwa::game {

namespace {

// The order must match the `fields` arrays in findChannels() and channel(): index 0 is music, 1 to
// 4 are effects.
constexpr std::array<std::string_view, 5> kChannelPaths{
    "System/AudioBGM", "System/AudioSE0", "System/AudioSE1", "System/AudioSE2", "System/AudioSE3"};

}  // namespace

void SoundCode::setFields(const FieldReader& f) {
  f.read("bgmClip", bgmClip);
  f.read("seClip", seClip);
}

void SoundCode::onStart() {
  findChannels();
  // Both bounds matter: editor entries beyond the table are dropped, and slots beyond the list
  // stay empty. The default 24 effects, for example, leave slots 24 to 31 empty.
  for (size_t i = 0; i < bgmClip.size() && i < kBgmSlots; ++i) audioClipBgm[i] = bgmClip[i];
  for (size_t i = 0; i < seClip.size() && i < kSeSlots; ++i) audioClipSe[i] = seClip[i];
}

void SoundCode::findChannels() {
  kaiwa::Handle<kaiwa::GameObject>* fields[] = {&objectSoundBGM, &objectSoundSE0, &objectSoundSE1,
                                                &objectSoundSE2, &objectSoundSE3};
  for (size_t i = 0; i < kChannelPaths.size(); ++i) {
    GameObject* o = world().find(kChannelPaths[i]);
    // An object without an AudioSource counts as missing; its handle stays unset and the gap is
    // logged.
    if (o && o->getComponent<AudioSource>()) {
      *fields[i] = o->handle();
    } else {
      world().log().write("sound: no audio channel at '" + std::string(kChannelPaths[i]) + "'");
    }
  }
}

kaiwa::AudioSource* SoundCode::channel(int index) const {
  const kaiwa::Handle<kaiwa::GameObject>* fields[] = {
      &objectSoundBGM, &objectSoundSE0, &objectSoundSE1, &objectSoundSE2, &objectSoundSE3};
  if (index < 0 || index >= 5) return nullptr;
  GameObject* o = fields[index]->get();
  return o ? o->getComponent<AudioSource>() : nullptr;
}

void SoundCode::playBGM(int32_t num, bool loop_flag) {
  if (num < 0 || num >= static_cast<int32_t>(kBgmSlots)) {
    world().log().write("sound: no music number " + std::to_string(num));
    return;
  }
  if (AudioSource* music = channel(0)) {
    music->setClip(audioClipBgm[static_cast<size_t>(num)]);
    music->setLoop(loop_flag);
    music->play();
  }
  // Recorded even when the music channel is missing, so checkBGM() reports the number last asked
  // for. A number out of range returns earlier and leaves the old value.
  bgm_index = num;
}

void SoundCode::stopBGM() {
  if (AudioSource* music = channel(0)) music->stop();
  bgm_index = -1;
}

void SoundCode::playSE(int32_t num, bool count_use) {
  if (num < 0 || num >= static_cast<int32_t>(kSeSlots)) {
    world().log().write("sound: no effect number " + std::to_string(num));
    return;
  }
  int effect = 3;
  if (count_use) {
    effect = se_count;
    ++se_count;
    // Keeps `se_count` within 0 to 2: counted effects use channels 0, 1, 2, then 0 again, so a
    // fourth in quick succession takes over the first one's channel.
    if (se_count > kCountedChannels - 1) se_count = 0;
  }
  if (AudioSource* source = effectChannel(effect)) {
    source->setClip(audioClipSe[static_cast<size_t>(num)]);
    source->setLoop(false);
    source->play();
  }
}

void SoundCode::stopSE() {
  // Effect indexes 0 to 3 become channels 1 to 4, so the music on channel 0 plays on.
  for (int i = 0; i < 4; ++i)
    if (AudioSource* source = effectChannel(i)) source->stop();
}

void SoundCode::setBGMVolume(float data) {
  if (AudioSource* music = channel(0)) music->setVolume(data);
}

void SoundCode::setSEVolume(float data) {
  for (int i = 0; i < 4; ++i)
    if (AudioSource* source = effectChannel(i)) source->setVolume(data);
}

void SoundCode::setBGMPitch(float data) {
  if (AudioSource* music = channel(0)) music->setPitch(data);
}

}  // namespace kaiwa::game
