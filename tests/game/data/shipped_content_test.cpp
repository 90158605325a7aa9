// The content the game ships: the data file passes the author's checker against the main
// scene's face list, and every listed face picture exists.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "game/data/data_checker.h"
#include "game/data/scene_faces.h"

namespace kaiwa::game {
namespace {

const std::string kContent = std::string(KAIWA_SOURCE_DIR) + "/content";

TEST(ShippedContent, TheDataFilePassesTheChecker) {
  auto faces = readFaceList(kContent + "/Resources/Scenes/Main.json");
  ASSERT_TRUE(faces.has_value());
  std::ostringstream out;
  EXPECT_EQ(runCheck(kContent + "/server/Velmar/php/dataJson.txt", *faces, false, 64u << 20, out),
            0)
      << out.str();
  EXPECT_EQ(out.str(), "");
}

TEST(ShippedContent, EveryListedFacePictureExists) {
  auto faces = readFaceList(kContent + "/Resources/Scenes/Main.json");
  ASSERT_TRUE(faces.has_value());
  EXPECT_GE(faces->size(), 8u);
  for (const std::string& face : *faces)
    EXPECT_TRUE(std::filesystem::is_regular_file(kContent + "/Resources/" + face)) << face;
}

}  // namespace
}  // namespace kaiwa::game
