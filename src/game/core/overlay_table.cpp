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

constexpr float kPlayWaitRate = 0.2222f;
constexpr float kHintWaitRate = 0.333f;

using Table = std::array<M::OverlayRow, M::kOverlayCount>;

constexpr bool rowsInEnumOrder(const Table& rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (static_cast<size_t>(rows[i].id) != i) return false;
  return true;
}

// The served rows carry the priorities 1 to kServedOverlayCount, each once; exactly they have a
// flag name and checks.
constexpr bool prioritiesComplete(const Table& rows) {
  constexpr int kLast = static_cast<int>(M::kServedOverlayCount);
  std::array<int, M::kServedOverlayCount + 1> seen{};
  size_t served_rows = 0;
  for (const M::OverlayRow& row : rows) {
    const bool served = row.priority != 0;
    if (served == row.flag_name.empty() || served == (row.serve == nullptr)) return false;
    if (row.priority < 0 || row.priority > kLast) return false;
    if (served && seen[static_cast<size_t>(row.priority)]++ != 0) return false;
    if (served) ++served_rows;
  }
  return served_rows == M::kServedOverlayCount;
}

}  // namespace

const std::array<MainProcessCode::OverlayRow, MainProcessCode::kOverlayCount>&
MainProcessCode::overlayTable() {
  // In the class's scope, so the rows may name the private checks.
  // clang-format off
  static constexpr std::array<OverlayRow, kOverlayCount> kTable{{
    // id              template field            open flag             prio kind          popup at          start
    {O::Fade,         "prefabFadeBase",         "",                    0, K::Plain,     T::None,         S::Shown,  nullptr},
    {O::TrapCenter,   "prefabTrapCenterBase",   "",                    0, K::Plain,     T::None,         S::Hidden, nullptr},
    {O::Network,      "prefabNetworkBase",      "network_flag",       15, K::Plain,     T::None,         S::Hidden, &M::serveNetwork},
    {O::Config,       "prefabConfigBase",       "config_flag",         1, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveConfig},
    {O::ReviewCheck,  "prefabReviewCheckBase",  "review_check_flag",   2, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveReviewCheck},
    {O::PlayWait,     "prefabPlayWaitBase",     "play_wait_flag",      4, K::TimedWait, T::OpenAndClose, S::Hidden, &M::servePlayWait,
                      "textPlayWait", kPlayWaitRate, true},
    {O::HintCheck,    "prefabHintCheckBase",    "hint_check_flag",     3, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveHintCheck},
    {O::HintWait0,    "prefabHintWait0Base",    "hint_wait0_flag",     5, K::TimedWait, T::OpenAndClose, S::Hidden, &M::serveHintWait0,
                      "textHintWait0", kHintWaitRate, false},
    {O::HintWait1,    "prefabHintWait1Base",    "hint_wait1_flag",     6, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveHintWait1},
    {O::HintWait2,    "prefabHintWait2Base",    "hint_wait2_flag",     7, K::TimedWait, T::OpenAndClose, S::Hidden, &M::serveHintWait2,
                      "textHintWait2", kHintWaitRate, false},
    {O::HintWait3,    "prefabHintWait3Base",    "hint_wait3_flag",     8, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveHintWait3},
    {O::Hint,         "prefabHintBase",         "hint_flag",           9, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveHint},
    {O::AnswerSelect, "prefabAnswerSelectBase", "answer_select_flag", 10, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveAnswerSelect},
    {O::AnswerCheck,  "prefabAnswerCheckBase",  "answer_check_flag",  11, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveAnswerCheck},
    {O::Success,      "prefabSuccessBase",      "success_flag",       12, K::Result,    T::CloseOnly,    S::Hidden, &M::serveSuccess},
    {O::Miss,         "prefabMissBase",         "miss_flag",          13, K::Result,    T::CloseOnly,    S::Hidden, &M::serveMiss},
    {O::Next,         "prefabNextBase",         "next_flag",          14, K::Plain,     T::OpenAndClose, S::Hidden, &M::serveNext},
  }};
  // clang-format on
  static_assert(rowsInEnumOrder(kTable), "overlay rows must follow the Overlay enum");
  static_assert(prioritiesComplete(kTable), "every served overlay needs a priority of its own");
  return kTable;
}

const MainProcessCode::OverlayRow& MainProcessCode::overlayRow(Overlay id) {
  return overlayTable()[static_cast<size_t>(id)];
}

const std::array<const MainProcessCode::OverlayRow*, MainProcessCode::kServedOverlayCount>&
MainProcessCode::overlaysByPriority() {
  static const std::array<const OverlayRow*, kServedOverlayCount> kByPriority = [] {
    std::array<const OverlayRow*, kServedOverlayCount> out{};
    for (const OverlayRow& row : overlayTable())
      if (row.priority > 0) out[static_cast<size_t>(row.priority - 1)] = &row;
    return out;
  }();
  return kByPriority;
}

}  // namespace kaiwa::game
