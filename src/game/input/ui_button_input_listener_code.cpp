/*
 * Forwards a button's code to the MainProcessCode in the world. setFields loads the code, receive
 * turns the named message into a click, and mainProcess finds and caches the target.
 */
#include "game/input/ui_button_input_listener_code.h"

#include <string>

#include "engine/core/field_reader.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/core/main_process_code.h"

namespace kaiwa::game {

void UIButtonInputListenerCode::setFields(const FieldReader& f) {
  f.read("code", code);
}

void UIButtonInputListenerCode::onStart() {
  mainProcess();
}

MainProcessCode* UIButtonInputListenerCode::mainProcess() {
  // A click may arrive before this component's start hook, so the look-up is also lazy.
  if (!mainProcessCode_) {
    // A failed look-up is not remembered, so the next click tries again.
    if (auto* m = world().findComponent<MainProcessCode>(MainProcessCode::kPath))
      mainProcessCode_ = m->handle<MainProcessCode>();
  }
  return mainProcessCode_.get();
}

bool UIButtonInputListenerCode::receive(std::string_view message, const MessageArg&) {
  if (message != "UIButtonInputListener") return false;
  UIButtonInputListener();
  return true;
}

void UIButtonInputListenerCode::UIButtonInputListener() {
  world().log().write("code is:" + std::to_string(code));
  // A later click overwrites a code not yet taken.
  if (MainProcessCode* m = mainProcess()) m->ui_button_input_status = code;
}

}  // namespace kaiwa::game
