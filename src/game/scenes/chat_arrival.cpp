/*
 * Moves one chat message from hidden to at rest by way of the phases Idle, Typing and PopIn.
 * `start` completes whatever is under way and picks the path, `tick` advances it by elapsed time,
 * and `finish` jumps to the end; all three return the event the caller may sound. Both objects are
 * held as handles, looked up again at each use and skipped when gone.
 */
#include "game/scenes/chat_arrival.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"

namespace kaiwa::game {

namespace {

// Eases out with a small overshoot, so the bubble settles rather than stops.
float easeOutBack(float t) {
  constexpr float c1 = 1.70158f;
  constexpr float c3 = c1 + 1.0f;
  const float u = t - 1.0f;
  return 1.0f + c3 * u * u * u + c1 * u * u;
}

size_t characters(std::string_view text) {
  // Counts the UTF-8 bytes that begin a character: continuation bytes have the form 10xxxxxx, so a
  // three-byte character adds one.
  size_t n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

float ChatArrival::typingSeconds(size_t chars) {
  // Ten characters take 0.3 + 0.2 = 0.5 s; from 25 characters on the maximum of 0.8 s holds.
  return std::clamp(kTypingMin + kTypingPerChar * static_cast<float>(chars), kTypingMin,
                    kTypingMax);
}

void ChatArrival::setTypingBubble(kaiwa::GameObject* bubble) {
  typing_ = bubble ? bubble->handle() : kaiwa::Handle<kaiwa::GameObject>();
  showTyping(false);
}

ChatArrival::Event ChatArrival::start(kaiwa::GameObject* message, bool from_player,
                                      std::string_view text, bool motion) {
  // Brings the previous message to rest before `message_` is replaced, or it would stay half
  // faded. The event is dropped here.
  finish();
  message_ = message ? message->handle() : kaiwa::Handle<kaiwa::GameObject>();
  if (!message) return Event::None;
  if (!motion) {
    pose(1.0f);
    return from_player ? Event::Sent : Event::Received;
  }
  timer_ = 0.0f;
  if (from_player) {
    phase_ = Phase::PopIn;
    pose(0.0f);
    return Event::Sent;
  }
  phase_ = Phase::Typing;
  typing_seconds_ = typingSeconds(characters(text));
  message->setAlpha(0.0f);
  if (kaiwa::GameObject* t = typing_.get()) {
    t->setLocalPosition(message->localPosition());
    showTyping(true);
  }
  return Event::None;
}

ChatArrival::Event ChatArrival::tick(float dt) {
  switch (phase_) {
    case Phase::Idle:
      return Event::None;
    case Phase::Typing:
      timer_ += dt;
      if (kaiwa::GameObject* t = typing_.get()) {
        // The dots breathe while the other side writes.
        const float beat = timer_ / 0.6f;
        // A triangle wave with a 0.6 s period: opacity is 0.55 at timer 0, 1.0 at 0.3 s and 0.55
        // again at 0.6 s.
        t->setAlpha(
            0.55f +
            0.45f * (1.0f -
                     std::abs(2.0f * (beat - static_cast<float>(static_cast<int>(beat))) - 1.0f)));
      }
      if (timer_ < typing_seconds_) return Event::None;
      showTyping(false);
      phase_ = Phase::PopIn;
      timer_ = 0.0f;
      pose(0.0f);
      return Event::Received;
    case Phase::PopIn:
      timer_ += dt;
      if (timer_ >= kPopSeconds) {
        pose(1.0f);
        phase_ = Phase::Idle;
      } else {
        pose(timer_ / kPopSeconds);
      }
      return Event::None;
  }
  return Event::None;
}

ChatArrival::Event ChatArrival::finish() {
  // A message in PopIn has had its event returned by `start` or `tick` already, so Typing alone
  // yields one here.
  const Event event = phase_ == Phase::Typing ? Event::Received : Event::None;
  if (phase_ != Phase::Idle) pose(1.0f);
  showTyping(false);
  phase_ = Phase::Idle;
  return event;
}

void ChatArrival::pose(float progress) {
  kaiwa::GameObject* m = message_.get();
  if (!m) return;
  const float t = std::clamp(progress, 0.0f, 1.0f);
  // In a few steps rather than smoothly: each size is a text drawn anew, and a handful of
  // them keep the pop-in's cost to a few renders per message.
  const float smooth = kPopStartScale + (1.0f - kPopStartScale) * easeOutBack(t);
  // Progress 0.2 eases to about 0.71, a smooth scale of 0.947, which rounds to one step below full
  // size: 0.94.
  const float scale = 1.0f - std::round((1.0f - smooth) / kPopScaleStep) * kPopScaleStep;
  m->setLocalScale({scale, scale});
  m->setAlpha(std::min(1.0f, t * 2.0f));
}

void ChatArrival::showTyping(bool shown) {
  if (kaiwa::GameObject* t = typing_.get()) {
    t->setActive(shown);
    t->setAlpha(1.0f);
  }
}

}  // namespace kaiwa::game
