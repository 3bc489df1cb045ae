/*
 * Checks how a graphics device name is turned into a quality tier, here 0 to 3, along with the
 * number parser and the device model check. Names are split into words, and the family found
 * decides which rule reads the rest. One family's rule also writes a flag to the player
 * preferences, so the fixture sends those to a temporary directory and clears them before each
 * test.
 */
#include "render/quality/DeviceTier.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "engine/SystemInfo.h"
#include "support/TempDir.h"

namespace kestrel::render {
namespace {

class DeviceTierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ApplicationSettings app;
    app.persistentDataPath = dir.path();
    engine::Application::Configure(app);
    engine::PlayerPrefs::DeleteAll();
  }
  // The default -1 stands for a flag that was never written, which keeps that case apart from a
  // stored 0 or 1.
  static int Flag() { return engine::PlayerPrefs::GetInt(DeviceTier::kFamilyAFlagKey, -1); }
  kestrel::testing::TempDir dir;
};

TEST_F(DeviceTierTest, NamesGiveTheirTiers) {
  // Several neighbouring rows sit on both sides of a limit: G6449 gives 0 and G6450 gives 1, while
  // GT7500 moves from 1 to 2 once Plus is added.
  const std::pair<const char*, int> cases[] = {
      {"", 0},                              // one empty word
      {"Microsoft Software Renderer", 0},   // no family
      {"Softwareadreno 640", 0},            // the exclusion word inside the first word wins
      {"Adreno (TM) x 605 640", 2},         // x is no number, 605 is skipped, 640 decides
      {"Adreno 418", 0},
      {"Adreno 430", 1},
      {"Adreno 505", 0},
      {"Adreno 530", 1},
      {"Adreno 540", 2},
      {"Adreno 660", 3},
      {"Adreno 605 609", 0},                // every number skipped
      {"PowerVR Rogue GT7500", 1},
      {"PowerVR Rogue GT7500 Plus", 2},     // the marker lowers the thresholds
      {"PowerVR Rogue GT7600", 2},
      {"PowerVR Rogue GT7900", 3},
      {"PowerVR Rogue GT7600 Plus", 3},
      {"PowerVR Rogue G6450", 1},
      {"PowerVR Rogue G6449", 0},
      {"PowerVR GX9000 G6450", 1},          // 9000 decides nothing, the next word does
      {"PowerVR SGX 544", 0},               // the third family word ends the rule
      {"PowerVR MBX G7600", 0},
      {"PowerVR", 0},
      {"Mali-T800", 1},
      {"Mali-T900", 2},
      {"Mali-T700", 0},
      {"Mali-G60", 1},
      {"Mali-G80", 2},
      {"Mali-Gx", 0},
      {"Mali-G50", 0},
      {"ARM Mali G72", 0},                  // the second word is the family word itself
      {"Vendor Mali-T880", 0},              // second word equal to the family word: rule reads "mali"
      {"Mali", 0},
      {"Mali--G72", 0},                     // an empty second word
      {"NVIDIA Tegra X1", 1},
      {"Tegra", 1},
      {"Apple A10 GPU", 2},
      {"Apple A11 GPU", 3},
      {"Apple A10X GPU", 2},                // the replacement drops the suffix
      {"Apple A9 GPU", 1},
      {"Apple A7 GPU", 0},
      {"Apple", 0},
      {"Apple AZ GPU", 0},
  };
  for (const auto& [name, tier] : cases) EXPECT_EQ(DeviceTier::Detect(name), tier) << name;
}

TEST_F(DeviceTierTest, TheFamilyARuleWritesItsFlag) {
  EXPECT_EQ(DeviceTier::Detect("Adreno 612"), 1);
  EXPECT_EQ(Flag(), 1);
  EXPECT_EQ(DeviceTier::Detect("Adreno (TM)"), 0) << "no number at all";
  EXPECT_EQ(Flag(), 0);
  // The flag still holds 0 from the call above, so it is cleared to show that the next name writes
  // nothing.
  engine::PlayerPrefs::DeleteAll();
  DeviceTier::Detect("Mali-G72");
  EXPECT_EQ(Flag(), -1) << "other families leave the flag alone";
}

TEST_F(DeviceTierTest, FamilyDIsOneWhateverFollows) {
  EXPECT_EQ(DeviceTier::DetectFamilyD({}), 1);
  EXPECT_EQ(DeviceTier::Detect("nvidia 0 x"), 1);
}

TEST_F(DeviceTierTest, TryParseIntReadsSignedDecimalsOnly) {
  // Blanks around a number are accepted but not inside it. Values outside the int range fail
  // instead of wrapping: 2147483647 is read, 2147483648 is not.
  const std::tuple<const char*, bool, int> cases[] = {
      {"42", true, 42},          {"  -17 ", true, -17},   {"+8", true, 8},
      {"\t9\n", true, 9},        {"", false, 0},          {" ", false, 0},
      {"-", false, 0},           {"1 2", false, 0},       {"12a", false, 0},
      {"0x10", false, 0},        {"2147483647", true, INT_MAX},
      {"-2147483648", true, INT_MIN}, {"2147483648", false, 0}, {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const auto& [text, ok, expected] : cases) {
    // Starts at a value no case expects, which shows that a failed parse sets the result to 0 and
    // does not leave it alone.
    int v = 123;
    EXPECT_EQ(DeviceTier::TryParseInt(text, v), ok) << '"' << text << '"';
    EXPECT_EQ(v, expected) << '"' << text << '"';
  }
}

TEST_F(DeviceTierTest, ListedModelsAreFoundInTheDeviceModel) {
  // The device model is global, so it is kept and restored on the last line; EXPECT checks carry
  // on after a failure, so that line is still reached.
  const std::string saved = engine::SystemInfo::deviceModel();
  engine::SystemInfo::SetDeviceModel("iPad8,1");
  EXPECT_TRUE(DeviceTier::IsListedModel());
  engine::SystemInfo::SetDeviceModel("iPod9,1");
  EXPECT_TRUE(DeviceTier::IsListedModel());
  engine::SystemInfo::SetDeviceModel("ipad");  // ordinal: case counts
  EXPECT_FALSE(DeviceTier::IsListedModel());
  engine::SystemInfo::SetDeviceModel(saved);
}

}  // namespace
}  // namespace kestrel::render
