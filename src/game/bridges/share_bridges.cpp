#include "game/bridges/share_bridges.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "engine/core/file_io.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/services/services.h"

namespace kaiwa::game {

namespace {

std::string textOf(const MessageArg& arg) {
  const std::string* s = std::get_if<std::string>(&arg);
  return s ? *s : std::string();
}

// Empty once every byte is written, else why not.
std::string writeWholeFile(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  // Never through a FIFO or a device left where the copy goes: that would block or spill.
  std::string why;
  std::FILE* f = kaiwa::openRegularFileForWriting(path, &why);
  if (!f) return why;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0) ok = false;
  return ok ? std::string() : "the write failed";
}

}  // namespace

std::string pictureNameProblem(std::string_view name) {
  if (name.empty()) return "no picture name";
  if (name == "." || name == "..") return "not a file name";
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\') return "a picture name holds no folder";
    if (u < 0x20 || u == 0x7F) return "a control character in the picture name";
  }
  return {};
}

bool AndroidImageShare::receive(std::string_view message, const MessageArg& arg) {
  if (message == "setText") {
    text = textOf(arg);
    return true;
  }
  if (message == "setImage") {
    image = textOf(arg);
    return true;
  }
  if (message != "share") return false;
  startRoutine(shareRoutine(text, image));
  return true;
}

kaiwa::Routine AndroidImageShare::shareRoutine(std::string share_text, std::string source_name) {
  kaiwa::World& w = world();
  const Services& services = w.services();
  std::optional<std::string> bytes;
  if (std::string why = pictureNameProblem(source_name); !why.empty()) {
    w.log().warn("share: picture '" + source_name + "' refused (" + why + ")");
  } else {
    bytes = kaiwa::readFile(services.streaming_assets_path + "/" + source_name);
    if (!bytes) w.log().write("share: no picture '" + source_name + "' in the streaming assets");
  }
  // The read finishes on a later frame, as a web fetch of a local file would.
  co_await kaiwa::nextFrame();

  std::string copy;
  if (bytes) {
    // The copy takes the name the bridge holds now, which a later "setImage" may have changed.
    const std::string target_name = image;
    if (std::string why = pictureNameProblem(target_name); !why.empty()) {
      w.log().warn("share: picture '" + target_name + "' refused (" + why + ")");
    } else {
      copy = services.temporary_cache_path + "/" + target_name;
      if (const std::string failure = writeWholeFile(copy, *bytes); !failure.empty()) {
        w.log().write("share: cannot write the picture to " + copy + " (" + failure +
                      "); nothing shared");
        co_return;
      }
    }
  }
  if (ShareSheet* sheet = services.share)
    sheet->share(share_text, copy);
  else
    w.log().write("share: no share sheet in this run; nothing shared");
}

bool SimpleAndroidNotificationsCode::receive(std::string_view message, const MessageArg& arg) {
  double delay = 0.0;
  if (message == "ScheduleNormal_short")
    delay = kShortDelay;
  else if (message == "ScheduleNormal_midium")
    delay = kMidiumDelay;
  else if (message == "ScheduleNormal_long")
    delay = kLongDelay;
  else if (message != "CancelAll")
    return false;

  Notifications* notifications = world().services().notifications;
  if (!notifications) {
    world().log().write("notifications: no notification service; '" + std::string(message) +
                        "' not done");
    return true;
  }
  if (message == "CancelAll") {
    notifications->cancelAll();
    return true;
  }
  const std::string body = textOf(arg);
  // An empty reminder would pop up as a blank notification days later.
  if (body.empty()) return true;
  notifications->schedule(delay, "", body, std::string(kIcon));
  return true;
}

}  // namespace kaiwa::game
