// Settings from the file and from `--set`: every value is checked against what its setting
// takes, and a refusal names the setting.

#include "engine/core/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kaiwa {
namespace {

// Loads settings text through a real file into one Settings object. The path is kept so that a
// test can also write the file itself and look for the path in a reason.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time from writing one another's
    // file.
    path_ = (std::filesystem::temp_directory_path() /
             ("kaiwa-settings-" + std::to_string(::getpid()) + ".json"))
                .string();
  }
  void TearDown() override { std::filesystem::remove(path_); }

  Result<> load(const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the text is fully written
    // before loadFile() reads it.
    std::ofstream(path_) << text;
    return settings_.loadFile(path_);
  }

  std::string path_;
  Settings settings_;
};

TEST_F(SettingsTest, OverridesThatDoNotFitTheirSettingAreRefusedByName) {
  // The file comes first because it makes `ad_latency` and `sound` known and fixes their kind: 0.5
  // a number, true a boolean. The override cases below rest on that.
  ASSERT_TRUE(load(R"({"data_url": "", "fetch_max_body_bytes": 67108864, "seed": 0,
                        "ca_file": "", "ad_latency": 0.5, "sound": true})"));
  struct Case {
    const char* assignment;
    // A part of the reason is enough: it is searched for, not compared whole.
    const char* refusal;  // empty: accepted
  };
  // The cases run in order on one Settings object, so an accepted value stays for those after it.
  // 1073741825 is one above the size limit, and 99999999999999999999 does not fit in 64 bits at
  // all. In the `osusume_url_4` case the carriage return and the line feed each come back as '?',
  // which keeps the reason on one line.
  const Case cases[] = {
      {"fetch_max_body_bytes=1024", ""},
      {"fetch_max_body_bytes=0x10",
       "setting 'fetch_max_body_bytes' takes a whole number from 1 to 1073741824, not '0x10'"},
      {"fetch_max_body_bytes=0", "takes a whole number from 1 to"},
      {"fetch_max_body_bytes=-5", "takes a whole number from 1 to"},
      {"fetch_max_body_bytes=1073741825", "takes a whole number from 1 to"},
      {"fetch_max_body_bytes=99999999999999999999", "takes a whole number from 1 to"},
      {"fetch_max_body_bytes=+5", "takes a whole number"},
      {"fetch_max_body_bytes= 5", "takes a whole number"},
      {"fetch_max_body_bytes=5MB", "takes a whole number"},
      {"fetch_max_body_bytes=", "takes a whole number"},
      {"seed=42", ""},
      {"seed=-1", "setting 'seed' takes a whole number from 0 to 9223372036854775807"},
      {"seed=1.5", "setting 'seed' takes a whole number"},
      {"data_url=https://example.org/data.txt", ""},
      {"data_url=", ""},
      {"data_url=file:///etc/passwd", "setting 'data_url' takes an http or https URL, or nothing"},
      {"data_url=http://", "setting 'data_url' takes an http or https URL"},
      {"privacy_policy_url=https://example.org/privacy", ""},
      {"privacy_policy_url=", ""},
      {"privacy_policy_url=javascript:alert(1)",
       "setting 'privacy_policy_url' takes an http or https URL, or nothing, not "
       "'javascript:alert(1)'"},
      {"privacy_policy_url=file:///etc/passwd", "setting 'privacy_policy_url' takes an http"},
      {"osusume_url_0=http://example.org/app", ""},
      {"osusume_url_4=https://example.org/a\r\nSet-Cookie: x",
       "setting 'osusume_url_4' takes an http or https URL, or nothing, not "
       "'https://example.org/a??Set-Cookie: x' (URL contains a space or control character)"},
      {"osusume_url_2=https:///no-host", "setting 'osusume_url_2' takes an http or https URL"},
      {"osusume_url_3=mailto:someone@example.org", "setting 'osusume_url_3' takes an http"},
      {"ca_file=/tmp/ca.pem", ""},
      {"font_family=Noto Serif CJK JP", ""},
      {"window_width=400", ""},
      {"window_height=20000", "setting 'window_height' takes a whole number from 64 to 8192"},
      // Refused here, not by the window later: a user's settings file is then ignored with a
      // warning, where the game refused to start at all.
      {"renderer=software", ""},
      {"renderer=gpu", ""},
      {"renderer=", ""},
      {"renderer=vulkan", "setting 'renderer' takes gpu or software, not 'vulkan'"},
      {"renderer=5", "setting 'renderer' takes gpu or software, not '5'"},
      {"ad_latency=0.25", ""},  // known only from the file: takes what the file gave it
      {"ad_latency=fast", "setting 'ad_latency' takes a number, not 'fast'"},
      {"ad_latency=inf", "setting 'ad_latency' takes a number"},
      {"sound=false", ""},
      {"sound=maybe", "setting 'sound' takes true or false, not 'maybe'"},
      {"fetch_max_bodybytes=5", "unknown setting 'fetch_max_bodybytes'"},
      {"no equals sign", "expected key=value"},
      {"=5", "expected key=value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    // Taken before the call so that a refusal can be seen to leave the earlier value in place,
    // also when the assignment was for this very setting.
    const std::string before = settings_.getString("fetch_max_body_bytes");
    const Result<> applied = settings_.applyOverride(c.assignment);
    if (*c.refusal == '\0') {
      EXPECT_TRUE(applied) << applied.reason();
    } else {
      ASSERT_FALSE(applied);
      EXPECT_NE(applied.reason().find(c.refusal), std::string::npos) << applied.reason();
      EXPECT_EQ(settings_.getString("fetch_max_body_bytes"), before);
    }
  }
  // The last accepted values remain: 42 after the refused -1 and 1.5, and 1024 after the refused
  // sizes.
  EXPECT_EQ(settings_.getInt("seed", 0), 42);
  EXPECT_EQ(settings_.getInt("fetch_max_body_bytes", 0), 1024);
}

TEST_F(SettingsTest, AFileValueThatDoesNotFitItsSettingIsRefusedWithThePath) {
  // In these raw strings the backslashes reach the JSON reader, so "\r\n" becomes a real carriage
  // return and line feed inside the URL.
  const char* cases[] = {
      R"({"fetch_max_body_bytes": 1e300})",
      R"({"fetch_max_body_bytes": -1})",
      R"({"seed": 0.5})",
      R"({"data_url": "ftp://example.org/data.txt"})",
      R"({"osusume_url_1": "javascript:void"})",
      R"({"privacy_policy_url": "https://example.org/\r\n"})",
      R"({"renderer": 5})",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    Settings fresh;
    std::ofstream(path_) << text;
    const Result<> read = fresh.loadFile(path_);
    ASSERT_FALSE(read);
    // rfind() from position 0 can match only at the start, so the reason must begin with the path
    // and then name a setting.
    EXPECT_EQ(read.reason().rfind(path_ + ": setting '", 0), 0u) << read.reason();
  }
}

TEST(ParseWholeNumber, AcceptsPlainDecimalsInRangeOnly) {
  // Both ends of the range count as inside: 0 and 10 pass for 0 to 10.
  EXPECT_EQ(parseWholeNumber("0", 0, 10), 0);
  EXPECT_EQ(parseWholeNumber("10", 0, 10), 10);
  EXPECT_EQ(parseWholeNumber("-3", -5, 5), -3);
  // "11" and "-1" are well formed but outside 0 to 10; the last text is 2^63, one more than
  // int64_t can hold; the others are refused for their form.
  for (const char* text :
       {"", "11", "-1", "0x10", "1e3", "+1", " 1", "1 ", "1.0", "9223372036854775808"})
    EXPECT_FALSE(parseWholeNumber(text, 0, 10)) << text;
}

}  // namespace
}  // namespace kaiwa
