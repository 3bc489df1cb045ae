// The table units over the packed sample set: every unit loads through the
// registry, answers its lookups, and its rules read the columns correctly.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "config/ConfigTables.h"
#include "config/tables/TableRules.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/buff_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/equipment_tables.gen.h"
#include "config/tables/item_tables.gen.h"
#include "config/tables/misc_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "support/LogCapture.h"

namespace kestrel::config {
namespace {

std::string PackedFolder() { return KESTREL_PACKED_TABLES_DIR; }

// The tables live in static state behind ConfigTables, so the tests in this suite share one load
// and read the same rows. A test that needs a changed row must work on a Clone(). Row pointers
// taken from the registry stay good just as long as the table they came from is alive, so no test
// should carry one across a call to LoadAllTables().
class SampleTables : public ::testing::Test {
 protected:
  // GoogleTest runs this once, before the first test of the suite. The capture ends with this
  // function, so its error count and text are copied into the static members for a test to check
  // later.
  static void SetUpTestSuite() {
    ConfigTables::SetTableFolder(PackedFolder());
    kestrel::testing::LogCapture log;
    ConfigTables::LoadAllTables();
    errors = log.Errors();
    dump = log.Dump();
  }
  // Declared inline so that the static members are defined and initialised here, without separate
  // definitions outside the class. They describe the first load; the reload in ResultCodeHints
  // does not touch them.
  static inline size_t errors = 0;
  static inline std::string dump;
};

TEST_F(SampleTables, EverySlotIsFilledFromTheSampleSet) {
  // The captured text is streamed into the failure message, because the load ran before this test
  // and its log would otherwise be lost.
  EXPECT_EQ(errors, 0u) << "no file missing or refused:\n" << dump;
  // The slot's name goes into each message, since a failure inside the loop would not say which
  // table it concerns.
  for (const auto& slot : detail::RegistrySlots()) {
    EXPECT_NE(slot.Load, nullptr) << slot.Name << " has no unit";
    EXPECT_NE(ConfigTables::GetByName(slot.Name), nullptr) << slot.Name;
  }
  // The first comparison proves that no slot stayed empty, while the fixed count below notices a
  // slot that was added or dropped. Changing the number of slots means changing that count too.
  EXPECT_EQ(ConfigTables::TableCount(), ConfigTables::SlotCount());
  EXPECT_EQ(ConfigTables::SlotCount(), 91u);
  EXPECT_EQ(ConfigTables::GetConstantValue8(), 100);
  EXPECT_EQ(ConfigTables::GetConstantValue6(), 99);
}

TEST_F(SampleTables, TypedGettersReturnTheLoadedTables) {
  ASSERT_NE(ConfigTables::GetCharacterTable(), nullptr);
  const CharacterRow* rook = ConfigTables::GetCharacterTable()->GetRow(1);
  ASSERT_NE(rook, nullptr);
  EXPECT_EQ(rook->GetName(), "Rook");
  EXPECT_THAT(rook->GetLoadoutList1().Values(), ::testing::ElementsAre(1001, 1004));
  // The sound id read from the character row is the key into the sound table, so this checks the
  // link between the two tables as well as both getters.
  const CharacterSoundRow* sound = ConfigTables::GetCharacterSoundTable()->GetRow(rook->GetSoundId());
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->GetColumn2(), "bank_rook");
  // The expected gauge maximum keeps the low 16 bits of 70000: 70000 - 65536 = 4464.
  EXPECT_EQ(GaugeMaximum(*rook), 70000 & 0xFFFF);

  const PhysicsObjectRow* grenade = ConfigTables::GetPhysicsObjectTable()->GetRow(301);
  ASSERT_NE(grenade, nullptr);
  EXPECT_EQ(grenade->GetAssetPath(), "objects/grenade");
  EXPECT_FLOAT_EQ(grenade->GetColumn24(), 2.5f);
  const PhysicsObjectRow* crate = ConfigTables::GetPhysicsObjectTable()->GetRow(302);
  ASSERT_NE(crate, nullptr);
  // An array cell has two distinct states without elements: HasValue() is false when there is no
  // array, and true with empty() when the array is there but has length zero.
  EXPECT_TRUE(crate->GetBuffIds().HasValue() && crate->GetBuffIds().empty()) << "an empty array, not none";
  // An id without a row gives null rather than a nearby row. The negative id shows that the sign
  // takes part in the match, since 301 does exist.
  EXPECT_EQ(ConfigTables::GetPhysicsObjectTable()->GetRow(0), nullptr);
  EXPECT_EQ(ConfigTables::GetPhysicsObjectTable()->GetRow(-301), nullptr);

  // A throwable shares its id with its physics object, so 301 finds both rows, and their effect
  // ids must agree.
  const ThrowableRow* thrown = ConfigTables::GetThrowableTable()->GetRow(grenade->GetId());
  ASSERT_NE(thrown, nullptr);
  EXPECT_FLOAT_EQ(thrown->GetColumn9(), 18.5f);
  EXPECT_EQ(thrown->GetEffectIdA(), grenade->GetEffectId16());

  const BuffRow* shield = ConfigTables::GetBuffTable()->GetRow(1);
  ASSERT_NE(shield, nullptr);
  const BuffEffectRow* effect = ConfigTables::GetBuffEffectTable()->GetRow(shield->GetEffectId());
  ASSERT_NE(effect, nullptr);
  // The effect row points on to two more tables: column 2 holds a key of table 14 and column 19 a
  // key of table 15.
  EXPECT_NE(ConfigTables::GetConfigTable14()->GetRow(effect->GetColumn2()), nullptr);
  EXPECT_NE(ConfigTables::GetConfigTable15()->GetRow(effect->GetColumn19()), nullptr);

  EXPECT_NE(ConfigTables::GetConfigTable13()->GetRow(1), nullptr);
  EXPECT_THAT(ConfigTables::GetConfigTable13()->GetRow(1)->GetColumn13().Values(), ::testing::ElementsAre(0.5f, 1.5f));
  EXPECT_EQ(ConfigTables::GetConfigTable20()->GetRow(2)->GetColumn4(), 900);
  // The row count is read at run time so that the sample can grow. Using count + 1 as an id
  // without a row relies on the ids running from 1 without gaps.
  const auto levels = static_cast<int32_t>(ConfigTables::GetConfigTable20()->Rows().size());
  EXPECT_EQ(ConfigTables::GetConfigTable20()->GetRow(levels + 1), nullptr);
  EXPECT_EQ(ConfigTables::GetConfigTable23()->GetRow(2)->GetColumn6(), 2);
}

TEST_F(SampleTables, TwoKeyTables) {
  auto t10 = ConfigTables::GetConfigTable10();
  ASSERT_NE(t10, nullptr);
  // Both keys must match. Row (3, 7) exists, yet (3, 8), which shares its first key, and (4, 7),
  // which shares its second, must both give null.
  EXPECT_THAT(t10->GetRow(3, 7)->GetColumn2().Values(), ::testing::ElementsAre(9001));
  EXPECT_EQ(t10->GetRow(3, 9)->GetColumn2().size(), 2u);
  EXPECT_EQ(t10->GetRow(3, 8), nullptr);
  EXPECT_EQ(t10->GetRow(4, 7), nullptr);
  EXPECT_EQ(ConfigTables::GetConfigTable26()->GetRow(1001, 1002)->GetColumn3(), "pair/b");
  EXPECT_EQ(ConfigTables::GetConfigTable27()->GetRow(1002, 1001)->GetColumn3(), "pair/e");
  EXPECT_EQ(ConfigTables::GetConfigTable27()->GetRow(1002, 1002), nullptr);
}

TEST_F(SampleTables, StringKeyTable) {
  auto t33 = ConfigTables::GetConfigTable33();
  ASSERT_NE(t33, nullptr);
  // The packer sorted the keys in text order: "err_banned" < "ERR_FULL" < "Timeout".
  EXPECT_EQ(t33->At(0).GetColumn1(), "err_banned");
  EXPECT_EQ(t33->GetRow("ERR_FULL")->GetColumn0(), 401);
  EXPECT_EQ(t33->GetRow("Timeout")->GetColumn3(), 0);
  // Plain byte order would put "ERR_FULL" before "err_banned", since capitals have smaller codes,
  // so the rows are not in byte order and a search over them has to compare the way the packer
  // did. Equality is still exact: a key that differs just in case finds nothing.
  EXPECT_EQ(t33->GetRow("err_full"), nullptr);
  // The two keys outside the range check that a search stops cleanly at both ends of the table
  // instead of reading past the first or last row.
  EXPECT_EQ(t33->GetRow(""), nullptr) << "sorts before every row";
  EXPECT_EQ(t33->GetRow("zzz"), nullptr) << "sorts after every row";
}

TEST_F(SampleTables, ResultCodeHints) {
  // Two rows carry code 401; the later one in the file wins.
  EXPECT_EQ(HintForResultCode(401), 9);
  EXPECT_EQ(HintForResultCode(402), 8);
  // A hint of 0 and a code without a row give the caller the same answer, nullopt, so callers need
  // not treat 0 specially.
  EXPECT_EQ(HintForResultCode(403), std::nullopt) << "hint 0 shows nothing";
  EXPECT_EQ(HintForResultCode(404), std::nullopt);
  EXPECT_EQ(HintForResultCode(0), std::nullopt);
  const ResultCodeIndex* first = CurrentResultCodes();
  ASSERT_NE(first, nullptr);
  // Three codes are counted, 401, 402 and 403: the two rows with 401 share one entry, and 403 has
  // its entry even though its hint is 0.
  EXPECT_EQ(first->size(), 3u);
  // Comparing addresses shows that the second call returned the same index object instead of
  // building another.
  EXPECT_EQ(CurrentResultCodes(), first) << "built once per table";

  // A reload gives new rows; the index follows them.
  auto before = ConfigTables::GetConfigTable33();
  // The variable before still owns the old table during the reload. The new table therefore cannot
  // be placed at the same address, and the inequality below really proves that it was replaced.
  ConfigTables::LoadAllTables();
  ASSERT_NE(ConfigTables::GetConfigTable33(), before);
  // The row with code 402 is "err_banned", the first in key order. Comparing its address, not its
  // contents, catches an index that still points into the old table, whose rows would hold equal
  // values.
  EXPECT_EQ(CurrentResultCodes()->Find(402), &ConfigTables::GetConfigTable33()->At(0));
}

TEST_F(SampleTables, UnloadedUnitLoadsOnlyWhenAsked) {
  // The registry gives null for this name although the packed folder has a file for it, so the
  // test reads the bytes itself and hands them to the type's own Load.
  EXPECT_EQ(ConfigTables::GetByName("ConfigTable29"), nullptr);
  // Binary mode matters: in text mode some platforms translate line endings, which would corrupt
  // the packed bytes.
  std::ifstream in(PackedFolder() + "/ConfigTable29.tbl", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function named bytes.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto t29 = ConfigTable29::Load(bytes);
  ASSERT_NE(t29, nullptr);
  EXPECT_EQ(t29->GetRow(1)->GetColumn1(), "unused");
}

TEST_F(SampleTables, EquipmentControllerStateSlots) {
  const EquipmentControllerRow* row = ConfigTables::GetEquipmentControllerTable()->GetRow(1001);
  ASSERT_NE(row, nullptr);
  // Slots 2 and 23 are the two ends of the valid range, and 1 and 24 lie just outside it. An
  // off-by-one in the mapping from slot to column would show at one of these four.
  EXPECT_EQ(StateIdOf(*row, 2), row->GetStateId2());
  EXPECT_EQ(StateIdOf(*row, 18), 3018);
  EXPECT_EQ(StateIdOf(*row, 23), row->GetStateId23());
  EXPECT_EQ(StateIdOf(*row, 1), std::nullopt);
  EXPECT_EQ(StateIdOf(*row, 24), std::nullopt);
  EXPECT_EQ(ConfigTables::GetEquipmentControllerTable()->GetRow(999), nullptr);
}

TEST_F(SampleTables, MotionLinksByColumnName) {
  const ConfigRow12* row = ConfigTables::GetConfigTable12()->GetRow(1001);
  ASSERT_NE(row, nullptr);
  // The name is that of a column in the file. An unknown name and a column that does not hold an
  // int both give nullopt, so a caller cannot tell the two cases apart.
  EXPECT_EQ(row->GetIntByName("standing"), 202);
  EXPECT_EQ(row->GetIntByName("rope_entry_railing"), row->GetColumn51());
  EXPECT_EQ(row->GetIntByName("name"), std::nullopt) << "a string column";
  EXPECT_EQ(row->GetIntByName("NoSuchMotion"), std::nullopt);

  // Every motion state names one int column, in column order (state n is column n + 1).
  std::map<int32_t, int32_t> values = MotionColumnValues(ConfigTables::GetConfigTable12().get(), 1001);
  // States run from 1 to 50, so state 1 reads column 2, state 26 column 27 and state 50 column 51.
  // The names for 0 and 51, just outside that range, are empty.
  ASSERT_EQ(values.size(), 50u);
  EXPECT_EQ(values[1], row->GetColumn2());
  EXPECT_EQ(values[26], row->GetColumn27());
  EXPECT_EQ(values[50], row->GetColumn51());
  EXPECT_EQ(MotionStateName(0), "");
  EXPECT_EQ(MotionStateName(51), "");

  // The capture starts after the successful lookups, so the single error counted below belongs to
  // the missing id 999.
  kestrel::testing::LogCapture log;
  EXPECT_TRUE(MotionColumnValues(ConfigTables::GetConfigTable12().get(), 999).empty());
  EXPECT_EQ(log.Count(engine::LogType::Error, "999"), 1u) << log.Dump();
}

TEST_F(SampleTables, AppearancePartPicking) {
  const CharacterRow& rook = *ConfigTables::GetCharacterTable()->GetRow(1);
  auto sets = ConfigTables::GetSkinSetTable();
  // 301 is a set, 102 a part A item, 202 a part B item, 7 an item of another kind.
  auto kind = [](int32_t id) { return id == 301 ? 1 : id == 102 ? 3 : id == 202 ? 2 : 4; };
  // Items are applied in list order on top of the character's own parts, and the last one that
  // touches a part wins. For {301, 102} the pair goes from 101/201 to 103/203 with the set, then
  // to 102/203 with the part A item.
  struct Case {
    std::vector<int32_t> items;
    int32_t a, b;
  } cases[] = {
      {{}, 101, 201},
      {{301}, 103, 203},
      {{301, 102}, 102, 203},  // a later part A replaces the set's
      {{202, 301}, 103, 203},  // the set replaces an earlier part B
      {{7}, 101, 201},
      {{999}, 101, 201},  // kind of an unknown item: nothing
  };
  for (const Case& c : cases) {
    SkinParts p = PickSkinParts(rook, c.items, kind, sets.get());
    EXPECT_EQ(p.PartA, c.a);
    EXPECT_EQ(p.PartB, c.b);
  }
  EXPECT_NE(ConfigTables::GetSkinTable()->GetRow(103), nullptr);
  EXPECT_NE(ConfigTables::GetSkinTableB()->GetRow(203), nullptr);

  // The arguments after the row are part A, part B and the set. Here part A is 0 and falls back to
  // the character's 101, 202 is kept, and -1 stands for no set.
  SkinParts m = ResolveModelParts(&rook, 0, 202, -1, sets.get());
  EXPECT_EQ(m.PartA, 101);
  EXPECT_EQ(m.PartB, 202);
  // With a set given, its parts win over both explicit ones: 102 and 202 are passed in, and part A
  // comes out as the set's 103.
  m = ResolveModelParts(&rook, 102, 202, 301, sets.get());
  EXPECT_EQ(m.PartA, 103);
  EXPECT_EQ(m.SetId, 301);

  const SkinSetRow& set = *sets->GetRow(301);
  ASSERT_EQ(set.GetColumn7().size(), 2u);
  // An attachment must split into exactly two parts. Text with three is refused as a whole, not
  // cut down to its first two.
  EXPECT_EQ(SplitAttachment(set.GetColumn7()[0]), std::make_pair(std::string("hand_r"), std::string("sword")));
  EXPECT_EQ(SplitAttachment(set.GetColumn7()[1]), std::nullopt);
  EXPECT_EQ(SplitAttachment("a,b,c"), std::nullopt);
  const std::string_view defaults[] = {"s0", "s1", "s2", "s3", "s4"};
  // The default name is used when there is no set, and also for stage 0 of this set. There are
  // five defaults, so stage 5 is past the end and gives nullopt.
  EXPECT_EQ(StageName(0, &set, defaults), "s0");
  EXPECT_EQ(StageName(4, nullptr, defaults), "s4");
  EXPECT_EQ(StageName(5, &set, defaults), std::nullopt);
}

TEST_F(SampleTables, BuffDisplayAndTint) {
  const ConfigRow14& bar = *ConfigTables::GetConfigTable14()->GetRow(1);
  const ConfigRow14& timer = *ConfigTables::GetConfigTable14()->GetRow(2);
  EXPECT_FLOAT_EQ(ShownBuffValue(bar, 150.0f), 100.0f);
  EXPECT_FLOAT_EQ(ShownBuffValue(bar, 20.0f), 20.0f);
  // 12.5 lies a quarter of the way from 10 to 20, yet the result is 0.5, so progress is not simply
  // the share of that span. The next check, at 21, shows that it stops at 1.
  EXPECT_FLOAT_EQ(BuffProgress(bar, 12.5f, 10.0f, 20.0f), 0.5f);
  EXPECT_FLOAT_EQ(BuffProgress(bar, 21.0f, 10.0f, 20.0f), 1.0f);
  EXPECT_FLOAT_EQ(BuffProgress(timer, 10.0f, 10.0f, 20.0f), 1.0f) << "no length";

  const ConfigRow15& red = *ConfigTables::GetConfigTable15()->GetRow(1);
  // The position is held between 0 and 1, so -1 gives the first colour and 2 the second. In
  // between, the four components are mixed linearly: at 0.5 alpha is (1 + 0.5) / 2 = 0.75.
  EXPECT_EQ(BuffTint(red, -1.0f), (Rgba{1, 0, 0, 1}));
  EXPECT_EQ(BuffTint(red, 2.0f), (Rgba{0, 0, 1, 0.5f}));
  EXPECT_EQ(BuffTint(red, 0.5f), (Rgba{0.5f, 0, 0.5f, 0.75f}));

  kestrel::testing::LogCapture log;
  const ConfigRow15& shortRow = *ConfigTables::GetConfigTable15()->GetRow(2);
  // Components that the row lacks come out as 1, so a short colour still gives a usable, opaque
  // value, and the fault is reported in the log.
  EXPECT_EQ(BuffTint(shortRow, 0.0f), (Rgba{1, 1, 1, 1}));
  EXPECT_EQ(BuffTint(shortRow, 1.0f), (Rgba{0.5f, 1, 1, 1}));
  EXPECT_EQ(log.Count(engine::LogType::Error, "colour components"), 2u) << "one line per column: " << log.Dump();

  // Channels are bytes scaled by 255, so an alpha of 128 becomes about 0.502 and not exactly one
  // half.
  EXPECT_EQ(ColourOf(*ConfigTables::GetConfigTable25()->GetRow(2)), (Rgba{1, 0, 0, 128 / 255.0f}));
}

TEST_F(SampleTables, BattleModeItemLists) {
  const BattleModeRow& solo = *ConfigTables::GetBattleModeTable()->GetRow(1);
  EXPECT_EQ(solo.GetColumn3(), "Solo");
  // An id can belong to more than one list: 502 appears in both, 501 just in list 0.
  EXPECT_EQ(ModeItemIdsForList(solo, 0), (std::vector<int32_t>{501, 502}));
  EXPECT_EQ(ModeItemIdsForList(solo, 1), (std::vector<int32_t>{502}));
  // The change is made on a copy, because the row in the registry is shared with the other tests.
  // With flags {0}, 501 has flag 0 and 502 has no flag at all, so list 0 ends up empty.
  BattleModeRow odd = solo.Clone();
  odd.SetColumn23(IntArray{0});  // flags shorter than ids: the rest count as 0
  EXPECT_TRUE(ModeItemIdsForList(odd, 0).empty());
}

TEST_F(SampleTables, EntryGoalsVolumesAndPeriods) {
  EXPECT_TRUE(IsVolumeRowUsable(ConfigTables::GetConfigTable06()->GetRow(1)));
  EXPECT_FALSE(IsVolumeRowUsable(ConfigTables::GetConfigTable06()->GetRow(2)));
  EXPECT_FALSE(IsVolumeRowUsable(nullptr));

  const ConfigRow04& goal = *ConfigTables::GetConfigTable04()->GetRow(100);  // "7-3", "9-1"
  // Turns a map into the lookup function that the rule takes, with nullopt for an id that is not
  // in the map. The inner lambda keeps its own copy of the map, as the parameter is gone once the
  // outer one returns.
  auto counts = [](std::map<int32_t, int32_t> m) {
    return [m](int32_t id) -> std::optional<int32_t> {
      auto it = m.find(id);
      return it == m.end() ? std::nullopt : std::optional<int32_t>(it->second);
    };
  };
  // Each requirement is an id and the least count needed, and all must hold. Exactly 3 of id 7 is
  // enough and 10 is too, but 2 fails, as does having no count for 7.
  EXPECT_TRUE(RequirementsMet(goal, counts({{7, 3}, {9, 1}})));
  EXPECT_TRUE(RequirementsMet(goal, counts({{7, 10}, {9, 2}})));
  EXPECT_FALSE(RequirementsMet(goal, counts({{7, 2}, {9, 1}})));
  EXPECT_FALSE(RequirementsMet(goal, counts({{9, 1}})));
  EXPECT_EQ(ParseRequirement("12-5"), std::make_pair(12, 5));
  // The text must be two whole numbers around one dash; a missing half, letters or a third number
  // refuse it.
  for (const char* bad : {"12", "a-1", "1-2-3", "-", "1-"}) EXPECT_EQ(ParseRequirement(bad), std::nullopt) << bad;

  const ConfigRow03& entry = *ConfigTables::GetConfigTable03()->GetRow(10);
  // The text is read as UTC, whatever the machine's time zone: 1714566600 is 2024-05-01 12:30:00
  // UTC. The epoch check below would be off by the local offset otherwise.
  EXPECT_EQ(ParseDateTimeSeconds(entry.GetColumn15()), 1714566600);
  EXPECT_EQ(ParseDateTimeSeconds("1970-01-01 00:00:00"), 0);
  EXPECT_EQ(ParseDateTimeSeconds("2024-02-29 23:59:59"), 1709251199);
  // The refused texts cover an empty string, 29 February in a year that is not a leap year, a date
  // without a time, hour 24 and stray characters after a number.
  for (const char* bad : {"", "2023-02-29 00:00:00", "2024-01-01", "2024-01-01 24:00:00", "2024-1-1x 0:0:0"}) {
    EXPECT_EQ(ParseDateTimeSeconds(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace kestrel::config

namespace kestrel::config {
namespace {

TEST_F(SampleTables, EntryPickAndParts) {
  // Order values 0, 5 and 5 (ids 10, 20, 30): the larger id of the two fives.
  const EntryOrder three[] = {{10, 0, 0}, {20, 5, 0}, {30, 5, 0}};
  EXPECT_EQ(PickPresentedEntry(three), 30);
  // The tie on order 5 is now between 20 and a smaller id placed after it, so the result cannot
  // come from taking the last entry in the list.
  const EntryOrder spec[] = {{10, 0, 0}, {20, 5, 0}, {5, 5, 0}};
  EXPECT_EQ(PickPresentedEntry(spec), 20);
  const EntryOrder done[] = {{10, 1, 3}, {20, 7, 0}, {30, -1, 0}};
  EXPECT_EQ(PickPresentedEntry(done), 20) << "state 3 and order 0 or less never take part";
  const EntryOrder none[] = {{10, 0, 0}, {20, 4, 3}};
  EXPECT_EQ(PickPresentedEntry(none), std::nullopt);

  auto t03 = ConfigTables::GetConfigTable03();
  // The raw pointer outlives the temporary smart pointer because the registry also owns the table.
  // A reload within this test would leave it dangling.
  auto t04 = ConfigTables::GetConfigTable04().get();
  auto t02 = ConfigTables::GetConfigTable02().get();
  const ConfigRow03& kind4 = *t03->GetRow(10);  // goals 100, 101
  const ConfigRow03& kind6 = *t03->GetRow(20);  // groups 1, 2
  const ConfigRow03& kind8 = *t03->GetRow(30);  // goal 101
  // The class decides which columns of an entry are read: deadline and goals for kinds 4 and 8,
  // member groups for kind 6.
  EXPECT_EQ(EntryClassOf(4), EntryClass::Deadline);
  EXPECT_EQ(EntryClassOf(8), EntryClass::Deadline);
  EXPECT_EQ(EntryClassOf(6), EntryClass::Groups);
  EXPECT_EQ(EntryClassOf(5), EntryClass::Plain);

  std::vector<EntryGoal> goals = EntryGoals(kind4, t04);
  ASSERT_EQ(goals.size(), 2u);
  EXPECT_EQ(goals[0].Id, 100);
  EXPECT_EQ(goals[1].Limit, 2);
  EXPECT_EQ(EntryGoals(kind8, t04).size(), 1u) << "kind 8 like kind 4";
  EXPECT_EQ(EntryDeadlineSeconds(kind8), *ParseDateTimeSeconds("2030-01-01 00:00:00"));
  ConfigRow03 gap = kind4.Clone();
  // Goal 101 has a row but comes after the unknown 555, so it is dropped too and one goal remains.
  gap.SetColumn18(IntArray{100, 555, 101});
  EXPECT_EQ(EntryGoals(gap, t04).size(), 1u) << "ends at the first goal without a row";

  // Kind 6 reads its groups and never the deadline or goals.
  EXPECT_EQ(EntryMemberGroups(kind6, t02), (std::map<int32_t, int32_t>{{11, 1}, {12, 1}, {13, 1}, {21, 2}}));
  // The copy gets a valid deadline and a real goal, so the empty results below can come from the
  // entry's kind alone and not from missing data.
  ConfigRow03 groupsWithDeadline = kind6.Clone();
  groupsWithDeadline.SetColumn15("2024-05-01 12:30:00");
  groupsWithDeadline.SetColumn18(IntArray{100});
  EXPECT_EQ(EntryDeadlineSeconds(groupsWithDeadline), std::nullopt);
  EXPECT_TRUE(EntryGoals(groupsWithDeadline, t04).empty());
  EXPECT_TRUE(EntryMemberGroups(kind4, t02).empty());
  ConfigRow03 missing = kind6.Clone();
  // Group 9 has no row and is skipped while group 2 is still read. This differs from goals, where
  // the first missing row ends the list.
  missing.SetColumn17(IntArray{9, 2});
  EXPECT_EQ(EntryMemberGroups(missing, t02), (std::map<int32_t, int32_t>{{21, 2}}));

  auto counts = [](int32_t id) -> std::optional<int32_t> { return id == 7 ? std::optional<int32_t>(5) : 1; };
  // The row's limit for goal 101 is 2, as seen in goals[1] above. A done count of 1 is below it
  // and passes, 2 is not, and 2 passes again once the limit given is 3.
  const int32_t limit = t04->GetRow(101)->GetColumn4();
  EXPECT_TRUE(CanCompleteGoal(t04, 101, 1, limit, counts));
  EXPECT_FALSE(CanCompleteGoal(t04, 101, 2, limit, counts)) << "the count reached the limit";
  EXPECT_FALSE(CanCompleteGoal(t04, 101, 2, 1, counts)) << "a record's lowered limit holds over the row's";
  EXPECT_TRUE(CanCompleteGoal(t04, 101, 2, limit + 1, counts)) << "and a raised one";
  EXPECT_FALSE(CanCompleteGoal(t04, 999, 0, limit, counts));
}

TEST_F(SampleTables, LevelThresholds) {
  auto t20 = ConfigTables::GetConfigTable20().get();  // starts 0, 100, 250, ...; spans 0, 100, 150, ...
  // The highest level is the table's last row, however many the sample has.
  const auto top = static_cast<int32_t>(t20->Rows().size());
  ASSERT_GE(top, 3);
  EXPECT_EQ(LevelStart(t20, top + 1), INT32_MAX);
  // The second value counts from the start of the given level, not from zero. Level 1 with 260
  // passes the start of level 3 at 250, which leaves 10 gained, and the amount needed is the span
  // of level 4. At the top level the needed amount is INT32_MAX and the gain keeps growing.
  struct Case {
    int32_t level;
    int64_t within;
    int32_t expectLevel;
    int64_t gained, needed;
  } cases[] = {
      {1, 0, 1, 0, 100},
      {1, 99, 1, 99, 100},
      {1, 100, 2, 0, 150},
      {1, 260, 3, 10, LevelSpan(t20, 4)},
      {2, 40, 2, 40, 150},
      {top, 100000, top, 100000, INT32_MAX},  // never beyond the last level with a row
      {1, 1000000, top, 1000000 - LevelStart(t20, top), INT32_MAX},
  };
  for (const Case& c : cases) {
    LevelProgress p = ProgressOf(t20, c.level, c.within);
    EXPECT_EQ(p.Level, c.expectLevel) << c.level << "+" << c.within;
    EXPECT_EQ(p.Gained, c.gained) << c.level << "+" << c.within;
    EXPECT_EQ(p.Needed, c.needed) << c.level << "+" << c.within;
  }
  // Level 2 needs 150 to reach level 3, so 75 is half of it.
  EXPECT_DOUBLE_EQ(ProgressOf(t20, 2, 75).Fraction(), 0.5);
  EXPECT_EQ(ScriptRewardId(t20->GetRow(2)), 900);
  EXPECT_EQ(ScriptRewardId(t20->GetRow(3)), std::nullopt);
  // Without a table the given level is kept rather than lost.
  EXPECT_EQ(ProgressOf(nullptr, 1, 5).Level, 1);
}

TEST_F(SampleTables, CharacterEntryAvailability) {
  auto t23 = ConfigTables::GetConfigTable23().get();
  // A period is a start and an end. The start is included and the end is not, so {100, 200} covers
  // 100 to 199. An end of 0 means no end, and a start of -1 means the entry is never open.
  const EntryPeriod open{100, 0}, window{100, 200}, unset{-1, 0};
  EXPECT_TRUE(IsEntryAvailable(1, std::nullopt, &open, 100));
  EXPECT_FALSE(IsEntryAvailable(1, std::nullopt, &open, 99));
  EXPECT_TRUE(IsEntryAvailable(1, std::nullopt, &window, 199));
  EXPECT_FALSE(IsEntryAvailable(1, std::nullopt, &window, 200));
  EXPECT_FALSE(IsEntryAvailable(1, std::nullopt, &unset, 1000));
  EXPECT_FALSE(IsEntryAvailable(1, std::nullopt, nullptr, 1000));
  EXPECT_TRUE(IsEntryAvailable(1, 1, nullptr, 0)) << "the entry kept apart";
  // The exemption applies when the second argument equals the entry's own id. Here it names entry
  // 2, so entry 1 still needs a period.
  EXPECT_FALSE(IsEntryAvailable(1, 2, nullptr, 0));

  EXPECT_EQ(UnavailableHintId(t23->GetRow(1)), std::nullopt) << "column 9 of 0 shows no hint";
  EXPECT_EQ(UnavailableHintId(t23->GetRow(2)), 3);
  EXPECT_EQ(EntryTextHintId(t23->GetRow(2)), 2);
  EXPECT_EQ(EntryTextHintId(t23->GetRow(9)), std::nullopt);

  // Started entries first by id; the rest by column 10 (entry 1 has 5, entry 2 has 1).
  std::vector<int32_t> ids{1, 2, 77};
  // The ids are sorted in place, so each later call starts from the order the last one left. Entry
  // 77 has no row and goes last while it is not started.
  SortEntries(ids, t23, [](int32_t) { return false; });
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 1, 77}));
  SortEntries(ids, t23, [](int32_t id) { return id == 1; });
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 77}));
  SortEntries(ids, t23, [](int32_t id) { return id == 77; });
  EXPECT_EQ(ids, (std::vector<int32_t>{77, 2, 1})) << "a started entry leads even without a row";
}

TEST_F(SampleTables, MotionSoundsAndThrowMarkers) {
  auto t10 = ConfigTables::GetConfigTable10().get();
  auto t11 = ConfigTables::GetConfigTable11().get();
  // The list puts table 11's sound first and then those of the transition row: 9001 is the value
  // TwoKeyTables reads from row (3, 7) of table 10. Either source may be missing without silencing
  // the other. With the flag set, 9002 comes back alone.
  EXPECT_EQ(MotionChangeSounds(t11, t10, 3, 7, false), (std::vector<int32_t>{8003, 9001}));
  EXPECT_EQ(MotionChangeSounds(t11, t10, 3, 7, true), (std::vector<int32_t>{9002}));
  EXPECT_EQ(MotionChangeSounds(t11, t10, 1, 3, false), (std::vector<int32_t>{31001})) << "no transition row";
  EXPECT_EQ(MotionChangeSounds(t11, t10, 4, 1, false), (std::vector<int32_t>{9005})) << "no entered row";

  const ThrowableRow& grenade = *ConfigTables::GetThrowableTable()->GetRow(301);
  auto keys = MarkerGradient(grenade, ConfigTables::GetConfigTable25().get());
  EXPECT_FLOAT_EQ(keys[0].Time, 0.3f);
  EXPECT_EQ(keys[0].Colour, (Rgba{1, 1, 1, 1}));
  EXPECT_FLOAT_EQ(keys[1].Time, 0.9f);
  EXPECT_EQ(keys[1].Colour, (Rgba{1, 0, 0, 128 / 255.0f}));
  ThrowableRow odd = grenade.Clone();
  // Both columns are changed on one copy. The second key's colour then falls back to opaque white,
  // and the second marker's scale drops from 0.3 to 0.
  odd.SetColumn19(404);
  odd.SetColumn15(0);
  EXPECT_EQ(MarkerGradient(odd, ConfigTables::GetConfigTable25().get())[1].Colour, (Rgba{1, 1, 1, 1}));
  EXPECT_FLOAT_EQ(SecondMarkerScale(grenade), 0.3f);
  EXPECT_FLOAT_EQ(SecondMarkerScale(odd), 0.0f);
}

TEST_F(SampleTables, CharacterItems) {
  const CharacterRow& rook = *ConfigTables::GetCharacterTable()->GetRow(1);
  std::vector<int32_t> items = CharacterItemIds(rook, 900, 901);
  // The order is fixed: the first given id, then the character's own items from column 24 on, the
  // second given id in fifth place, and the contents of column 28 after that. The size is asserted
  // first because index 4 is read below.
  ASSERT_GE(items.size(), 5u);
  EXPECT_EQ(items[0], 900);
  EXPECT_EQ(items[1], rook.GetColumn24());
  EXPECT_EQ(items[4], 901);
  EXPECT_EQ(items.size(), 5 + rook.GetColumn28().size());
  EXPECT_EQ(DefaultLoadout(rook)[0], 1001);
  // A default-built row has no loadout, and the result is four zeros, so callers always get four
  // places to read.
  CharacterRow bare;
  EXPECT_EQ(DefaultLoadout(bare), (std::array<int32_t, 4>{0, 0, 0, 0}));
  EXPECT_FALSE(IsListedCharacter(bare));

  BuffRow buff;
  buff.SetColumn16(2.0f);
  // The value grows with time since the start: 1 + 2 * (12.5 - 10) = 6, with column 16 as the rate
  // per second.
  EXPECT_FLOAT_EQ(BuffCurrentValue(buff, 1.0f, 10.0f, 12.5f), 6.0f);
}

}  // namespace
}  // namespace kestrel::config
