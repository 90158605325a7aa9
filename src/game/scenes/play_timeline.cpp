// The play scene's timeline: building the entries from the story rows, revealing them, growing
// the content and scrolling it, and the range within which the player may drag it back.

#include <algorithm>
#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/scroll_view.h"
#include "engine/log/log.h"
#include "engine/render/drawables.h"
#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"
#include "game/data/candidates.h"
#include "game/data/data_tables.h"
#include "game/scenes/play_code.h"

namespace kaiwa::game {

namespace {

// The component on `root` or, for a template that wraps it in artwork, on its first
// descendant that has one.
template <class T>
T* firstInTree(kaiwa::GameObject* root) {
  if (!root) return nullptr;
  // The object itself wins over its descendants; after that the search goes depth first, in child
  // order.
  if (T* c = root->getComponent<T>()) return c;
  for (const auto& child : root->children())
    if (T* c = firstInTree<T>(child.get())) return c;
  return nullptr;
}

void setLocalY(kaiwa::GameObject* o, float y) {
  if (o) o->setLocalPosition({o->localPosition().x, y});
}

}  // namespace

kaiwa::GameObject* PlayCode::timeline() const {
  return childAt(objectPlayBase.get(), kTimelinePath);
}

kaiwa::ScrollView* PlayCode::scrollView() const {
  kaiwa::GameObject* root = objectPlayBase.get();
  kaiwa::GameObject* view = root ? root->find(kScrollViewPath) : nullptr;
  return view ? view->getComponent<kaiwa::ScrollView>() : nullptr;
}

// Builds the whole timeline hidden and then shows row 0. `content_max` must be known before the
// entries are made, and the typing bubble must exist before it is given to `arrival_`, which also
// hides it.
void PlayCode::setStatus() {
  MainProcessCode* m = main();
  if (!m) return;
  const DataCode& data = m->data();
  const int32_t stage = m->selected_stage;
  // The header names whom the player talks to, when the data file says.
  if (stage >= 0 && stage < DataCode::STAGE_MAX)
    if (const auto& contact = data.DATA_CONTACTS[static_cast<size_t>(stage)])
      setChildText(objectPlayBase.get(), "anim/base/title", *contact);
  content_max = 0;
  for (int32_t row = 0; row < kRows; ++row) {
    DataCode::StoryText mes = data.getDataStory_MES(stage, row);
    // A row counts as used unless its text is present and empty. The result is a total, not an
    // index, and entries are built for rows 0 to `content_max` - 1, so the rows in use have to be
    // contiguous from 0.
    if (!mes || !mes->empty()) ++content_max;
  }
  for (int32_t c = 0; c < content_max; ++c) {
    buildEntry(c);
    markQuestion(c);
  }
  // The bubble the other side "types" in before each of their messages.
  if (!typingBubble_) {
    // Uses the left message template, so the dots look like one of the other side's messages.
    if (kaiwa::GameObject* o = world().instantiate(m->prefabLeftUIText, timeline())) {
      if (auto* label = firstInTree<kaiwa::TextLabel>(o)) label->text = kTypingText;
      typingBubble_ = o->handle();
    }
  }
  arrival_.setTypingBubble(typingBubble_.get());
  content_step = 0;
  setContentHeight(0.0f);
  // The first row appears at once, without an arrival. The zero-length scroll started next ends on
  // the first update and sets the drag range.
  setContentShow(content_step);
  setContentPosY(0.0f);
}

// Fills one slot with a face and a message. A slot whose handle is still set keeps its object and
// just gets new content, so calling this again adds no duplicates. Both objects start inactive;
// `setContentShow` reveals them.
void PlayCode::buildEntry(int32_t c) {
  MainProcessCode* m = main();
  const DataCode& data = m->data();
  const int32_t stage = m->selected_stage;
  const size_t slot = static_cast<size_t>(c);
  const bool right = data.getDataStory_SIDE(stage, c) != 0;
  kaiwa::GameObject* parent = timeline();
  if (!contentObjectFace[slot]) {
    if (kaiwa::GameObject* o =
            world().instantiate(right ? m->prefabRightUIRawImage : m->prefabLeftUIRawImage, parent))
      contentObjectFace[slot] = o->handle();
  }
  if (!contentObjectMes[slot]) {
    if (kaiwa::GameObject* o =
            world().instantiate(right ? m->prefabRightUIText : m->prefabLeftUIText, parent))
      contentObjectMes[slot] = o->handle();
  }
  kaiwa::GameObject* face = contentObjectFace[slot].get();
  kaiwa::GameObject* mes = contentObjectMes[slot].get();
  setActive(face, false);
  setActive(mes, false);
  if (auto* image = firstInTree<kaiwa::RawImage>(face))
    image->texture = m->faceTexture(data.getDataStory_FACE(stage, c));
  if (auto* label = firstInTree<kaiwa::TextLabel>(mes))
    label->text = std::string(data.getDataStory_MES(stage, c).value_or(""));
  const float row_y = static_cast<float>(c) * STEP_LENGTH;
  // Rows run downwards in steps of 90: row 2 has its face at -180 - 180 = -360 and its message at
  // -180 - 60 - 180 = -420.
  setLocalY(face, STEP_TOP_POS - row_y);
  setLocalY(mes, STEP_TOP_POS - STEP_TEXT_SIFT - row_y);
}

// Sets both the stop flag and the candidate string for the row, so nothing from an earlier stage
// survives in the slot.
void PlayCode::markQuestion(int32_t c) {
  MainProcessCode* m = main();
  const size_t slot = static_cast<size_t>(c);
  const std::string sel(m->data().getDataStory_SELECTS(m->selected_stage, c).value_or(""));
  content_stop[slot] = !sel.empty();
  content_stop_str[slot] = sel;
  if (sel.empty()) return;
  const size_t count = splitCandidates(sel).size();
  const std::string where =
      "play: stage " + std::to_string(m->selected_stage + 1) + " row " + std::to_string(c);
  if (count < static_cast<size_t>(kMinCandidates)) {
    // Clearing the flag is what makes the row ordinary, since `process` goes by the flag and not
    // by the string.
    content_stop[slot] = false;
    world().log().write(where + " has " + std::to_string(count) +
                        " candidate; played as an ordinary row");
  } else if (count > static_cast<size_t>(kMaxCandidates)) {
    // The flag and the full string stay as they are; `openQuestion` does the cutting when the row
    // is asked.
    world().log().write(where + " has " + std::to_string(count) +
                        " candidates; the first four are asked");
  }
}

// Mode 0 offers the next button, any other value the answer and hint buttons. `process` branches
// on the same field, so the buttons and the accepted input change together.
void PlayCode::setMode(int32_t param) {
  mode = param;
  kaiwa::GameObject* screen = objectPlayBase.get();
  setChildActive(screen, "anim/base/INPUT_BUTTON_NEXT", mode == 0);
  setChildActive(screen, "anim/base/INPUT_BUTTON_ANSWER", mode != 0);
  setChildActive(screen, "anim/base/INPUT_BUTTON_HINT", mode != 0);
}

void PlayCode::setContentHeight(float add) {
  content_height += add;
  if (kaiwa::ScrollView* view = scrollView()) view->content_height = content_height;
}

// Sets every entry from `param` rather than just the newest, so the result does not depend on what
// was visible before.
void PlayCode::setContentShow(int32_t param) {
  for (int32_t i = 0; i < content_max; ++i) {
    const size_t slot = static_cast<size_t>(i);
    setActive(contentObjectFace[slot].get(), i <= param);
    setActive(contentObjectMes[slot].get(), i <= param);
  }
}

// Moves the target, not the content; `updateContentPosY` covers the distance over the following
// ticks. The speed factor starts again at 1 for each scroll.
void PlayCode::setContentPosY(float add) {
  content_pos_y += add;
  content_scroll = true;
  content_scroll_speed = 1.0f;
  updateDragRange();
}

void PlayCode::updateContentPosY() {
  kaiwa::GameObject* content = timeline();
  if (!content) {
    content_scroll = false;
    return;
  }
  const kaiwa::Vec2 p = content->localPosition();
  // Reached or passed: the content lands exactly on the target and the scroll ends. This also
  // brings content that stands higher, as with the reply panel's lift, straight down to the
  // target.
  if (content_pos_y <= p.y) {
    content->setLocalPosition({p.x, content_pos_y});
    content_scroll = false;
    updateDragRange();
    return;
  }
  const float dt = world().clock().delta_time;
  // The factor grows with time. At 0.02 s a frame the first move is 0.02 * 750 = 15 units, the
  // next 15.3; a 90-unit row takes six moves, the last one capped at the target, and a seventh
  // call ends the scroll.
  const float y = p.y + dt * kScrollSpeed * content_scroll_speed;
  content->setLocalPosition({p.x, std::min(y, content_pos_y)});
  content_scroll_speed += dt * content_scroll_speed;
}

void PlayCode::replyPanelShown(bool lifted) {
  kaiwa::GameObject* content = timeline();
  // During a scroll the position belongs to `updateContentPosY`, so the lift is skipped.
  if (!content || content_scroll) return;
  const kaiwa::Vec2 p = content->localPosition();
  // Measured from `content_pos_y`, not from the present position, so repeated calls do not add up:
  // a target of 270 gives 810 when lifted and 270 again when closed. A drag made by the player is
  // dropped on the way.
  content->setLocalPosition({p.x, content_pos_y + (lifted ? kReplyLift : 0.0f)});
}

bool PlayCode::scrolledBack() const {
  const kaiwa::GameObject* content = timeline();
  // Strictly below the target: content at rest or lifted for the reply panel does not count as
  // dragged back.
  return content && content->localPosition().y < content_pos_y;
}

// The target stays as it is, so the press that triggers this reveals no new row.
void PlayCode::scrollBack() {
  content_scroll = true;
  content_scroll_speed = 1.0f;
  updateDragRange();
}

// Called whenever a scroll starts or ends, because both the target and the permission to drag
// change at those moments.
void PlayCode::updateDragRange() {
  kaiwa::ScrollView* view = scrollView();
  if (!view) return;
  view->draggable = !content_scroll;
  // The view counts positions from where the content sat in the template; the code's scroll
  // works in the content's local y.
  const kaiwa::GameObject* content = timeline();
  // The local y at which the view's own position would be 0; subtracting it turns a local y into
  // the view's measure.
  const float rest = content ? content->localPosition().y - view->scrollPosition() : 0.0f;
  // Back to where the first row's face reaches the top of the window, never past the newest.
  const float first_row_at_top = view->viewportTop() - STEP_TOP_POS - STEP_LENGTH;
  const float newest = content_pos_y;
  // The inner `max` keeps the clamp's upper bound from falling below 0, which `std::clamp`
  // requires. If `viewportTop` were 0, the first row would reach the top at 0 + 180 - 90 = 90: a
  // target of 270 then allows local y from 90 to 270, while a target of 0 leaves no room to drag.
  view->setDragRange(std::clamp(first_row_at_top, 0.0f, std::max(newest, 0.0f)) - rest,
                     newest - rest);
}

}  // namespace kaiwa::game
