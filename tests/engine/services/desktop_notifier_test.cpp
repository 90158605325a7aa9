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
    const auto notifier = DesktopNotifier::start("Kaiwa", c.library);
    ASSERT_FALSE(notifier) << c.library;
    EXPECT_EQ(notifier.reason().rfind(c.reason, 0), 0u) << notifier.reason();
  }
}

// Starting touches no notification daemon (only showing does), so this runs anywhere libnotify
// is installed.
TEST(DesktopNotifier, TheInstalledLibnotifyHasEveryFunctionAndStarts) {
  const auto notifier = DesktopNotifier::start("Kaiwa");
  if (!notifier && notifier.reason().find("cannot open shared object file") != std::string::npos)
    GTEST_SKIP() << notifier.reason();
  ASSERT_TRUE(notifier) << notifier.reason();
  EXPECT_NE(*notifier, nullptr);
}

}  // namespace
}  // namespace kaiwa
