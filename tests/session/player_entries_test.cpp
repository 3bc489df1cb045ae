// The player's registry entries: summary, key-value, group, counter,
// character and skin entries, with the change notices each update sends.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/ConfigTables.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/lobby.gen.h"
#include "session/ServerTime.h"
#include "session/player/CharacterEntries.h"
#include "session/player/PlayerEntries.h"
#include "support/LogCapture.h"

namespace kestrel::session {
namespace {

// Builds one key-value record: field 0 holds the key as text, even for numeric keys, and field 1
// the value.
std::shared_ptr<net::LobbyRecord016> Pair(const std::string& key, int64_t value) {
  auto pair = std::make_shared<net::LobbyRecord016>();
  pair->SetField0(key);
  pair->SetField1(value);
  return pair;
}

// Builds an owned character: field 0 is its id, fields 9 and 10 are the start and end of its
// window. Field 7 is derived from the id, 71 for character 1, so a test can tell whose record was
// copied.
std::shared_ptr<net::LobbyRecord002> Owned(int64_t id, int64_t start = 0, int64_t end = 0) {
  auto record = std::make_shared<net::LobbyRecord002>();
  record->SetField0(id);
  record->SetField7(70 + id);
  record->SetField9(start);
  record->SetField10(end);
  return record;
}

// Subscribes one handler to four events of a single player, so notices_ is the sum over all of
// them and a test can also prove that nothing was sent. The registry, the tables and both clocks
// are process-wide, and the destructor resets them for the next test.
class PlayerEntriesTest : public ::testing::Test {
 protected:
  PlayerEntriesTest() {
    for (int event : {EntryEvents::Player(), EntryEvents::KeyValues(), EntryEvents::Groups(), EntryEvents::Characters()}) {
      ChangeNotifier::Subscribe(kId, event, counter_);
    }
  }
  ~PlayerEntriesTest() override {
    for (int event : {EntryEvents::Player(), EntryEvents::KeyValues(), EntryEvents::Groups(), EntryEvents::Characters()}) {
      // The handler captures this, so it must be off the static notifier before the fixture is
      // gone. Removal needs the same handler object that was subscribed.
      ChangeNotifier::Unsubscribe(kId, event, counter_);
    }
    DataRegistry::GetInstance().Clear();
    config::ConfigTables::Clear();
    ServerTime::GetInstance().SetTimestamp(0);
    net::LobbyConnectionManager::GetInstance().SetTimeValue(0);
  }
  static constexpr int kId = 42;
  int notices_ = 0;
  ChangeNotifier::Handler counter_{[this](int) { ++notices_; }};
};

TEST_F(PlayerEntriesTest, PlayerEntryIsAddedSilentlyThenRefilledWithANotice) {
  net::LobbyRecord079 record;
  record.SetField0("Ada");
  record.SetField1(5);
  record.SetField2(6);
  record.SetField4(4);
  record.SetField9("motto");
  record.SetField11(11);
  record.SetField12(1000);
  record.SetField13(13);
  // The first update creates the entry and sends no notice. Later updates fill the same object and
  // send one each.
  PlayerEntry::Update(kId, &record);
  EXPECT_EQ(notices_, 0);
  auto entry = PlayerEntry::Get(kId);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetName(), "Ada");
  EXPECT_EQ(entry->GetValue2(), 6);
  EXPECT_EQ(entry->GetStartTime(), 1000);
  EXPECT_EQ(entry->GetDetail().text9, "motto");
  EXPECT_EQ(entry->GetDetail().value11, 11);

  PlayerEntry::Update(kId, nullptr);  // refilled in place: empty, zero, the id kept
  EXPECT_EQ(notices_, 1);
  EXPECT_EQ(PlayerEntry::Get(kId), entry);
  EXPECT_EQ(entry->GetName(), "");
  EXPECT_EQ(entry->GetPlayerId(), kId);
  EXPECT_EQ(entry->GetDetail().value4, 0);

  net::Lobby1038Request change;
  change.SetField1(21);
  change.SetField2(12);
  // The two fields land crosswise: field 1 of the change becomes value 2, and field 2 becomes
  // value 1.
  entry->ApplyValueChange(change);
  EXPECT_EQ(entry->GetValue1(), 12);
  EXPECT_EQ(entry->GetValue2(), 21);
  PlayerEntry::SetDetail(kId, 9, "text");
  EXPECT_EQ(entry->GetDetail().value4, 9);
  // One notice came from the refill, one from the value change and one from the detail.
  EXPECT_EQ(notices_, 3);

  kestrel::testing::LogCapture log;
  // Player 7 has no entry. Each setter logs an error and creates none.
  PlayerEntry::SetName(7, "Nobody");
  PlayerEntry::SetValue11(7, 1);
  EXPECT_EQ(log.Errors(), 2u);
  EXPECT_FALSE(DataRegistry::GetInstance().Contains(7));
}

// Both the starting day and the current day are counted, so the result is the difference in
// calendar days plus one.
TEST_F(PlayerEntriesTest, DaysSinceStartCountCalendarDaysInServerTime) {
  PlayerEntry entry;
  constexpr int64_t kDay = 86400;
  // A whole multiple of a day's seconds is midnight, which lets the cases sit right at the day's
  // edge.
  const int64_t today = 20000 * kDay;
  entry.SetStartTime(today - 1);  // 23:59:59 yesterday
  ServerTime::GetInstance().SetTimestamp(today + 1);
  // Only two seconds have passed, but midnight lies between them, so this is already day 2.
  EXPECT_EQ(entry.GetDaysSinceStart(), 2);
  // The start is later than the current time but on the same day, which still counts as day 1.
  entry.SetStartTime(today + 100);
  EXPECT_EQ(entry.GetDaysSinceStart(), 1);
  entry.SetStartTime(0);
  // A start of 0 is day 0 and today is day 20000, so 20000 - 0 + 1 gives 20001.
  EXPECT_EQ(entry.GetDaysSinceStart(), 20001);
}

TEST_F(PlayerEntriesTest, KeyValuesMergeAndAreReadByTextOrNumber) {
  std::vector<std::shared_ptr<net::LobbyRecord016>> first{Pair("7", 70), Pair("a", 1), Pair("a", 2)};
  KeyValueEntry::Update(kId, &first);
  EXPECT_EQ(notices_, 0);
  std::vector<std::shared_ptr<net::LobbyRecord016>> second{Pair("b", 3)};
  KeyValueEntry::Update(kId, &second);
  // A null list removes nothing, as the lookups below show, but it still sends a notice. With the
  // silent first update that makes two.
  KeyValueEntry::Update(kId, nullptr);
  EXPECT_EQ(notices_, 2);
  auto entry = KeyValueEntry::Get(kId);
  EXPECT_EQ(entry->TryGet("a"), 2);  // a later equal key wins
  EXPECT_EQ(entry->TryGet("b"), 3);
  // A number finds the entry stored under its decimal text, so 7 and "7" read the same value.
  EXPECT_EQ(entry->TryGet(7), 70);
  EXPECT_EQ(entry->TryGet("7"), 70);
  // A missing key reads as 0, which a caller cannot tell from a stored 0.
  EXPECT_EQ(entry->TryGet("missing"), 0);
}

TEST_F(PlayerEntriesTest, GroupsAreReplacedByEachListAndSetOneByOne) {
  auto group = std::make_shared<net::LobbyRecord009>();
  group->SetField0("season");
  group->SetField1({Pair("1", 10)});
  std::vector<std::shared_ptr<net::LobbyRecord009>> groups{group};
  GroupTableEntry::Update(kId, &groups);
  ASSERT_NE(GroupTableEntry::GetGroup(kId, "season"), nullptr);
  EXPECT_EQ(GroupTableEntry::GetGroup(kId, "season")->GetByNumber(1), 10);
  // Unlike the key-value entry, a null list here empties the entry, since each list replaces all
  // groups.
  GroupTableEntry::Update(kId, nullptr);
  EXPECT_EQ(notices_, 1);
  EXPECT_EQ(GroupTableEntry::Get(kId)->GetTables().Count(), 0u);
  // The groups were just emptied, so setting a single value has to create the group as well.
  GroupTableEntry::Update(kId, "made", "k", 4);
  EXPECT_EQ(GroupTableEntry::GetGroup(kId, "made")->Get("k"), 4);
  // A player without an entry gives null, just as an unknown group would.
  EXPECT_EQ(GroupTableEntry::GetGroup(99, "made"), nullptr);
}

TEST_F(PlayerEntriesTest, CounterTablesParseTheirKeysAndLogWhatIsNoNumber) {
  // Reset only names the current table from the prefix and the number. The table itself does not
  // exist until SetTable fills it, hence the null below.
  auto entry = CounterTablesEntry::Reset(kId, 3);
  EXPECT_EQ(entry->GetCurrentName(), std::string(CounterTablesEntry::kPrefix) + "3");
  EXPECT_EQ(CounterTablesEntry::GetCurrentTable(kId), nullptr);
  std::vector<std::shared_ptr<net::LobbyRecord016>> pairs{Pair("5", 50), Pair("five", 1), Pair("6", 60)};
  kestrel::testing::LogCapture log;
  entry->SetTable(*entry->GetCurrentName(), &pairs);
  // The key "five" is logged and skipped, while the pairs before and after it are kept.
  EXPECT_EQ(log.Errors(), 1u);
  auto table = CounterTablesEntry::GetCurrentTable(kId);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Values(), (std::map<int32_t, int64_t>{{5, 50}, {6, 60}}));
  EXPECT_EQ(table->GetByText("6", -1), 60);
  // Text that finds no value gives the caller's default.
  EXPECT_EQ(table->GetByText("x", -1), -1);
  std::map<std::string, int64_t> copy{{"old", 1}};
  // The copy replaces what the target held, so "old" is gone afterwards. A null target is refused
  // with false.
  EXPECT_TRUE(table->CopyTo(&copy));
  EXPECT_EQ(copy, (std::map<std::string, int64_t>{{"5", 50}, {"6", 60}}));
  EXPECT_FALSE(table->CopyTo(nullptr));
  // An empty table name raises an exception, where a bad key in a list is only logged.
  EXPECT_THROW(entry->SetValue("", "1", 1), std::invalid_argument);
  // A new number starts again with no tables.
  CounterTablesEntry::Reset(kId, 4);
  // The entry obtained before the second Reset is the one emptied, so pointers held by callers see
  // the change.
  EXPECT_EQ(entry->Count(), 0u);
  EXPECT_EQ(notices_, 0);
}

// Installs small character and item tables when constructed. They are global, so a test creates
// this before using the entries, and the fixture's destructor clears them.
struct Tables {
  // Characters 1 and 3 are listed, 2 is not; 4 has no row.
  // Items: 10 a set (kind 1), 20 kind 2, 30 and 31 kind 3, 40 kind 4, 60 kind 6.
  Tables() {
    std::vector<config::CharacterRow> characters(3);
    for (int i = 0; i < 3; ++i) {
      characters[i].SetColumn0(i + 1);
      // Index 1 is character 2, and a 0 in this column makes it unlisted.
      characters[i].SetColumn29(i == 1 ? 0 : 1);
    }
    auto table = std::make_shared<config::CharacterTable>();
    table->SetRows(std::move(characters));
    config::ConfigTables::SetCharacterTable(table);
    std::vector<config::SkinItemRow> items;
    for (auto [id, kind] : std::vector<std::pair<int, int>>{{10, 1}, {20, 2}, {30, 3}, {31, 3}, {40, 4}, {60, 6}}) {
      items.emplace_back();
      items.back().SetId(id);
      items.back().SetKind(kind);
    }
    auto skins = std::make_shared<config::SkinItemTable>();
    skins->SetRows(std::move(items));
    config::ConfigTables::SetSkinItemTable(skins);
  }
};

TEST_F(PlayerEntriesTest, TheCollectionKeepsListedCharactersAndJudgesWindowsInSeconds) {
  Tables tables;
  const int64_t now = 1'700'000'000;
  net::LobbyConnectionManager::GetInstance().SetTimeValue(now);
  // Of four records two are kept: 2 is dropped without a log because it is unlisted, and 4 is
  // dropped with an error.
  CharacterCollection::Records records{Owned(1), Owned(2), Owned(4), Owned(3, now - 10, now + 1)};
  kestrel::testing::LogCapture log;
  CharacterCollection::Update(kId, &records);
  EXPECT_EQ(log.Errors(), 1u);  // character 4 has no row
  auto collection = CharacterCollection::Get(kId);
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(collection->Count(), 2);
  EXPECT_FALSE(collection->Contains(2));
  EXPECT_EQ(collection->TryGet(1)->Field7, 71);
  // One second before the end is still inside the window, which a float could not tell.
  EXPECT_TRUE(collection->IsActive(3));
  EXPECT_EQ(collection->CountActive(), 2);
  net::LobbyConnectionManager::GetInstance().SetTimeValue(now + 1);  // the end itself is outside
  EXPECT_FALSE(collection->IsActive(3));
  EXPECT_EQ(collection->CountActive(), 1);

  struct Window {
    int64_t start, end;
    bool active;
  };
  // The time is now + 1 here. A 0 on either side sets no limit, while a start of -1 is inactive
  // even when the end is still ahead. A start at now + 2 has not been reached yet.
  for (const Window& w : std::vector<Window>{{0, 0, true}, {-1, 0, false}, {-1, now + 100, false},
                                             {now + 2, 0, false}, {now, now + 2, true}}) {
    EXPECT_EQ(OwnedCharacter(w.start, w.end).IsActive(), w.active) << w.start << ".." << w.end;
  }

  // A window for an absent listed character adds it; an unlisted one is skipped.
  collection->SetWindow(2, 0, 0);
  EXPECT_FALSE(collection->Contains(2));
  CharacterCollection::Records again{Owned(1)};
  // The new list replaces the old one, so character 3 goes. This is the first notice, so neither
  // the first update nor the refused window sent one.
  CharacterCollection::Update(kId, &again);
  EXPECT_EQ(notices_, 1);
  EXPECT_EQ(collection->Count(), 1);
  // Character 3 is listed but absent, so it is added, and its start of -1 leaves it inactive.
  collection->SetWindow(3, -1, 0);
  EXPECT_TRUE(collection->Contains(3));
  EXPECT_FALSE(collection->IsActive(3));
}

TEST_F(PlayerEntriesTest, SkinItemsFollowTheirKindsReplacementRules) {
  Tables tables;
  // One replacement: the items worn before, the item added, and the exact list expected
  // afterwards, order included.
  struct Case {
    std::vector<int32_t> before;
    int32_t item;
    std::vector<int32_t> after;
  };
  const std::vector<Case> cases = {
      {{10, 30}, 20, {20, 30}},  // a part replaces the set, the first match
      {{20, 30}, 31, {20, 31}},  // the same kind is replaced in place
      {{20}, 30, {20, 30}},      // nothing to replace: appended
      {{20, 30}, 10, {10}},      // a set replaces everything
      {{20}, 40, {20}},          // kind 4 is refused
      {{20}, 60, {20}},          // other kinds change nothing
      {{20}, 99, {20}},          // no row
  };
  for (const Case& c : cases) {
    CharacterSkins skins;
    skins.ItemIds = c.before;
    skins.AddItem(c.item);
    EXPECT_EQ(skins.ItemIds, c.after) << "item " << c.item;
  }

  kestrel::testing::LogCapture log;
  // The player has no skins entry yet, so adding an item logs an error and does not create one.
  CharacterSkinsEntry::AddItem(kId, 1, 10);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(CharacterSkinsEntry::Get(kId), nullptr);

  net::LobbyRecord003 record;
  record.SetField0(1);
  record.SetField1({20});
  auto group = std::make_shared<net::LobbyRecord018>();
  group->SetField0(5);
  group->SetField2({30, 31});
  record.SetField2({group});
  CharacterSkinsEntry::Update(kId, &record);
  // Item 30 is of kind 3 and the character only has one of kind 2, so it is appended. The stored
  // group keeps its own list, which may hold two items of the same kind.
  CharacterSkinsEntry::AddItem(kId, 1, 30);
  auto skins = CharacterSkinsEntry::GetSkins(kId, 1);
  ASSERT_NE(skins, nullptr);
  EXPECT_EQ(skins->ItemIds, (std::vector<int32_t>{20, 30}));
  ASSERT_EQ(skins->Groups.size(), 1u);
  EXPECT_EQ(skins->Groups[0]->ItemIds, (std::vector<int32_t>{30, 31}));
  // A new character of a known player gets its skins first.
  CharacterSkinsEntry::AddItem(kId, 2, 10);
  EXPECT_EQ(CharacterSkinsEntry::GetSkins(kId, 2)->ItemIds, std::vector<int32_t>{10});
  // Neither the update nor the added items send any of the four counted notices.
  EXPECT_EQ(notices_, 0);
}

}  // namespace
}  // namespace kestrel::session
