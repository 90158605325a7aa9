#pragma once
// Plays the music and the sound effects on five channels: "System/AudioBGM" for music and
// "System/AudioSE0" to "System/AudioSE3" for effects. Counted effects (the click) rotate over
// effect channels 0 to 2 so that three can overlap; channel 3 serves the uncounted ones.
// Clips are resource paths; an empty clip plays nothing.
//
// The clip tables are filled from the editor lists in the start hook; an empty slot plays
// nothing. The effect numbers the game uses are named below.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace kaiwa {
class AudioSource;
class GameObject;
}  // namespace kaiwa

namespace kaiwa::game {

class SoundCode : public kaiwa::Component {
 public:
  static constexpr std::string_view kPath = "System/SoundCode";
  static constexpr size_t kBgmSlots = 8;
  static constexpr size_t kSeSlots = 32;
  static constexpr int32_t kCountedChannels = 3;

  // Effect numbers: the slots of the editor list `seClip`.
  static constexpr int32_t SE_CLICK = 0;
  static constexpr int32_t SE_RECEIVE = 1;  // a message from the other side arrives
  static constexpr int32_t SE_SEND = 2;     // the player's own reply arrives
  static constexpr int32_t SE_RIGHT = 3;    // a right answer's chime
  static constexpr int32_t SE_WRONG = 4;    // a miss's buzz
  static constexpr int32_t SE_CLEAR = 5;    // a stage read to its end

  void setFields(const FieldReader& f) override;
  void onStart() override;

  void playBGM(int32_t num, bool loop_flag);
  void stopBGM();
  int32_t checkBGM() const { return bgm_index; }
  void playSE(int32_t num, bool count_use);
  void stopSE();
  void setBGMVolume(float data);
  void setSEVolume(float data);
  void setBGMPitch(float data);

  // Editor fields.
  std::vector<std::string> bgmClip = std::vector<std::string>(8);
  std::vector<std::string> seClip = std::vector<std::string>(24);

  kaiwa::Handle<kaiwa::GameObject> objectSoundBGM;
  kaiwa::Handle<kaiwa::GameObject> objectSoundSE0;
  kaiwa::Handle<kaiwa::GameObject> objectSoundSE1;
  kaiwa::Handle<kaiwa::GameObject> objectSoundSE2;
  kaiwa::Handle<kaiwa::GameObject> objectSoundSE3;

  std::array<std::string, kBgmSlots> audioClipBgm;
  std::array<std::string, kSeSlots> audioClipSe;
  int32_t bgm_index = -1;
  int32_t se_count = 0;

  // The audio source of a channel: 0 music, 1 to 4 effects 0 to 3; null when missing.
  kaiwa::AudioSource* channel(int index) const;
  kaiwa::AudioSource* effectChannel(int index) const { return channel(index + 1); }

 private:
  void findChannels();
};

}  // namespace kaiwa::game
