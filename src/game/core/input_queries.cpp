// The queries through which the dispatcher and the scenes consume input codes. The codes live
// in InputCode's slots; a query that finds its code clears it, so one press acts once.

#include "game/core/main_process_code.h"
#include "game/input/input_code.h"
#include "game/input/input_codes.h"

namespace kaiwa::game {

bool MainProcessCode::checkInput(int32_t code) {
  InputCode* input = inputCode.get();
  if (!input) return false;
  bool found = false;
  for (int32_t& slot : input->input_status) {
    if (slot != code) continue;
    slot = INPUT_NULL;
    found = true;
  }
  return found;
}

bool MainProcessCode::checkInputNotChangeNull(int32_t code) const {
  const InputCode* input = inputCode.get();
  return input && (input->input_status[0] == code || input->input_status[1] == code);
}

bool MainProcessCode::checkDownInput(int32_t code) {
  InputCode* input = inputCode.get();
  if (!input) return false;
  bool found = false;
  for (int32_t& slot : input->input_down_status) {
    if (slot != code) continue;
    slot = INPUT_NULL;
    found = true;
  }
  return found;
}

int32_t MainProcessCode::checkCellInput() const {
  const InputCode* input = inputCode.get();
  if (!input) return -1;
  int32_t cell = -1;
  for (int32_t slot : input->input_status) {
    if (slot >= INPUT_BUTTON_CELL_ && slot <= INPUT_BUTTON_CELL_ + INPUT_BUTTON_CELL_MAX)
      cell = slot - INPUT_BUTTON_CELL_;
  }
  return cell;
}

int32_t MainProcessCode::checkUIButtonInput() {
  int32_t code = ui_button_input_status;
  ui_button_input_status = -1;
  return code;
}

}  // namespace kaiwa::game
