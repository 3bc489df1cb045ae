// Item sound sets over the packed sample tables, posted to the sound engine stand-in.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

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

// Play carries a numeric id, so expected names go through the platform's own conversion before
// they are compared.
uint32_t Id(const char* name) { return platform::SoundIdFromName(name); }

TEST_F(SoundSets, KeysFollowTheColumns) {
  const auto& keys = EquipmentSoundSet::ActionKeys();
  ASSERT_EQ(keys.size(), 48u);
  // A position in the key list is not an action number: index 12 holds action 16 and index 16
  // holds action 12. Nor can a column be computed from the index alone, since indexes 12 to 16
  // span 8 columns (2 per key) but 16 to 36 span 42 for 20 keys.
  EXPECT_EQ(keys[12], 16) << "column 26 is action 16";
  EXPECT_EQ(keys[16], 12) << "column 34 is action 12";
  EXPECT_EQ(keys[36], 51) << "column 76 is action 51";
  EXPECT_EQ(keys.back(), EquipmentSoundSet::kExtraKey);

  EquipmentSoundSet set(1001);
  ASSERT_FALSE(set.IsEmpty());
  // Actions without a column answer null, not an empty list, so a caller has to test the pointer
  // first.
  for (int32_t none : {14, 15, 18, 19, 20, 21, 24, 25, 26, 27, 30, 31, 34, 35, 38, 62, 63}) {
    EXPECT_EQ(set.GetActionSounds(false, none), nullptr) << none;
    EXPECT_EQ(set.GetActionSounds(true, none), nullptr) << none;
  }
  EXPECT_EQ(set.GetActionSounds(false, 16)->size(), 1u);
  EXPECT_EQ(set.GetActionSounds(false, 12)->front()->GetColumn1(), "rifle_reload");
  EXPECT_EQ(set.GetActionSounds(false, 51)->size(), 2u);
  EXPECT_EQ(set.GetActionSounds(true, 0)->size(), 1u) << "the first-person column of the pair";
  // The getter counts the nameless 8002 and what follows it, which the walk in the next test does
  // not reach.
  EXPECT_EQ(set.GetActionSounds(false, 0)->size(), 3u);
}

// The lists as the item views and the weapon controller walk them.
std::vector<EquipmentSoundSet::Play> Action(const EquipmentSoundSet& set, bool firstPerson, int32_t key, float scale) {
  std::vector<EquipmentSoundSet::Play> out;
  set.EachActionSound(firstPerson, key, scale, [&](const config::ConfigRow80&, const EquipmentSoundSet::Play& p) {
    // Play arrives by reference, so a copy is kept for use after the walk.
    out.push_back(p);
    return true;
  });
  return out;
}

TEST_F(SoundSets, WalkingTheLists) {
  EquipmentSoundSet set(1001);
  // Action 0: 8001 (1.0), 8002 (no name), 8003: the empty entry ends the list.
  auto action = Action(set, false, 0, 2.0f);
  ASSERT_EQ(action.size(), 1u);
  EXPECT_EQ(action[0].EventId, Id("rifle_fire"));
  EXPECT_FLOAT_EQ(action[0].Value, 2.0f) << "scaled by the caller's scale";
  // The scale is a factor, so NaN spoils the row's 1.0 as well and the entry is dropped.
  EXPECT_TRUE(Action(set, false, 0, NAN).empty()) << "a value that is not a number is skipped";
  auto extra = Action(set, false, EquipmentSoundSet::kExtraKey, 1.0f);
  ASSERT_EQ(extra.size(), 1u);
  EXPECT_EQ(extra[0].EventId, Id("rifle_view"));
  // The scale is 1 here, so 2.0 is the row's own value.
  EXPECT_FLOAT_EQ(extra[0].Value, 2.0f);

  // A sink that answers false ends the walk.
  int taken = 0;
  set.EachActionSound(false, 51, 1.0f, [&](const config::ConfigRow80&, const EquipmentSoundSet::Play&) {
    ++taken;
    return false;
  });
  // Action 51 has two sounds, so a count of one shows the walk stopped early.
  EXPECT_EQ(taken, 1);

  // View list 8004, 8002, 8001: the entry without a name stays in the list for its callers to skip.
  const auto& view = set.GetViewSounds(false);
  ASSERT_EQ(view.size(), 3u);
  EXPECT_TRUE(view[1] && view[1]->GetColumn1().empty());
  EXPECT_EQ(view[2]->GetColumn1(), "rifle_fire");

  std::vector<EquipmentSoundSet::Play> trigger;  // 8002, 8001: the empty entry is skipped, not the end
  set.EachTriggerSound(0.5f, [&](const config::ConfigRow80&, const EquipmentSoundSet::Play& p) {
    trigger.push_back(p);
    return true;
  });
  ASSERT_EQ(trigger.size(), 1u);
  EXPECT_EQ(trigger[0].EventId, Id("rifle_fire"));
  EXPECT_FLOAT_EQ(trigger[0].Value, 0.5f);
  // Equal addresses mean the second call returns the kept list instead of building another.
  EXPECT_EQ(&set.GetTriggerSounds(), &set.GetTriggerSounds()) << "resolved once";
  EXPECT_TRUE(standIn->posted().empty()) << "walking a list plays nothing by itself";
}

TEST_F(SoundSets, AMissingRowGivesAnEmptySet) {
  kestrel::testing::LogCapture log;
  EquipmentSoundSet set(777);
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_EQ(log.Count(engine::LogType::Error, "777"), 1u);
  // An empty set stays usable: action lookups give null, while the view and trigger getters give
  // empty lists.
  EXPECT_EQ(set.GetActionSounds(false, 0), nullptr);
  EXPECT_TRUE(set.GetViewSounds(true).empty());
  EXPECT_TRUE(set.GetTriggerSounds().empty());
  EXPECT_TRUE(Action(set, true, 0, 1.0f).empty());
  EquipmentSoundSet linked(4201);  // the set a linked weapon names
  EXPECT_EQ(linked.GetActionSounds(false, 0)->size(), 1u);
}

}  // namespace
}  // namespace kestrel::settings
