/*
 * Checks the sound id tables: ids hashed from built-in names such as event_007, an installed text
 * list laid over them, and the handling of list entries that cannot be used. The tables are
 * reached through static calls and so are shared by the whole process, which is why the fixture
 * resets them before and after each test. A loader supplies the list once for the group and id
 * lookups, while Apply feeds text straight to the parser and returns how many entries took effect.
 */
#include "platform/SoundIds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/SoundEngine.h"
#include "support/LogCapture.h"

namespace kestrel::platform {
namespace {

class SoundIdsTest : public ::testing::Test {
 protected:
  SoundIdsTest() { SoundIds::Reset(); }
  ~SoundIdsTest() override { SoundIds::Reset(); }
};

TEST_F(SoundIdsTest, BuiltInTablesHaveTheirCountsAndPositions) {
  EXPECT_EQ(SoundEventIds::Get(7), SoundIdFromName("event_007"));
  EXPECT_EQ(SoundEventIds::Get(SoundEventIds::kCount - 1), SoundIdFromName("event_721"));
  // Valid indices run from 0 to kCount - 1. An index outside that range gives id 0 instead of
  // failing.
  EXPECT_EQ(SoundEventIds::Get(SoundEventIds::kCount), 0u);
  EXPECT_EQ(SoundEventIds::Get(-1), 0u);
  EXPECT_EQ(SoundParameterIds::Get(11), SoundIdFromName("parameter_11"));
  EXPECT_EQ(SoundParameterIds::Get(SoundParameterIds::kCount), 0u);
  EXPECT_EQ(SoundDeviceIds::Get(1), SoundIdFromName("device_01"));
  EXPECT_EQ(SoundBankIds::Get(86), SoundIdFromName("bank_86"));
  EXPECT_EQ(SoundBusIds::Get(40), SoundIdFromName("bus_40"));
  const int states[] = {2, 7};
  const int switches[] = {4, 5, 3, 2, 12, 2};
  // Both loops run to kCount, so the arrays above need one size per group. A new group needs a new
  // entry here as well.
  for (int g = 0; g < SoundStateGroups::kCount; ++g)
    EXPECT_EQ(SoundStateGroups::Get(g).Values.size(), static_cast<size_t>(states[g]));
  for (int g = 0; g < SoundSwitchGroups::kCount; ++g)
    EXPECT_EQ(SoundSwitchGroups::Get(g).Values.size(), static_cast<size_t>(switches[g]));
  EXPECT_EQ(SoundSwitchGroups::Get(6).Group, 0u);
  // Group 0 has four values, so index 4 is the first one past its end.
  EXPECT_EQ(SoundSwitchGroups::Get(0).Value(4), 0u);
}

TEST_F(SoundIdsTest, TheInstalledListIsReadOnceOverTheBuiltInIds) {
  int reads = 0;
  SoundIds::SetLoader([&]() -> std::optional<std::string> {
    ++reads;
    return std::string(
        "# sample\n"
        "parameter 3 83688805\n"
        "event 0 Footstep_Concrete   # a name, hashed\n"
        "switch 1 group 3936390293\n"
        "switch 1 value 0 841620460\n"
        "switch 4 group 1834394558\n"
        "switch 4 value 3 841620460\n");
  });
  EXPECT_EQ(SoundParameterIds::Get(3), 83688805u);
  // The list spells this name with capitals and the expected id is hashed from lower case, so
  // letter case must not change the id.
  EXPECT_EQ(SoundEventIds::Get(0), SoundIdFromName("footstep_concrete"));
  EXPECT_EQ(SoundEventIds::Get(1), SoundIdFromName("event_001")) << "not listed: built in";
  // One value in two groups: each is set with its own group's id.
  const SoundGroup& second = SoundSwitchGroups::Get(1);
  const SoundGroup& fifth = SoundSwitchGroups::Get(4);
  EXPECT_EQ(second.Value(0), fifth.Value(3));
  EXPECT_EQ(second.Group, 3936390293u);
  EXPECT_EQ(fifth.Group, 1834394558u);
  // A lookup in a table that was not touched yet. It would cause a second read if each table
  // fetched the list for itself.
  SoundStateGroups::Get(0);
  EXPECT_EQ(reads, 1);
  SoundIds::Reset();
  EXPECT_EQ(SoundParameterIds::Get(3), SoundIdFromName("parameter_03"));
}

TEST_F(SoundIdsTest, MalformedEntriesAreLoggedAndSkipped) {
  testing::LogCapture log;
  // Nine entries are bad and the last one is good. Each bad one must cost exactly one error
  // without stopping the lines after it.
  const int applied = SoundIds::Apply(
      "event 722 5\n"            // past the table
      "parameter -1 5\n"         // negative
      "bus 2 4294967296\n"       // wider than 32 bits
      "bank 1 7 extra\n"         // trailing token
      "switch 6 group 1\n"       // no such group
      "state 1 value 7 1\n"      // no such value
      "state 0 colour 1\n"       // neither group nor value
      "chord 1 2\n"              // no such table
      "bus 2\n"                  // no id
      "bus 2 99\n",
      "list.txt");
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(log.Errors(), 9u);
  EXPECT_TRUE(log.Contains("list.txt:1"));
  // Three lines name bus 2: the first id is 2^32, one more than 32 bits can hold, the second is
  // absent, and the last gives 99.
  EXPECT_EQ(SoundBusIds::Get(2), 99u);
  // 721 is the last event, so the rejected 722 must not have been clamped onto it.
  EXPECT_EQ(SoundEventIds::Get(721), SoundIdFromName("event_721"));
}

TEST_F(SoundIdsTest, TheSampleListApplies) {
  std::ifstream in(std::string(KESTREL_DATA_DIR) + "/sound/sound_ids.txt");
  ASSERT_TRUE(in);
  // The extra parentheses around the first iterator keep this a variable; without them the line
  // would declare a function.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  testing::LogCapture log;
  EXPECT_GT(SoundIds::Apply(text, "sound_ids.txt"), 0);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  EXPECT_EQ(SoundSwitchGroups::Get(1).Value(0), SoundSwitchGroups::Get(4).Value(3)) << "one value, two groups";
  EXPECT_EQ(SoundEventIds::Get(101), 0xE6CA6987u) << "the props' impact sound";
}

}  // namespace
}  // namespace kestrel::platform
