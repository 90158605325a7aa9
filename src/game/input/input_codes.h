#pragma once
// The input codes: pointer states and button codes share one 32-bit range, told apart by their
// thousands. A button is a collider whose object name is the code's name, so the table below
// is also the list of button names the input tracking recognises.

#include <array>
#include <cstdint>
#include <string_view>

namespace kaiwa::game {

inline constexpr int32_t INPUT_NULL = 0;
inline constexpr int32_t INPUT_DOWN = 1000;
inline constexpr int32_t INPUT_DOWNING = 2000;
inline constexpr int32_t INPUT_UP = 3000;

inline constexpr int32_t INPUT_BUTTON_REVIEW = 10000000;
inline constexpr int32_t INPUT_BUTTON_SOUND_ON = 10000010;
inline constexpr int32_t INPUT_BUTTON_SOUND_OFF = 10000020;
inline constexpr int32_t INPUT_BUTTON_START = 10000030;
inline constexpr int32_t INPUT_BUTTON_OK = 10000050;
inline constexpr int32_t INPUT_BUTTON_INTRO = 10000060;
inline constexpr int32_t INPUT_BUTTON_RETRY = 10000070;
inline constexpr int32_t INPUT_BUTTON_CLOSE = 10000080;
inline constexpr int32_t INPUT_BUTTON_LEFT = 10000090;
inline constexpr int32_t INPUT_BUTTON_RIGHT = 10000100;
inline constexpr int32_t INPUT_BUTTON_YES = 10000140;
inline constexpr int32_t INPUT_BUTTON_NO = 10000150;
inline constexpr int32_t INPUT_BUTTON_CONFIG = 10000160;
inline constexpr int32_t INPUT_BUTTON_HINT = 10000170;
inline constexpr int32_t INPUT_BUTTON_AD_CLOSE = 10000180;
inline constexpr int32_t INPUT_BUTTON_REVIEW_CLOSE = 10000190;
inline constexpr int32_t INPUT_BUTTON_SHARE = 10000240;
inline constexpr int32_t INPUT_BUTTON_OSUSUME0 = 10000280;
inline constexpr int32_t INPUT_BUTTON_OSUSUME1 = 10000281;
inline constexpr int32_t INPUT_BUTTON_OSUSUME2 = 10000282;
inline constexpr int32_t INPUT_BUTTON_OSUSUME3 = 10000283;
inline constexpr int32_t INPUT_BUTTON_OSUSUME4 = 10000284;
inline constexpr int32_t INPUT_BUTTON_PP = 10000300;
inline constexpr int32_t INPUT_BUTTON_NETWORK_CLOSE = 10000310;
inline constexpr int32_t INPUT_BUTTON_BACK = 10000320;
inline constexpr int32_t INPUT_BUTTON_NEXT = 10000330;
inline constexpr int32_t INPUT_BUTTON_ANSWER = 10000340;
inline constexpr int32_t INPUT_BUTTON_STAGE = 10000350;

// Press-start codes, written to input_down_status only.
inline constexpr int32_t INPUT_BUTTON_TOP = 30000000;
inline constexpr int32_t INPUT_BUTTON_UNDER = 30000010;

// Cells: "INPUT_BUTTON_CELL_" followed by n gives INPUT_BUTTON_CELL_ + n, n from 0 to the max.
inline constexpr int32_t INPUT_BUTTON_CELL_ = 40000000;
inline constexpr int32_t INPUT_BUTTON_CELL_MAX = 64;
inline constexpr std::string_view kCellNamePrefix = "INPUT_BUTTON_CELL_";

struct ButtonCode {
  std::string_view name;
  int32_t code;
};

// The button codes in table order. REVIEW_CLOSE is declared but no object name maps to it, so
// it is not listed here.
inline constexpr std::array<ButtonCode, 27> kButtonCodes{{
    {"INPUT_BUTTON_REVIEW", INPUT_BUTTON_REVIEW},
    {"INPUT_BUTTON_SOUND_ON", INPUT_BUTTON_SOUND_ON},
    {"INPUT_BUTTON_SOUND_OFF", INPUT_BUTTON_SOUND_OFF},
    {"INPUT_BUTTON_START", INPUT_BUTTON_START},
    {"INPUT_BUTTON_OK", INPUT_BUTTON_OK},
    {"INPUT_BUTTON_INTRO", INPUT_BUTTON_INTRO},
    {"INPUT_BUTTON_RETRY", INPUT_BUTTON_RETRY},
    {"INPUT_BUTTON_CLOSE", INPUT_BUTTON_CLOSE},
    {"INPUT_BUTTON_LEFT", INPUT_BUTTON_LEFT},
    {"INPUT_BUTTON_RIGHT", INPUT_BUTTON_RIGHT},
    {"INPUT_BUTTON_YES", INPUT_BUTTON_YES},
    {"INPUT_BUTTON_NO", INPUT_BUTTON_NO},
    {"INPUT_BUTTON_CONFIG", INPUT_BUTTON_CONFIG},
    {"INPUT_BUTTON_HINT", INPUT_BUTTON_HINT},
    {"INPUT_BUTTON_AD_CLOSE", INPUT_BUTTON_AD_CLOSE},
    {"INPUT_BUTTON_SHARE", INPUT_BUTTON_SHARE},
    {"INPUT_BUTTON_OSUSUME0", INPUT_BUTTON_OSUSUME0},
    {"INPUT_BUTTON_OSUSUME1", INPUT_BUTTON_OSUSUME1},
    {"INPUT_BUTTON_OSUSUME2", INPUT_BUTTON_OSUSUME2},
    {"INPUT_BUTTON_OSUSUME3", INPUT_BUTTON_OSUSUME3},
    {"INPUT_BUTTON_OSUSUME4", INPUT_BUTTON_OSUSUME4},
    {"INPUT_BUTTON_PP", INPUT_BUTTON_PP},
    {"INPUT_BUTTON_NETWORK_CLOSE", INPUT_BUTTON_NETWORK_CLOSE},
    {"INPUT_BUTTON_BACK", INPUT_BUTTON_BACK},
    {"INPUT_BUTTON_NEXT", INPUT_BUTTON_NEXT},
    {"INPUT_BUTTON_ANSWER", INPUT_BUTTON_ANSWER},
    {"INPUT_BUTTON_STAGE", INPUT_BUTTON_STAGE},
}};

}  // namespace kaiwa::game
