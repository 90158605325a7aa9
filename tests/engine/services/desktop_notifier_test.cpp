// libnotify is loaded only to deliver reminders: a library that is missing or is not libnotify
// gives a clear reason and no notifier; the installed one resolves every function it needs.

#include "engine/services/desktop_notifier.h"

#include <gtest/gtest.h>

namespace kaiwa {
namespace {

TEST(DesktopNotifier, AMissingOrForeignLibraryGivesNoNotifierAndSaysWhy) {
  struct Case {
    const char* library;
    const char* reason;
  };
  for (const Case& c :
       {Case{"libkaiwa-no-such-notify.so.4",
             "no libnotify (libkaiwa-no-such-notify.so.4: cannot open shared object file"},
        Case{"libc.so.6", "no libnotify (libc.so.6 has no notify_init)"}}) {
    std::string error;
    EXPECT_EQ(DesktopNotifier::start("Kaiwa", error, c.library), nullptr) << c.library;
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
  }
}

// Starting touches no notification daemon (only showing does), so this runs anywhere libnotify
// is installed.
TEST(DesktopNotifier, TheInstalledLibnotifyHasEveryFunctionAndStarts) {
  std::string error;
  std::unique_ptr<DesktopNotifier> notifier = DesktopNotifier::start("Kaiwa", error);
  if (!notifier && error.find("cannot open shared object file") != std::string::npos)
    GTEST_SKIP() << error;
  EXPECT_NE(notifier, nullptr) << error;
}

}  // namespace
}  // namespace kaiwa
