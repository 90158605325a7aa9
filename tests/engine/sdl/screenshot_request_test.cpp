// The --screenshot-at argument: FRAME:FILE, frames counted from 1.

#include <gtest/gtest.h>

#include "engine/sdl/sdl_platform.h"

namespace kaiwa::sdl {
namespace {

TEST(ScreenshotRequest, AcceptsAFrameAndAFileAndRefusesAnythingElse) {
  struct Case {
    const char* request;
    bool ok;
    long long frame;
    const char* file;
  };
  // Only the first colon separates, so a file name may hold more of them. The frame must be digits
  // throughout, at least 1, and fit its type: the number of twenty nines is larger than a long
  // long can hold.
  const Case cases[] = {
      {"120:shot.png", true, 120, "shot.png"},
      {"1:dir/with:colon.png", true, 1, "dir/with:colon.png"},
      {"0:shot.png", false, 0, ""},
      {"-3:shot.png", false, 0, ""},
      {"12x:shot.png", false, 0, ""},
      {":shot.png", false, 0, ""},
      {"12:", false, 0, ""},
      {"shot.png", false, 0, ""},
      {"99999999999999999999:a.png", false, 0, ""},
  };
  for (const Case& c : cases) {
    const Result<ScreenshotRequest> out = parseScreenshotRequest(c.request);
    EXPECT_EQ(out.ok(), c.ok) << c.request;
    if (c.ok) {
      EXPECT_EQ(out->first, c.frame) << c.request;
      EXPECT_EQ(out->second, c.file) << c.request;
      EXPECT_EQ(out.reason(), "");
    } else {
      // A refusal quotes the whole request, so the user sees which argument was wrong.
      EXPECT_NE(out.reason().find(c.request), std::string::npos) << out.reason();
    }
  }
}

}  // namespace
}  // namespace kaiwa::sdl
