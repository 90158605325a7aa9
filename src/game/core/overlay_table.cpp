// The overlay table: one row per panel, in the order the creation hook clones them. Adding a
// panel is a row here, its entry in the `Overlay` enum, its checks and its show and hide
// wrappers; everything else (cloning, hiding at start, open and close, the dispatcher's loop,
// the state trace) reads the row.

#include "game/core/main_process_code.h"

namespace kaiwa::game {

namespace {

using M = MainProcessCode;
using O = M::Overlay;
using K = M::OverlayKind;
using T = M::OverlayTrap;
using S = M::OverlayStart;

// PlayWait has a rate of its own; HintWait0 and HintWait2 share the next one, so changing that
// alters both hint waits.
constexpr float kPlayWaitRate = 0.2222f;
constexpr float kHintWaitRate = 0.333f;

// What each template must hold, below its root.
constexpr std::string_view kFadeParts[] = {"anim"};
constexpr std::string_view kTrapCenterParts[] = {"anim/base/INPUT_BUTTON_AD_CLOSE"};
constexpr std::string_view kNetworkParts[] = {"anim/base/INPUT_BUTTON_NETWORK_CLOSE"};
constexpr std::string_view kConfigParts[] = {
    "anim/base/INPUT_BUTTON_SOUND_ON", "anim/base/INPUT_BUTTON_SOUND_OFF",
    "anim/base/INPUT_BUTTON_REVIEW",   "anim/base/INPUT_BUTTON_SHARE",
    "anim/base/INPUT_BUTTON_STAGE",    "anim/base/INPUT_BUTTON_CLOSE"};
// Shared by ReviewCheck and HintCheck, so a path added here is demanded of both templates.
constexpr std::string_view kCheckParts[] = {"anim/base/INPUT_BUTTON_OK",
                                            "anim/base/INPUT_BUTTON_CLOSE"};
// The three children openOverlay reaches in a TimedWait panel: it sets the text, hides OK and
// resets the bar's fill. All three TimedWait rows share this list, so their templates must keep
// the same layout.
constexpr std::string_view kTimedWaitParts[] = {"anim/base/text", "anim/base/INPUT_BUTTON_OK",
                                                "anim/base/Canvas/Image"};
// Shared by two Plain rows, HintWait1 and HintWait3, and by both Result rows, where openOverlay
// hides this button until the second step.
constexpr std::string_view kOkParts[] = {"anim/base/INPUT_BUTTON_OK"};
constexpr std::string_view kCloseParts[] = {"anim/base/INPUT_BUTTON_CLOSE"};
// One text and one button for each of the four answer slots, numbered 0 to 3 like the cells
// Question::choose accepts, so a change to Question::kSlots must be carried through here.
constexpr std::string_view kAnswerSelectParts[] = {"anim/base/cells",
                                                   "anim/base/cells/text0",
                                                   "anim/base/cells/text1",
                                                   "anim/base/cells/text2",
                                                   "anim/base/cells/text3",
                                                   "anim/base/cells/INPUT_BUTTON_CELL_0",
                                                   "anim/base/cells/INPUT_BUTTON_CELL_1",
                                                   "anim/base/cells/INPUT_BUTTON_CELL_2",
                                                   "anim/base/cells/INPUT_BUTTON_CELL_3",
                                                   "anim/base/INPUT_BUTTON_CLOSE"};
constexpr std::string_view kAnswerCheckParts[] = {
    "anim/base/answer_text", "anim/base/INPUT_BUTTON_OK", "anim/base/INPUT_BUTTON_BACK"};
// There are as many marks as Question::kMissesToGameOver, so the two numbers have to change
// together.
constexpr std::string_view kNextParts[] = {"anim/base/text_success",
                                           "anim/base/text_miss",
                                           "anim/base/text_miss_gameover",
                                           "anim/base/miss_set",
                                           "anim/base/miss_set/mark0/miss_face_on",
                                           "anim/base/miss_set/mark1/miss_face_on",
                                           "anim/base/miss_set/mark2/miss_face_on",
                                           "anim/base/INPUT_BUTTON_CLOSE"};

using Table = std::array<M::OverlayRow, M::kOverlayCount>;

// overlayRow uses the enum value as an index and never searches, so a misplaced row would hand one
// panel's settings to another. With Network (2) and Config (3) swapped, i = 2 meets id 3 and the
// check fails at compile time.
constexpr bool rowsInEnumOrder(const Table& rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (static_cast<size_t>(rows[i].id) != i) return false;
  return true;
}

// The served rows carry the priorities 1 to kServedOverlayCount, each once; exactly they have a
// flag name. (Whether they have checks cannot be asked here: GCC does not compare member
// function pointers in constant expressions under the sanitizers.)
constexpr bool prioritiesComplete(const Table& rows) {
  constexpr int kLast = static_cast<int>(M::kServedOverlayCount);
  // One element more than there are priorities, so a priority is its own index; element 0 stays
  // unused because unserved rows are not counted.
  std::array<int, M::kServedOverlayCount + 1> seen{};
  size_t served_rows = 0;
  for (const M::OverlayRow& row : rows) {
    const bool served = row.priority != 0;
    // Equal truth values are the two bad cases: a served row without a flag name (true, true) and
    // an unserved row with one (false, false).
    if (served == row.flag_name.empty()) return false;
    // Must come before the next line, which uses the priority as an index into seen.
    if (row.priority < 0 || row.priority > kLast) return false;
    // The old count is what gets compared: the first row with priority 4 sees 0 and passes, a
    // second one sees 1 and fails.
    if (served && seen[static_cast<size_t>(row.priority)]++ != 0) return false;
    if (served) ++served_rows;
  }
  // No gap needs looking for: the priorities are distinct and within 1 to kLast, so reaching kLast
  // of them means each value is taken.
  return served_rows == M::kServedOverlayCount;
}

}  // namespace

// The table is a compile-time constant with static storage, so references and pointers to its rows
// stay valid for the whole run. Row order and priority are independent: Network is the third row
// but has the last priority, 15. CloseOnly on Success and Miss means openOverlay leaves the trap
// alone while closeOverlay still hides it. Only the TimedWait rows fill the last three columns.
const std::array<MainProcessCode::OverlayRow, MainProcessCode::kOverlayCount>&
MainProcessCode::overlayTable() {
  // In the class's scope, so the rows may name the private checks.
  // clang-format off
  static constexpr std::array<OverlayRow, kOverlayCount> kTable{{
    // id             template field            open flag            prio kind          popup calls      start      checks                  children
    {O::Fade,         "prefabFadeBase",         "",                    0, K::Plain,     T::None,         S::Shown,  nullptr,                kFadeParts},
    {O::TrapCenter,   "prefabTrapCenterBase",   "",                    0, K::Plain,     T::None,         S::Hidden, nullptr,                kTrapCenterParts},
    {O::Network,      "prefabNetworkBase",      "network_flag",       15, K::Plain,     T::None,         S::Hidden, &M::serveNetwork,       kNetworkParts},
    {O::Config,       "prefabConfigBase",       "config_flag",         1, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveConfig,        kConfigParts},
    {O::ReviewCheck,  "prefabReviewCheckBase",  "review_check_flag",   2, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveReviewCheck,   kCheckParts},
    {O::PlayWait,     "prefabPlayWaitBase",     "play_wait_flag",      4, K::TimedWait, T::OpenAndClose, S::Hidden, &M::servePlayWait,      kTimedWaitParts,
                      "textPlayWait", kPlayWaitRate, true},
    {O::HintCheck,    "prefabHintCheckBase",    "hint_check_flag",     3, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveHintCheck,     kCheckParts},
    {O::HintWait0,    "prefabHintWait0Base",    "hint_wait0_flag",     5, K::TimedWait, T::OpenAndClose, S::Hidden, &M::serveHintWait0,     kTimedWaitParts,
                      "textHintWait0", kHintWaitRate, false},
    {O::HintWait1,    "prefabHintWait1Base",    "hint_wait1_flag",     6, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveHintWait1,     kOkParts},
    {O::HintWait2,    "prefabHintWait2Base",    "hint_wait2_flag",     7, K::TimedWait, T::OpenAndClose, S::Hidden, &M::serveHintWait2,     kTimedWaitParts,
                      "textHintWait2", kHintWaitRate, false},
    {O::HintWait3,    "prefabHintWait3Base",    "hint_wait3_flag",     8, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveHintWait3,     kOkParts},
    {O::Hint,         "prefabHintBase",         "hint_flag",           9, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveHint,          kCloseParts},
    {O::AnswerSelect, "prefabAnswerSelectBase", "answer_select_flag", 10, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveAnswerSelect,  kAnswerSelectParts},
    {O::AnswerCheck,  "prefabAnswerCheckBase",  "answer_check_flag",  11, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveAnswerCheck,   kAnswerCheckParts},
    {O::Success,      "prefabSuccessBase",      "success_flag",       12, K::Result,    T::CloseOnly,    S::Hidden, &M::serveSuccess,       kOkParts},
    {O::Miss,         "prefabMissBase",         "miss_flag",          13, K::Result,    T::CloseOnly,    S::Hidden, &M::serveMiss,          kOkParts},
    {O::Next,         "prefabNextBase",         "next_flag",          14, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveNext,          kNextParts},
  }};
  // clang-format on
  static_assert(rowsInEnumOrder(kTable), "overlay rows must follow the Overlay enum");
  // overlaysByPriority relies on this: a gap would leave a null pointer in its list, which loops
  // such as the one in answerOutOfMemory dereference, and a duplicate would overwrite another
  // panel.
  static_assert(prioritiesComplete(kTable), "every served overlay needs a priority of its own");
  return kTable;
}

// The id must be a real panel of the enum, since the array access does not check its range.
const MainProcessCode::OverlayRow& MainProcessCode::overlayRow(Overlay id) {
  return overlayTable()[static_cast<size_t>(id)];
}

// The served rows sorted for loops that go by priority: Config (1) lands at index 0, Network (15)
// at index 14. Fade and TrapCenter have priority 0 and are left out, so code that closes panels
// through this list must deal with them itself, as answerOutOfMemory does for the trap center. The
// list is built on the first call and reused afterwards.
const std::array<const MainProcessCode::OverlayRow*, MainProcessCode::kServedOverlayCount>&
MainProcessCode::overlaysByPriority() {
  static const std::array<const OverlayRow*, kServedOverlayCount> kByPriority = [] {
    std::array<const OverlayRow*, kServedOverlayCount> out{};
    // The row must be taken by reference: the stored address has to point into the static table,
    // not at a loop copy that is gone after each pass.
    for (const OverlayRow& row : overlayTable())
      if (row.priority > 0) out[static_cast<size_t>(row.priority - 1)] = &row;
    return out;
  }();
  return kByPriority;
}

}  // namespace kaiwa::game
