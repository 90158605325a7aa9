#pragma once
// How one chat message arrives: for a line from the other side, a "..." typing bubble in its
// row for a moment that grows with the message's length, then the message pops in (a short
// scale and fade); the player's own reply pops in at once. Works on the row's objects only
// (their scale and opacity), so the timeline's layout and scroll are untouched.
//
// With motion off (the `reduced_motion` setting) a message is complete the moment it is shown.
// `finish` completes an arrival at once: a press while the other side is typing brings the
// message rather than being lost.

#include <cstdint>
#include <string_view>

#include "engine/core/handle.h"

namespace kaiwa {
class GameObject;
}

namespace kaiwa::game {

class ChatArrival {
 public:
  static constexpr float kTypingMin = 0.3f;       // seconds, a short message
  static constexpr float kTypingMax = 0.8f;       // seconds, a long one
  static constexpr float kTypingPerChar = 0.02f;  // seconds per character beyond none
  static constexpr float kPopSeconds = 0.18f;
  static constexpr float kPopStartScale = 0.82f;
  static constexpr float kPopScaleStep = 0.06f;

  enum class Phase : uint8_t { Idle, Typing, PopIn };
  // What a tick or a start brought about, for the caller's sound.
  enum class Event : uint8_t { None, Received, Sent };

  // The typing bubble shown for lines from the other side; hidden while idle.
  void setTypingBubble(kaiwa::GameObject* bubble);
  // Starts the arrival of `message` (its text `text`); `from_player` skips the typing.
  Event start(kaiwa::GameObject* message, bool from_player, std::string_view text, bool motion);
  Event tick(float dt);
  // Completes the arrival under way; returns what it brought about.
  Event finish();

  Phase phase() const { return phase_; }
  bool typing() const { return phase_ == Phase::Typing; }
  // How long the other side types a message of `chars` characters.
  static float typingSeconds(size_t chars);

 private:
  void pose(float progress);  // 0: just popped, 1: at rest
  void showTyping(bool shown);

  kaiwa::Handle<kaiwa::GameObject> message_;
  kaiwa::Handle<kaiwa::GameObject> typing_;
  Phase phase_ = Phase::Idle;
  float timer_ = 0.0f;
  float typing_seconds_ = 0.0f;
};

}  // namespace kaiwa::game
