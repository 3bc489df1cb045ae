// Item sound sets over the packed sample tables, posted to the sound engine stand-in.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "config/SampleTables.h"
#include "config/tables/sound_tables.gen.h"
#include "platform/SoundEngine.h"
#include "platform/SoundStandIn.h"
#include "settings/EquipmentSoundSet.h"

namespace kestrel::settings {
namespace {

class SoundSets : public ::testing::Test {
 protected:
  config::testing::ScopedSampleTables tables;
  platform::testing::ScopedSoundStandIn sound;
  std::shared_ptr<platform::SoundEngineStandIn> standIn = sound.standIn;
};

uint32_t Id(const char* name) { return platform::SoundIdFromName(name); }

TEST_F(SoundSets, KeysFollowTheColumns) {
  const auto& keys = EquipmentSoundSet::ActionKeys();
  ASSERT_EQ(keys.size(), 48u);
  EXPECT_EQ(keys[12], 16) << "column 26 is action 16";
  EXPECT_EQ(keys[16], 12) << "column 34 is action 12";
  EXPECT_EQ(keys[36], 51) << "column 76 is action 51";
  EXPECT_EQ(keys.back(), EquipmentSoundSet::kExtraKey);

  EquipmentSoundSet set(1001);
  ASSERT_FALSE(set.IsEmpty());
  for (int32_t none : {14, 15, 18, 19, 20, 21, 24, 25, 26, 27, 30, 31, 34, 35, 38, 62, 63}) {
    EXPECT_EQ(set.GetActionSounds(false, none), nullptr) << none;
    EXPECT_EQ(set.GetActionSounds(true, none), nullptr) << none;
  }
  EXPECT_EQ(set.GetActionSounds(false, 16)->size(), 1u);
  EXPECT_EQ(set.GetActionSounds(false, 12)->front()->GetColumn1(), "rifle_reload");
  EXPECT_EQ(set.GetActionSounds(false, 51)->size(), 2u);
  EXPECT_EQ(set.GetActionSounds(true, 0)->size(), 1u) << "the first-person column of the pair";
  EXPECT_EQ(set.GetActionSounds(false, 0)->size(), 3u);
}

TEST_F(SoundSets, PlayingTheLists) {
  EquipmentSoundSet set(1001);
  // Action 0: 8001 (1.0), 8002 (no name), 8003: the empty entry ends the list.
  auto action = set.PlayAction(false, 0, 2.0f, 9);
  ASSERT_EQ(action.size(), 1u);
  EXPECT_EQ(action[0].EventId, Id("rifle_fire"));
  EXPECT_FLOAT_EQ(action[0].Value, 2.0f) << "scaled by the action's time scale";
  EXPECT_TRUE(set.PlayAction(false, 0, NAN, 9).empty()) << "a value that is not a number is skipped";
  EXPECT_TRUE(set.PlayAction(false, EquipmentSoundSet::kExtraKey, 1.0f, 9).empty()) << "only by its own operation";
  auto extra = set.PlayExtra(false, 9);
  ASSERT_EQ(extra.size(), 1u);
  EXPECT_EQ(extra[0].EventId, Id("rifle_view"));
  EXPECT_FLOAT_EQ(extra[0].Value, 2.0f);

  // View list 8004, 8002, 8001: the empty entry is skipped, not the end.
  auto view = set.PlayView(false, 9);
  ASSERT_EQ(view.size(), 2u);
  EXPECT_EQ(view[1].EventId, Id("rifle_fire"));
  auto trigger = set.PlayTrigger(2.0f, 9);  // 8002, 8001
  ASSERT_EQ(trigger.size(), 1u);
  EXPECT_FLOAT_EQ(trigger[0].Value, 0.5f) << "times 1 / the time scale";
  EXPECT_EQ(&set.GetTriggerSounds(), &set.GetTriggerSounds()) << "resolved once";
  EXPECT_EQ(standIn->posted().size(), 1u + 1u + 2u + 1u);
  EXPECT_EQ(standIn->posted()[0].emitterId, 9);
}

TEST_F(SoundSets, AMissingRowGivesAnEmptySet) {
  kestrel::testing::LogCapture log;
  EquipmentSoundSet set(777);
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_EQ(log.Count(engine::LogType::Error, "777"), 1u);
  EXPECT_EQ(set.GetActionSounds(false, 0), nullptr);
  EXPECT_TRUE(set.GetViewSounds(true).empty());
  EXPECT_TRUE(set.GetTriggerSounds().empty());
  EXPECT_TRUE(set.PlayAction(true, 0, 1.0f, 1).empty());
  EquipmentSoundSet linked(4201);  // the set a linked weapon names
  EXPECT_EQ(linked.GetActionSounds(false, 0)->size(), 1u);
}

}  // namespace
}  // namespace kestrel::settings
