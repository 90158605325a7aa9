#pragma once
// The longest text each member of the data file may hold, counted in characters (code points).
// The data file comes from a server, so one member could be as long as the whole body; the
// caps keep every text the game lays out to a size a row or a panel can show, with room to
// spare, and are checked when the file is loaded (the loader refuses the file, the checker
// reports the member) before any text reaches the layout.
//
// The figures start from the chat bubble: at its smallest size it shows about 60 wide or 130
// narrow characters, and a message is capped at several times that; a candidate fills one
// reply button, a title one stage button. The numbers that are texts (INDEX, SIDE, FACE) need
// a few digits; links are capped where browsers and servers commonly stop.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kaiwa::game {

struct TextCap {
  const char* what;  // "a message", for the sentence that refuses a longer text
  size_t characters;
};

inline constexpr TextCap kMessageCap{"a message", 1000};
inline constexpr TextCap kCandidatesCap{"a candidate list", 1000};
inline constexpr TextCap kCandidateCap{"a candidate", 200};
inline constexpr TextCap kNumberTextCap{"a number column", 32};
inline constexpr TextCap kTitleCap{"a title", 100};
inline constexpr TextCap kLinkCap{"a link", 2000};
inline constexpr TextCap kNotificationCap{"a notification text", 500};
inline constexpr TextCap kShareCap{"the share message", 1000};
inline constexpr TextCap kOtherTextCap{"a text", 1000};
// Optional texts are laid out too (hint panel, chat header, ending card): one that is too
// long is left out like one of the wrong kind.
inline constexpr TextCap kHintCap{"a hint", 1000};
inline constexpr TextCap kContactCap{"a contact name", 100};
inline constexpr TextCap kThanksCap{"a thanks line", 1000};

static_assert(kNumberTextCap.characters <= kMessageCap.characters &&
              kNumberTextCap.characters <= kCandidatesCap.characters);

// The cap of story column `column` (DataCode::COLUMN_INDEX .. COLUMN_SEL).
const TextCap& columnCap(int column);

// Why `text` is too long for `cap`, or nothing when it fits: "1048576 characters, more than
// the 1000 a message may hold". Linear in the text and stops counting past the cap.
std::optional<std::string> overCap(const TextCap& cap, std::string_view text);

// As overCap for a SEL text: the list as a whole, then every candidate between the ",".
std::optional<std::string> candidatesOverCap(std::string_view sel);

}  // namespace kaiwa::game
