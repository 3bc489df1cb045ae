/*
 * Checks that player preferences live in memory, reach disk only on Save and come back on Reload,
 * which the tests use as a restart. The file's place comes from the application settings, pointed
 * at a temporary folder. Much of the work goes into bad files: interrupted saves, damaged content
 * and single values out of range, each of which must cost as little stored data as possible.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::engine {
namespace {

class PrefsTest : public ::testing::Test {
 protected:
  PrefsTest() {
    ApplicationSettings s;
    s.persistentDataPath = dir / "persistent";
    s.temporaryCachePath = dir / "cache";
    s.dataPath = dir / "data";
    Application::Configure(s);
    // Preferences are static, so Reload drops what the test before left in memory. It has to
    // follow Configure, which decides the folder the file is read from.
    PlayerPrefs::Reload();
  }
  kestrel::testing::TempDir dir;
};

TEST_F(PrefsTest, PathsComeFromSettings) {
  EXPECT_EQ(Application::persistentDataPath(), (dir / "persistent").string());
  EXPECT_EQ(Application::temporaryCachePath(), (dir / "cache").string());
  EXPECT_EQ(Application::streamingAssetsPath(), (dir / "data" / "StreamingAssets").string());
  EXPECT_EQ(PlayerPrefs::FilePath(), dir / "persistent" / "playerprefs.json");
}

TEST_F(PrefsTest, ValuesSurviveARestart) {
  PlayerPrefs::SetInt("level", 7);
  PlayerPrefs::SetFloat("volume", 0.1f);
  // JSON has no number for infinity, so this value needs a form of its own in the file.
  PlayerPrefs::SetFloat("far", INFINITY);
  PlayerPrefs::SetString("name", "Ünïcode \"quoted\"\n");
  PlayerPrefs::SetString("gone", "x");
  PlayerPrefs::DeleteKey("gone");
  ASSERT_TRUE(PlayerPrefs::Save());

  PlayerPrefs::SetInt("unsaved", 1);
  PlayerPrefs::Reload();
  EXPECT_FALSE(PlayerPrefs::HasKey("unsaved")) << "a restart loses what was not saved";
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 7);
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f) << "floats round-trip exactly";
  EXPECT_EQ(PlayerPrefs::GetFloat("far"), INFINITY);
  EXPECT_EQ(PlayerPrefs::GetString("name"), "Ünïcode \"quoted\"\n");
  EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
}

TEST_F(PrefsTest, KeyHoldsOneTypeAndOtherTypesReadDefault) {
  PlayerPrefs::SetInt("k", 3);
  // A stored int is not converted to a float or a string; the caller's default comes back instead.
  EXPECT_EQ(PlayerPrefs::GetFloat("k", 2.5f), 2.5f);
  EXPECT_EQ(PlayerPrefs::GetString("k", "d"), "d");
  // Setting another type replaces the int, so reading it as an int now gives the default.
  PlayerPrefs::SetString("k", "s");
  EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("k"), "s");
  EXPECT_EQ(PlayerPrefs::GetInt("missing", 42), 42);
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("k"));
}

TEST_F(PrefsTest, TornWriteLeavesOldFileIntact) {
  PlayerPrefs::SetInt("level", 7);
  ASSERT_TRUE(PlayerPrefs::Save());
  std::string good = kestrel::testing::TempDir::Read(PlayerPrefs::FilePath());

  // A save that died half way leaves only a partial temp file behind.
  std::filesystem::path tmp = PlayerPrefs::FilePath();
  tmp += ".tmp";
  dir.Write("persistent/playerprefs.json.tmp", good.substr(0, good.size() / 2));
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 7);
  EXPECT_FALSE(std::filesystem::exists(tmp)) << "the leftover is cleared";

  // A save that cannot write its temp file fails and keeps the old file.
  kestrel::testing::LogCapture log;
  // A folder at the temp file's path stops the save from writing there. Its subfolder keeps it
  // from being empty, so a plain remove would not clear it.
  std::filesystem::create_directories(tmp / "blocker");
  PlayerPrefs::SetInt("level", 8);
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_EQ(log.Count(LogType::Error, "PlayerPrefs: cannot write"), 1u);
  EXPECT_EQ(kestrel::testing::TempDir::Read(PlayerPrefs::FilePath()), good);
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 8) << "memory keeps the new value for a later save";
  std::filesystem::remove_all(tmp);
  EXPECT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 8);
}

TEST_F(PrefsTest, DamagedFileIsKeptAsideAndPrefsStartEmpty) {
  int copies = 0;
  // Four sorts of damage: broken JSON, an unknown type, a value that does not match its type, and
  // a top level that is not an object.
  for (const char* bad : {"{not json", "{\"entries\":{\"k\":{\"type\":\"blob\",\"value\":1}}}",
                          "{\"entries\":{\"k\":{\"type\":\"int\",\"value\":\"x\"}}}", "[]"}) {
    SCOPED_TRACE(bad);
    kestrel::testing::LogCapture log;
    dir.Write("persistent/playerprefs.json", bad);
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
    EXPECT_EQ(log.Count(LogType::Error, "damaged"), 1u);
    // Every damaged file is kept: the first as .corrupt, later ones numbered.
    std::filesystem::path aside = PlayerPrefs::FilePath();
    // The counter is raised before it is compared, so the files end in .corrupt, .corrupt.2,
    // .corrupt.3 and .corrupt.4.
    aside += ++copies == 1 ? std::string(".corrupt") : ".corrupt." + std::to_string(copies);
    EXPECT_EQ(kestrel::testing::TempDir::Read(aside), bad);
  }
  // Read again after the loop, to show that later damaged files did not overwrite the first one.
  std::filesystem::path first = PlayerPrefs::FilePath();
  first += ".corrupt";
  EXPECT_EQ(kestrel::testing::TempDir::Read(first), "{not json");
}

TEST_F(PrefsTest, NumbersOutsideTheirTypeAreRefusedAndTheRestLoads) {
  kestrel::testing::LogCapture log;
  // A number its type cannot hold costs only that entry. The first two lie outside 32 bits, the
  // second by just one, 1.5 is not whole, and 1e300 is beyond the float range. The exact int
  // limits must still load.
  dir.Write("persistent/playerprefs.json",
            R"({"entries":{"big":{"type":"int","value":99999999999},"low":{"type":"int","value":-2147483649},)"
            R"("half":{"type":"int","value":1.5},"huge":{"type":"float","value":1e300},)"
            R"("max":{"type":"int","value":2147483647},"min":{"type":"int","value":-2147483648},)"
            R"("f":{"type":"float","value":0.25}}})");
  PlayerPrefs::Reload();
  for (const char* key : {"big", "low", "half", "huge"}) {
    EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    EXPECT_EQ(log.Count(LogType::Error, std::string("refused the ") + (key == std::string("huge") ? "float" : "int") +
                                            " '" + key + "'"),
              1u)
        << log.Dump();
  }
  EXPECT_EQ(PlayerPrefs::GetInt("big", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetInt("max"), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so the plain negative literal
  // would have a wider type.
  EXPECT_EQ(PlayerPrefs::GetInt("min"), -2147483647 - 1);
  EXPECT_EQ(PlayerPrefs::GetFloat("f"), 0.25f);
  EXPECT_EQ(log.Count(LogType::Error, "damaged"), 0u) << "the file itself is sound";
}

}  // namespace
}  // namespace kestrel::engine
