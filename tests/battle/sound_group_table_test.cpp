// Sound group lists over the packed sample tables, posted to the sound engine stand-in.

#include <gtest/gtest.h>

#include <memory>

#include "battle/SoundGroupTable.h"
#include "config/SampleTables.h"
#include "platform/SoundEngine.h"
#include "platform/SoundStandIn.h"

namespace kestrel::battle {
namespace {

class SoundGroups : public ::testing::Test {
 protected:
  config::testing::ScopedSampleTables tables;
  platform::testing::ScopedSoundStandIn sound;
  std::shared_ptr<platform::SoundEngineStandIn> standIn = sound.standIn;
  SoundGroupTable table;
};

// Kinds 3 and 11 have separate columns for local and remote sources (5 and 6, 21 and 22), while
// kind 12 uses 23 for both. Kinds -1 and 16 lie outside the range and give -1.
TEST_F(SoundGroups, ColumnsByKindAndSource) {
  struct Case {
    int kind;
    bool remote;
    int column;
  } cases[] = {{0, false, 2}, {2, true, 4},    {3, false, 5},   {3, true, 6},  {11, false, 21},
               {11, true, 22}, {12, false, 23}, {12, true, 23}, {15, true, 26}, {16, false, -1}, {-1, true, -1}};
  for (const Case& c : cases) EXPECT_EQ(SoundGroupTable::ColumnOf(c.kind, c.remote), c.column) << c.kind;
}

TEST_F(SoundGroups, ListsSkipMissingAndNamelessEntriesAndAreBuiltOnce) {
  // Group 1001 kind 1: 8001, 9999 (no row), 8002 (no name), 8003.
  const auto* list = table.GetList(1001, 1, false);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].EventId, platform::SoundIdFromName("rifle_fire"));
  EXPECT_FLOAT_EQ((*list)[1].Value, 0.5f);
  // The same address comes back, so the list was kept and not rebuilt with equal content.
  EXPECT_EQ(table.GetList(1001, 1, false), list);
  EXPECT_EQ(table.BuildCount(), 1u) << "the same request builds its list once";
  EXPECT_EQ(table.GetList(1001, 3, false)->front().EventId, platform::SoundIdFromName("rifle_reload"));
  EXPECT_EQ(table.GetList(1001, 3, true)->front().EventId, platform::SoundIdFromName("rifle_view"));
  EXPECT_EQ(table.GetList(1001, 12, true), table.GetList(1001, 12, true));
  EXPECT_TRUE(table.GetList(1001, 4, false)->empty()) << "an empty column gives an empty list";
}

TEST_F(SoundGroups, PlayingByEmitterAndSource) {
  auto remote = table.Play(1001, 3, true, 77, 1);
  ASSERT_EQ(remote.size(), 1u);
  EXPECT_FLOAT_EQ(remote[0].Value, 2.0f) << "a remote source sends the value";
  // The same group and kind as above, but local: the value is sent as 0 and emitter 77 is passed
  // over for emitter 1, the last argument.
  auto local = table.Play(1001, 3, false, 77, 1);
  EXPECT_FLOAT_EQ(local[0].Value, 0.0f);
  auto posted = standIn->posted();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].emitterId, 77);
  EXPECT_EQ(posted[1].emitterId, 1) << "a local source plays on the battle's emitter";

  const size_t builds = table.BuildCount();
  // A local source would play on emitter 1, but a missing emitter stops it even so.
  EXPECT_TRUE(table.Play(301, 13, false, std::nullopt, 1).empty()) << "no emitter, nothing played";
  EXPECT_EQ(table.BuildCount(), builds + 1) << "the list is built all the same";
  EXPECT_EQ(standIn->posted().size(), 2u);

  kestrel::testing::LogCapture log;
  EXPECT_TRUE(table.Play(4242, 1, false, 5, 1).empty());
  EXPECT_EQ(log.Errors(), 1u) << "built: one error";
  // The repeated request plays nothing either, and over both calls exactly one error names emitter
  // 5.
  EXPECT_TRUE(table.Play(4242, 1, false, 5, 1).empty());
  EXPECT_EQ(log.Count(engine::LogType::Error, "on emitter 5"), 1u) << log.Dump();
  // Kind 16 has no column, so the result is null, unlike the empty list for an empty column.
  EXPECT_EQ(table.GetList(301, 16, false), nullptr);
}

}  // namespace
}  // namespace kestrel::battle
