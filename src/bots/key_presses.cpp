#include "bots/key_presses.h"

#include <span>
#include <string_view>

#include "bots/screen.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace kaiwa::bots {

namespace {

using Names = std::span<const std::string_view>;

// Most specific first: a panel's own OK or close before the scene's buttons. A button under
// an open panel is never reached (the panel covers it), so the lists only decide between
// buttons that are pressable at the same time.
constexpr std::string_view kConfirm[] = {
    "INPUT_BUTTON_OK",    "INPUT_BUTTON_AD_CLOSE", "INPUT_BUTTON_NETWORK_CLOSE",
    "INPUT_BUTTON_START", "INPUT_BUTTON_NEXT",     "INPUT_BUTTON_ANSWER",
    "INPUT_BUTTON_CLOSE"};
constexpr std::string_view kBack[] = {"INPUT_BUTTON_CLOSE", "INPUT_BUTTON_AD_CLOSE",
                                      "INPUT_BUTTON_NETWORK_CLOSE", "INPUT_BUTTON_BACK",
                                      "INPUT_BUTTON_CONFIG"};
constexpr std::string_view kReplies[][1] = {{"INPUT_BUTTON_CELL_0"},
                                            {"INPUT_BUTTON_CELL_1"},
                                            {"INPUT_BUTTON_CELL_2"},
                                            {"INPUT_BUTTON_CELL_3"}};

Names buttonsFor(KeyCommand command) {
  switch (command) {
    case KeyCommand::Confirm:
      return kConfirm;
    case KeyCommand::Back:
      return kBack;
    case KeyCommand::Reply1:
      return kReplies[0];
    case KeyCommand::Reply2:
      return kReplies[1];
    case KeyCommand::Reply3:
      return kReplies[2];
    case KeyCommand::Reply4:
      return kReplies[3];
  }
  return {};
}

}  // namespace

std::optional<Vec2> keySpot(kaiwa::World& world, KeyCommand command) {
  Screen screen(world);
  for (std::string_view name : buttonsFor(command)) {
    for (const auto& root : world.roots()) {
      std::optional<Spot> spot = screen.button(root.get(), name);
      if (spot && screen.pressable(*spot)) return spot->screen;
    }
  }
  return std::nullopt;
}

bool pressKey(kaiwa::World& world, KeyCommand command) {
  // A finger already down owns the pointer; a key must not end its touch.
  if (world.pointer().pressed()) return false;
  std::optional<Vec2> spot = keySpot(world, command);
  if (!spot) return false;
  Screen(world).tap(*spot);
  return true;
}

}  // namespace kaiwa::bots
