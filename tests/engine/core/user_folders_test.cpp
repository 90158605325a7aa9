// The user's folders after the XDG rules: absolute values win, relative ones are ignored, and
// without HOME the password entry gives the home folder.

#include "engine/core/user_folders.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kaiwa {
namespace {

// Each case hands userFoldersFrom two callables, one that looks up a variable and one that gives
// the password entry's home, so the result depends on the table alone and not on the machine's
// environment. All four folders are compared in each case, which also shows that one XDG value
// does not affect the other folders.
TEST(UserFolders, FollowTheXdgRules) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    // Empty means the entry gives no home either. In the last case data, state and config then
    // come out empty, while the absolute XDG_CACHE_HOME still gives /k/kaiwa.
    std::string passwd_home;
    UserFolders expected;
  };
  const Case cases[] = {
      {"home only",
       {{"HOME", "/home/a"}},
       "/home/pw",
       {"/home/a/.local/share/kaiwa", "/home/a/.local/state/kaiwa", "/home/a/.config/kaiwa",
        "/home/a/.cache/kaiwa"}},
      {"absolute XDG values",
       {{"HOME", "/home/a"},
        {"XDG_DATA_HOME", "/d"},
        {"XDG_STATE_HOME", "/s"},
        {"XDG_CONFIG_HOME", "/c"},
        {"XDG_CACHE_HOME", "/k"}},
       "",
       {"/d/kaiwa", "/s/kaiwa", "/c/kaiwa", "/k/kaiwa"}},
      {"relative and empty XDG values are ignored",
       {{"HOME", "/home/a"}, {"XDG_DATA_HOME", "data"}, {"XDG_STATE_HOME", ""}},
       "",
       {"/home/a/.local/share/kaiwa", "/home/a/.local/state/kaiwa", "/home/a/.config/kaiwa",
        "/home/a/.cache/kaiwa"}},
      {"no HOME: the password entry",
       {},
       "/home/pw",
       {"/home/pw/.local/share/kaiwa", "/home/pw/.local/state/kaiwa", "/home/pw/.config/kaiwa",
        "/home/pw/.cache/kaiwa"}},
      {"a relative HOME is no home",
       {{"HOME", "."}},
       "/home/pw",
       {"/home/pw/.local/share/kaiwa", "/home/pw/.local/state/kaiwa", "/home/pw/.config/kaiwa",
        "/home/pw/.cache/kaiwa"}},
      {"no home at all", {{"XDG_CACHE_HOME", "/k"}}, "", {"", "", "", "/k/kaiwa"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UserFolders got = userFoldersFrom(
        [&](const char* name) -> const char* {
          // An unset variable gives nullptr, as getenv does, while a variable set to "" gives an
          // empty string; the table has both. The pointer stays valid because the map outlives the
          // call.
          auto it = c.env.find(name);
          return it == c.env.end() ? nullptr : it->second.c_str();
        },
        [&] { return c.passwd_home; });
    EXPECT_EQ(got.data, c.expected.data);
    EXPECT_EQ(got.state, c.expected.state);
    EXPECT_EQ(got.config, c.expected.config);
    EXPECT_EQ(got.cache, c.expected.cache);
  }
}

}  // namespace
}  // namespace kaiwa
