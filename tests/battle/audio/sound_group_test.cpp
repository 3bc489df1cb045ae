// Sound groups over the packed sample tables, played through the battle's
// sound facade onto the sound engine stand-in.

#include <gtest/gtest.h>

#include "battle/audio/AudioServices.h"
#include "battle/audio/BattleAudio.h"
#include "battle/audio/SoundGroupTable.h"
#include "config/SampleTables.h"
#include "platform/SoundEngine.h"
#include "platform/SoundStandIn.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

// Follows a sound group from its table row to the posted events. PlayGroup finds the group's
// SoundGroupTable in the registry, which keeps one entry list for each pair of kind and placement
// and builds it on first use. Positional lists play on the given emitter and keep their value in
// ValuedPlayService; the others play on the default emitter. These holders are singletons, so the
// fixture empties them after a test.
class SoundGroups : public ::testing::Test {
 protected:
  // Runs before the sample tables are destroyed, so no list built from them stays in the registry
  // for the next test.
  ~SoundGroups() override {
    SoundGroupRegistry::GetInstance().ClearAll();
    ValuedPlayService::GetInstance().Clear();
    DefaultEmitterHolder::GetInstance().Release();
  }
  config::testing::ScopedSampleTables tables;
  platform::testing::ScopedSoundStandIn sound;
  platform::SoundEngineStandIn& engine = *sound.standIn;
  EmitterRef emitter = engine::GameObject::Create("shooter");
};

TEST_F(SoundGroups, ColumnsByKindAndPlacement) {
  struct Case {
    int kind;
    bool positional;
    int column;
  } cases[] = {{0, false, 2}, {2, true, 4},    {3, false, 5},   {3, true, 6},  {11, false, 21},
               {11, true, 22}, {12, false, 23}, {12, true, 23}, {15, true, 26}, {16, false, -1}, {-1, true, -1}};
  // Most kinds have a column for each placement, as 5 and 6 for kind 3, but kind 12 uses 23 for
  // both. Kinds 16 and -1 have none and give -1, which the last test uses to get an absent list.
  for (const Case& c : cases) EXPECT_EQ(SoundGroupTable::ColumnOf(c.kind, c.positional), c.column) << c.kind;
}

TEST_F(SoundGroups, EntriesSkipMissingAndNamelessSoundsAndAreBuiltOncePerKey) {
  // Group 1001 kind 1: 8001, 9999 (no row), 8002 (no name), 8003.
  auto list = BattleAudio::BuildGroupEntries(1001, 1, false);
  ASSERT_TRUE(list);
  // Four ids shrink to two entries with their order kept, so index 1 is sound 8003. An unusable
  // sound is skipped and does not end the list.
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].EventId, platform::SoundIdFromName("rifle_fire"));
  EXPECT_FLOAT_EQ((*list)[1].Value, 0.5f);
  EXPECT_TRUE(BattleAudio::BuildGroupEntries(1001, 4, false)->empty()) << "an empty column gives an empty list";
  EXPECT_FALSE(BattleAudio::BuildGroupEntries(4242, 1, false)) << "no row";

  SoundGroupTable table(1001);
  EXPECT_FALSE(table.HasEntries(3, true));
  table.BuildEntries(3, true);
  const auto* cached = table.Find(3, true);
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->front().EventId, platform::SoundIdFromName("rifle_view"));
  table.BuildEntries(3, true);
  // Comparing addresses shows that the second build left the list in place. Clear drops the lists,
  // so the pointer must not be used after it.
  EXPECT_EQ(table.Find(3, true), cached) << "kept, not rebuilt";
  table.Clear();
  EXPECT_FALSE(table.HasEntries(3, true));
}

TEST_F(SoundGroups, PositionalEntriesPlayOnTheEmitterWithTheirValueOthersOnTheDefault) {
  // Kind 3 has different sounds for the two placements: rifle_view for the positional call and
  // rifle_reload for the other, although both calls pass the same emitter.
  BattleAudio::PlayGroup(1001, 3, true, emitter);
  BattleAudio::PlayGroup(1001, 3, false, emitter);
  auto posted = engine.posted();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].eventId, platform::SoundIdFromName("rifle_view"));
  EXPECT_EQ(posted[0].emitterId, emitter->GetInstanceID());
  EXPECT_EQ(posted[1].eventId, platform::SoundIdFromName("rifle_reload"));
  EXPECT_EQ(posted[1].emitterId, DefaultEmitterHolder::GetInstance().GetEmitter()->GetInstanceID());
  EXPECT_EQ(ValuedPlayService::GetInstance().Count(), 1) << "the positional play keeps its value";

  // Without an emitter the list is built and nothing plays, also for the default emitter.
  BattleAudio::PlayGroup(301, 13, false, nullptr);
  // The lookup shows the list was built even though the missing emitter stopped the play.
  EXPECT_TRUE(SoundGroupRegistry::GetInstance().Find(301)->HasEntries(13, false));
  EXPECT_EQ(engine.posted().size(), 2u);
}

TEST_F(SoundGroups, AnAbsentListLogsFromBuildAndPlayThenFromPlayOnly) {
  kestrel::testing::LogCapture log;
  BattleAudio::PlayGroup(1001, 16, false, emitter);
  // The first play logs once when the build finds no column and once when there is nothing to
  // play. The absent result is remembered, so the second play adds only its own error and makes 3.
  EXPECT_EQ(log.Errors(), 2u) << log.Dump();
  BattleAudio::PlayGroup(1001, 16, false, emitter);
  EXPECT_EQ(log.Errors(), 3u);
  EXPECT_EQ(log.Count(engine::LogType::Error, "on shooter"), 2u);
  BattleAudio::PlayGroup(1001, -1, true, emitter);
  // Kind -1 is a new key, so build and play both log again: 3 and 2 make 5.
  EXPECT_EQ(log.Errors(), 5u);
  EXPECT_TRUE(engine.posted().empty());
}

}  // namespace
}  // namespace kestrel::battle
