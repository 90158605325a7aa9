/*
 * Writes three lines to a capturing log with echo off, then checks the total, a substring search
 * and a substring count.
 */
#include "engine/log/log.h"

#include <gtest/gtest.h>

namespace kaiwa {

TEST(Log, CapturedLinesCanBeSearchedAndCounted) {
  Log log;
  log.setEcho(false);
  log.setCapture(true);
  log.write("=== save");
  log.write("### banner show");
  log.write("=== load");
  EXPECT_EQ(log.lines().size(), 3u);
  EXPECT_TRUE(log.contains("banner"));
  EXPECT_EQ(log.count("==="), 2u);
  EXPECT_FALSE(log.contains("missing"));
}

}  // namespace kaiwa
