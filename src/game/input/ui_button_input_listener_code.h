#pragma once
// Sits on a user-interface button and reports its clicks as a code: the click (the named
// message "UIButtonInputListener", or a direct call) writes "code is:<code>" to the log and
// leaves `code` in MainProcessCode's `ui_button_input_status`, where `checkUIButtonInput`
// takes it once.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace kaiwa::game {

class MainProcessCode;

class UIButtonInputListenerCode : public kaiwa::Component {
 public:
  void setFields(const FieldReader& f) override;
  void onStart() override;
  bool receive(std::string_view message, const MessageArg& arg) override;

  void UIButtonInputListener();

  int32_t code = 0;

 private:
  MainProcessCode* mainProcess();
  kaiwa::Handle<MainProcessCode> mainProcessCode_;
};

}  // namespace kaiwa::game
