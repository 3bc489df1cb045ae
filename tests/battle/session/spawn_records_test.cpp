// Spawn records from the battle's player records, and the battle start's
// entry resolution with the mode's and the entries' grants.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/EntryResolver.h"
#include "config/ConfigTables.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/setup_tables.gen.h"
#include "support/LogCapture.h"
#include "ui/LanguageManager.h"

namespace kestrel::battle {
namespace {

// Wraps the rows in a fresh table and hands it to one of the static setters, so a call replaces a
// whole table and does not add to it.
template <class Table, class Row>
void Install(void (*set)(std::shared_ptr<Table>), std::vector<Row> rows) {
  auto table = std::make_shared<Table>();
  table->SetRows(std::move(rows));
  set(table);
}

/// Character 1 (default appearance 100 / B 200, entries 21, 22, 23 and [24, 25]);
/// skin items 101 (kind 3: skin 101), 2 (kind 1: set 2 with skin 102, B 202), 201 (kind 2: B 201);
/// bot 7 named by text 700.
struct SpawnTables {
  SpawnTables() {
    config::CharacterRow c;
    c.SetColumn0(1);
    c.SetDefaultSkinId(100);
    c.SetDefaultSkinBId(200);
    c.SetColumn24(21);
    c.SetColumn25(22);
    c.SetColumn26(23);
    c.SetColumn28(config::IntArray{24, 25});
    Install(&config::ConfigTables::SetCharacterTable, std::vector<config::CharacterRow>{c});
    std::vector<config::SkinItemRow> items(3);
    // For kinds 3 and 2 the item's own id is also the id of the skin row, 101 or 201. For kind 1
    // the id 2 leads to the set row, which then names both skins.
    items[0].SetId(2);
    items[0].SetKind(1);
    items[1].SetId(101);
    items[1].SetKind(3);
    items[2].SetId(201);
    items[2].SetKind(2);
    Install(&config::ConfigTables::SetSkinItemTable, items);
    config::SkinSetRow set;
    set.SetColumn0(2);
    set.SetSkinId(102);
    set.SetSkinBId(202);
    Install(&config::ConfigTables::SetSkinSetTable, std::vector<config::SkinSetRow>{set});
    std::vector<config::SkinRow> skins(3);
    // Gives rows 100 to 102, and below 200 to 202, so that each skin id the tests expect can be
    // found.
    for (int i = 0; i < 3; ++i) skins[i].SetColumn0(100 + i);
    Install(&config::ConfigTables::SetSkinTable, skins);
    std::vector<config::SkinRowB> skinsB(3);
    for (int i = 0; i < 3; ++i) skinsB[i].SetColumn0(200 + i);
    Install(&config::ConfigTables::SetSkinTableB, skinsB);
    config::BotRow bot;
    bot.SetId(7);
    bot.SetNameTextId(700);
    Install(&config::ConfigTables::SetBotTable, std::vector<config::BotRow>{bot});
  }
  // The tables are global, so they are emptied here to keep one test's rows out of the next.
  ~SpawnTables() { config::ConfigTables::Clear(); }
};

// characterId is the player's id within the battle, while configId picks the character row; 1 is
// the only one installed, so 99 stands for a player without a row. The values 11 and 15 become the
// first and fifth base entries.
PlayerBattleRecord Record(uint8_t characterId, std::vector<uint32_t> cosmetics = {}, int configId = 1) {
  PlayerBattleRecord r;
  r.Field3.SetValue(characterId);
  r.Field8.SetValue(configId);
  std::vector<net::NetU32> items;
  for (uint32_t c : cosmetics) {
    net::NetU32 v;
    v.SetValue(c);
    items.push_back(v);
  }
  r.Field9 = net::NetArray<net::NetU32>(items);
  r.Field12.SetValue(11);
  r.Field13.SetValue(15);
  return r;
}

// -1 stands for a missing row, so a failed lookup shows up as a plain mismatch.
int32_t SkinOf(const CharacterSpawnInfo& s) { return s.GetSkinRow() ? s.GetSkinRow()->GetColumn0() : -1; }
int32_t SkinBOf(const CharacterSpawnInfo& s) { return s.GetSkinRowB() ? s.GetSkinRowB()->GetColumn0() : -1; }

TEST(CharacterSpawnInfoTest, CosmeticItemsOverrideInOrderAndTheObjectIdIsKindTen) {
  SpawnTables tables;
  struct Case {
    std::vector<uint32_t> items;
    int32_t skin, skinB;
    bool set;
  };
  // Items apply in list order and the last one to touch a skin wins. For {2, 101} the set gives
  // 102 and 202, then 101 replaces the first; 202 and the set row remain.
  const Case cases[] = {
      {{}, 100, 200, false},    // the character's defaults
      {{101, 2}, 102, 202, true},  // the set overrides both, the kind-3 choice too
      {{2, 101}, 101, 202, true},  // a later kind-3 item overrides only the set's skin
      {{201}, 100, 201, false},
      {{9, 101}, 101, 200, false},  // an item without a row is logged and ignored
  };
  for (const Case& c : cases) {
    kestrel::testing::LogCapture log;
    auto info = CharacterSpawnInfo::Create(Record(5, c.items), true, {1, 2});
    ASSERT_TRUE(info);
    EXPECT_EQ(SkinOf(*info), c.skin);
    EXPECT_EQ(SkinBOf(*info), c.skinB);
    EXPECT_EQ(info->GetSkinSetRow() != nullptr, c.set);
    // The size is tested first because the first case has no items, and items[0] must not be read
    // from an empty list.
    EXPECT_EQ(log.Errors(), c.items.size() && c.items[0] == 9 ? 1u : 0u);
  }
  auto info = CharacterSpawnInfo::Create(Record(5), {3});
  // The kind 10 sits from bit 54 upwards and the character id 5 from bit 32, so the two do not
  // overlap and can simply be added.
  EXPECT_EQ(info->ObjectId.value, (uint64_t{10} << 54) + (uint64_t{5} << 32));
  EXPECT_FALSE(info->IsEnemy);
  EXPECT_EQ(info->EntryIds, (std::vector<int32_t>{3}));
  EXPECT_EQ(info->GetCharacterId(), 5);
  EXPECT_EQ(info->GetConfigId(), 1);

  kestrel::testing::LogCapture log;
  EXPECT_EQ(CharacterSpawnInfo::Create(Record(6, {}, 99), false, {}), nullptr) << "no character row: no character";
  EXPECT_EQ(log.Errors(), 1u);
}

TEST(CharacterSpawnInfoTest, DisplayNames) {
  SpawnTables tables;
  PlayerBattleRecord human = Record(1);
  EXPECT_EQ(CharacterSpawnInfo::Create(human, {})->GetDisplayName(), ui::Lang::Get(CharacterSpawnInfo::kNoNameText));
  human.Field6 = net::NetString("Ana");
  EXPECT_EQ(CharacterSpawnInfo::Create(human, {})->GetDisplayName(), "Ana");
  // The copy keeps the name "Ana", so the next checks show which source wins: the bot row's text
  // first, then the record's own name.
  PlayerBattleRecord bot = human;
  net::NetS32 botId;
  botId.SetValue(7);
  bot.Field2 = botId;
  EXPECT_EQ(CharacterSpawnInfo::Create(bot, {})->GetDisplayName(), ui::Lang::Get(700)) << "the bot's name wins";
  botId.SetValue(8);
  bot.Field2 = botId;
  EXPECT_EQ(CharacterSpawnInfo::Create(bot, {})->GetDisplayName(), "Ana") << "a bot without a row keeps its name";
}

/// Entries: 30 grants [31] to itself, 31 grants [32] to itself; 40 grants [41] to allies;
/// 50 grants [51] to enemies; 60 grants [61] to allies and 61 grants [60] to allies (a cycle).
struct GrantTables : SpawnTables {
  GrantTables() {
    // The mask says who receives the grant, seen from the holder: 1 is the holder itself, 2 its
    // allies, 4 its enemies.
    auto entry = [](int id, std::vector<int32_t> grants, int32_t mask) {
      config::ConfigRow77 r;
      r.SetId(id);
      r.SetGrantedIds(config::IntArray(grants));
      r.SetTargetMask(config::IntArray{mask});
      return r;
    };
    Install(&config::ConfigTables::SetConfigTable77,
            std::vector<config::ConfigRow77>{entry(30, {31}, 1), entry(31, {32}, 1), entry(40, {41}, 2),
                                             entry(50, {51}, 4), entry(60, {61}, 2), entry(61, {60}, 2)});
  }
};

// The base list has seven entries: Field12, three from the character's columns, Field13 and two
// from its array. The id must have a resolved list, since begin() + 7 is not valid on an empty
// one.
std::vector<int32_t> Tail(int32_t characterId) {
  const auto& all = EntryResolver::GetEntries(characterId);
  return std::vector<int32_t>(all.begin() + 7, all.end());  // after the base list
}

TEST(EntryResolverTest, BaseListsAndGrantsToSelfAlliesAndEnemies) {
  GrantTables tables;
  EXPECT_EQ(EntryResolver::BuildBaseEntries(Record(1)), (std::vector<int32_t>{11, 21, 22, 23, 15, 24, 25}));

  PlayerBattleRecord a = Record(1), b = Record(2), c = Record(3), d = Record(4);
  a.Field12.SetValue(30);  // self chain: both grants land in the first pass
  b.Field12.SetValue(40);  // to allies
  c.Field12.SetValue(50);  // to enemies
  EntryResolver::Resolve({&a, &b}, {&c, &d}, nullptr);
  // Player 1 gets 31 and 32 from its own chain, 41 from its ally's entry 40 and 51 from the
  // enemy's entry 50. Player 2 gets only 51, because entry 40 serves the allies of its holder and
  // not the holder.
  EXPECT_EQ(Tail(1), (std::vector<int32_t>{31, 32, 41, 51}));
  EXPECT_EQ(Tail(2), (std::vector<int32_t>{51}));
  EXPECT_EQ(Tail(3), (std::vector<int32_t>{})) << "neither the ally grant nor its own";
  EXPECT_EQ(Tail(4), (std::vector<int32_t>{}));
  EntryResolver::Clear();
  EXPECT_FALSE(EntryResolver::HasEntries(1));
}

TEST(EntryResolverTest, ModeGrantsCyclesAndBadData) {
  GrantTables tables;
  config::BattleModeRow mode;
  mode.SetColumn22(config::IntArray{7, 8, 9});
  // The masks are matched to the grants by position, with bit 1 for team one and bit 2 for team
  // two.
  mode.SetColumn23(config::IntArray{3, 2});  // 7 to both teams, 8 to team two; shorter than the grants: 9 to nobody
  PlayerBattleRecord a = Record(1), b = Record(2), c = Record(3), twin = Record(1), rowless = Record(9, {}, 99);
  a.Field12.SetValue(60);
  kestrel::testing::LogCapture log;
  // Resolving the same players twice must give the same lists, which shows that a new call starts
  // over and does not append to the previous result.
  for (int round = 0; round < 2; ++round) {
    EntryResolver::Resolve({&a, &b, &twin}, {&c, &rowless}, &mode);
    EXPECT_EQ(Tail(1), (std::vector<int32_t>{7})) << "60 grants to allies only";
    EXPECT_EQ(Tail(2), (std::vector<int32_t>{7, 61})) << "61 grants 60 back, which a holds: the passes end";
    EXPECT_EQ(Tail(3), (std::vector<int32_t>{7, 8})) << "team two's grant";
  }
  EXPECT_FALSE(EntryResolver::HasEntries(9));
  // Two errors per round over two rounds make four.
  EXPECT_EQ(log.Errors(), 4u) << "the doubled id and the rowless player, each round";
  EXPECT_TRUE(EntryResolver::GetEntries(9).empty());
  EntryResolver::Clear();
}

TEST(EntryResolverTest, AnIdBelongsToItsFirstPlayerEvenWhenThatOneIsLeftOut) {
  GrantTables tables;
  // The first player with id 5 has no character row; the second, on the other team, has one.
  PlayerBattleRecord rowless = Record(5, {}, 99), second = Record(5), other = Record(6);
  kestrel::testing::LogCapture log;
  EntryResolver::Resolve({&rowless, &other}, {&second}, nullptr);
  EXPECT_FALSE(EntryResolver::HasEntries(5)) << "not the second player's base list under the first one's id";
  EXPECT_TRUE(EntryResolver::HasEntries(6));
  // Counted by its text, because the player without a character row logs an error of its own.
  EXPECT_EQ(log.Count(engine::LogType::Error, "doubled"), 1u) << log.Dump();
  EntryResolver::Clear();
}

}  // namespace
}  // namespace kestrel::battle
