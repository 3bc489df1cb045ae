// Sprite files: the region and outer UVs they give, the default region, bad
// files refused with a log, and loads from the resource folder.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/Resources.h"
#include "engine/ui/SpriteFile.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::engine::testing {
namespace {

class SpriteFileTest : public UiTest {};

TEST_F(SpriteFileTest, FilesGiveSpritesAndBadOnesAreRefused) {
  kestrel::testing::TempDir dir;
  // The rect is x, y, width, height, and the UV's second number is its y. The object fills in
  // both; the empty one below leaves both to the defaults.
  dir.Write("icons/Use.sprite", R"({"rect": [8, 16, 64, 32], "uv": [0, 0.5, 0.25, 1]})");
  dir.Write("icons/Plain.sprite", "{}");
  dir.Write("icons/Broken.sprite", R"({"rect": [0, 0, -1, 4]})");
  Resources::SetRoot(dir.path());
  // Loaded by path without the extension; the sprite's name is the last path segment.
  Ref<Sprite> use = Resources::Load<Sprite>("icons/Use");
  ASSERT_TRUE(use);
  EXPECT_EQ(use->name(), "Use");
  EXPECT_EQ(use->rect().x, 8);
  EXPECT_EQ(use->rect().height, 32);
  EXPECT_EQ(use->outerUV().y, 0.5f);
  Ref<Sprite> plain = Resources::Load<Sprite>("icons/Plain");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->rect().width, 100) << "the default region";
  EXPECT_EQ(plain->outerUV().z, 1.0f);
  {
    kestrel::testing::LogCapture log;
    EXPECT_FALSE(Resources::Load<Sprite>("icons/Broken"));
    EXPECT_GE(log.Count(LogType::Error, "negative size"), 1u) << log.Dump();
  }
  Resources::UnloadAll();

  // In turn: not an object, too few numbers, a string among numbers, a UV that is no array, a
  // number beyond float's range of about 3.4e38, and text cut short.
  const char* bad[] = {"[]", "{\"rect\": [0, 0, 1]}", "{\"rect\": [0, 0, 1, \"a\"]}", "{\"uv\": 3}",
                       "{\"rect\": [0, 0, 1e39, 1]}", "{\"rect\": [0, 0"};
  for (const char* text : bad) {
    // A fresh capture per text, so an earlier error cannot satisfy the count.
    kestrel::testing::LogCapture log;
    EXPECT_FALSE(SpriteFile::Parse(text, "bad")) << text;
    EXPECT_GE(log.Count(LogType::Error, "bad"), 1u) << text << log.Dump();
  }
}

}  // namespace
}  // namespace kestrel::engine::testing
