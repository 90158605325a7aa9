#pragma once
// The play scene: one stage as a chat timeline. Every used row of the stage's story table
// becomes an entry (a face picture and a message, left or right), built when the stage is
// entered and revealed one per press of the next button, the timeline growing and scrolling
// up by one row with an accelerating motion. Before a question row the conversation stops: the
// candidates are asked through the scene's question record and the answer button (and the hint
// button) take the next button's place; the answer overlays judge the record and, once their
// panels close, hand its outcome back through `answered`. Every step also counts toward the
// advertising placement.
//
// The player may drag or wheel the timeline back to older rows; the scroll view's range is set
// here from the code's own scroll, and the next press after such a drag only brings the newest
// row back. Question rows the answer state cannot hold are mended when the timeline is built:
// fewer than two candidates make an ordinary row, more than four keep the right one and the
// next three; each writes one log line.
//
// Owns the entry objects of its timeline from `init` to `destroy`.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "game/core/question.h"
#include "game/core/scene_controller.h"
#include "game/scenes/chat_arrival.h"

namespace kaiwa {
class ScrollView;
}

namespace kaiwa::game {

class PlayCode : public SceneController {
 public:
  static constexpr std::string_view kPath = "System/PlayCode";
  static constexpr std::string_view kTimelinePath =
      "anim/base/inCanvas/Canvas/Scroll View/Viewport/Content";
  static constexpr std::string_view kScrollViewPath = "anim/base/inCanvas/Canvas/Scroll View";
  static constexpr int32_t kRows = 256;
  static constexpr float STEP_LENGTH = 90.0f;
  static constexpr float STEP_TEXT_SIFT = 60.0f;
  // Speed of a scroll's first frame, in units per second.
  static constexpr float kScrollSpeed = 750.0f;
  static constexpr int32_t kMinCandidates = 2;
  // What the typing bubble shows while the other side writes.
  static constexpr const char* kTypingText = "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";
  static constexpr int32_t kMaxCandidates = Question::kSlots;

  void init() override;
  void destroy() override;
  void process() override;
  void setStatus();
  void setMode(int32_t param);
  void setContentHeight(float add);
  void setContentShow(int32_t param);
  void setContentPosY(float add);
  void updateContentPosY();

  Question* question() override { return &question_; }
  // A right answer goes on with the conversation; the third miss ends the game.
  void answered(Question::Outcome outcome) override;
  // While the reply panel is open the chat stands higher, so the question and the line
  // before it stay in sight above the panel; closing it puts the chat back where the scroll
  // left it.
  void replyPanelShown(bool shown) override;
  // How far the chat stands higher, in the timeline's units.
  static constexpr float kReplyLift = 6.0f * STEP_LENGTH;
  // Whether the newest message from the other side is still being typed.
  bool typing() const { return arrival_.typing(); }
  // The "..." bubble of the timeline, or null.
  kaiwa::GameObject* typingBubble() const { return typingBubble_.get(); }
  // The timeline's scroll view, or null when the template has none.
  kaiwa::ScrollView* scrollView() const;

  kaiwa::Handle<kaiwa::GameObject> objectPlayBase;
  float STEP_TOP_POS = -180.0f;
  float CONTENT_DEFAULT_HEIGHT = 370.0f;
  int32_t mode = 0;
  int32_t content_max = 0;
  float content_height = 0.0f;
  float content_pos_y = 0.0f;
  bool content_scroll = false;
  float content_scroll_speed = 0.0f;
  int32_t content_step = 0;
  std::array<bool, kRows> content_stop{};
  std::array<std::string, kRows> content_stop_str;
  std::array<kaiwa::Handle<kaiwa::GameObject>, kRows> contentObjectFace;
  std::array<kaiwa::Handle<kaiwa::GameObject>, kRows> contentObjectMes;

 private:
  kaiwa::GameObject* timeline() const;
  void buildEntry(int32_t c);
  void markQuestion(int32_t c);
  void openQuestion(int32_t q);
  void step();
  // The player dragged the timeline away from the newest row.
  bool scrolledBack() const;
  // Starts the scroll back to `content_pos_y` without a step.
  void scrollBack();
  // Lets the player drag within what the code's scroll has shown; no drag while it scrolls.
  void updateDragRange();

  // Starts the arrival of row `c` just shown, with its sound.
  void arrive(int32_t c);
  void playArrivalSound(ChatArrival::Event event);
  // Shows the misses left as the header's marks.
  void showMisses();

  // The stage's questions: reset by `init`, asked by `openQuestion`.
  Question question_;
  // The newest message's arrival, and the "..." bubble it shows while the other side types.
  ChatArrival arrival_;
  kaiwa::Handle<kaiwa::GameObject> typingBubble_;
};

}  // namespace kaiwa::game
