/*
 * Applies a BattleLink settings file to the process-wide battle link settings and checks what
 * arrives. One test goes from the sample asset to an edited file and then to a rejected one, each
 * step building on the settings the previous one left, and puts the starting settings back last.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/boot/BattleLinkAsset.h"
#include "engine/Resources.h"
#include "net/battle/runtime/BattleLinkSettings.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::app {
namespace {

void WriteAsset(const std::filesystem::path& root, const std::string& fields) {
  std::filesystem::create_directories(root / "settings");
  // The stream is a temporary, so it closes and flushes at the end of this statement, before Apply
  // reads the file.
  std::ofstream(root / "settings" / "BattleLink.asset")
      << R"({"kind": "settings", "type": "BattleLinkSettings", "name": "BattleLink", "fields": {)" << fields << "}}";
}

TEST(BattleLinkAssetTest, TheSampleAssetAndAnEditedOneReachTheBattleLink) {
  const net::BattleLinkSettings original = net::BattleLinkSettings::Current();
  engine::Resources::SetRoot(kestrel::testing::SourceDir() / "data" / "Resources");
  BattleLinkAsset::Apply();
  EXPECT_EQ(net::BattleLinkSettings::Current().nonce.size(), 12u);

  kestrel::testing::TempDir dir;
  WriteAsset(dir.path(), R"("nonce": "abcdefghijkl", "buildText3": "7")");
  engine::Resources::SetRoot(dir.path());
  BattleLinkAsset::Apply();
  const net::BattleLinkSettings applied = net::BattleLinkSettings::Current();
  EXPECT_EQ(applied.nonce, "abcdefghijkl");
  // The asset's text names count from one and the array from zero, so buildText3 lands at index 2.
  EXPECT_EQ(applied.buildTexts[2], "7");
  EXPECT_EQ(applied.buildTexts[0], net::BattleLinkSettings().buildTexts[0]);  // empty members keep the built-in text

  kestrel::testing::LogCapture log;
  WriteAsset(dir.path(), R"("nonce": "too short")");
  // The same path was loaded above, so loaded assets are dropped before the rewritten file is
  // applied.
  engine::Resources::UnloadAll();
  BattleLinkAsset::Apply();
  EXPECT_EQ(net::BattleLinkSettings::Current().nonce, "abcdefghijkl");
  EXPECT_TRUE(log.Contains("12 ASCII characters"));
  // The nine-character nonce is refused and the earlier one stays; the log states the rule without
  // repeating the rejected value.
  EXPECT_FALSE(log.Contains("too short"));
  net::BattleLinkSettings::Configure(original);
}

}  // namespace
}  // namespace kestrel::app
