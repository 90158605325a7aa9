#pragma once
// The share and notification bridges on the root objects "AndroidImageShare" and
// "SimpleAndroidNotificationsCode".
//
// The share bridge keeps the text and picture name it is given and, on "share", runs a step
// routine: it reads the picture from the streaming-assets folder, and a frame later writes it
// into the temporary-cache folder under the name `image` holds then, and hands text and copy to
// the share sheet. A picture name must be a plain file name (no folder separator, not "." or
// ".."), so a data file cannot reach outside the picture folder; a refused name or a missing
// picture shares the text alone, and a copy that cannot be written ends the share with one log
// line.
//
// The notification bridge turns the three reminder messages into scheduled notifications and
// "CancelAll" into a cancel; a reminder without text is not scheduled.

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace kaiwa::game {

// Empty when `name` may name a picture; otherwise why not.
std::string pictureNameProblem(std::string_view name);

class AndroidImageShare : public kaiwa::Component {
 public:
  bool receive(std::string_view message, const MessageArg& arg) override;

  std::string text;
  std::string image;

 private:
  kaiwa::Routine shareRoutine(std::string share_text, std::string source_name);
};

class SimpleAndroidNotificationsCode : public kaiwa::Component {
 public:
  static constexpr double kShortDelay = 86400.0;
  static constexpr double kMidiumDelay = 172800.0;
  static constexpr double kLongDelay = 432000.0;
  static constexpr std::string_view kIcon = "bell";

  bool receive(std::string_view message, const MessageArg& arg) override;
};

}  // namespace kaiwa::game
