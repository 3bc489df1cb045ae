// The signed-in player's data: what a sign-in record fills (the player data,
// its registry entries, the info cache, the named values), the change events
// of repeated sign-ins, the setters and groups, the lobby push payloads, and
// the scripts' view of all of it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SessionFixture.h"
#include "battle/match/LobbyPayloads.h"
#include "core/EventIds.h"
#include "battle/match/PlayerFlags.h"
#include "config/tables/character_tables.gen.h"
#include "net/battle/messages/data.gen.h"
#include "net/lobby/lobby.gen.h"
#include "session/AppHooks.h"
#include "session/DataRegistry.h"
#include "session/ServerDataManagers.h"
#include "session/ServerTime.h"
#include "session/player/CharacterEntries.h"
#include "session/player/PlayerEntries.h"
#include "support/LogCapture.h"

namespace kestrel::app::testing {
namespace {

using session::PlayerData;

// The id that the lobby peer's sign-in gives the local player. The registry entries and the change
// notices are looked up under it.
constexpr int kId = 1001;

// One key with its number, the building block of the keyed values, the groups and the named values
// below.
std::shared_ptr<net::LobbyRecord016> Pair(const std::string& key, int64_t value) {
  auto pair = std::make_shared<net::LobbyRecord016>();
  pair->SetField0(key);
  pair->SetField1(value);
  return pair;
}

// Everything except text9 is fixed, so two records differ in that text or not at all. The repeated
// sign-ins rely on this to tell a changed record from an equal one.
std::shared_ptr<net::LobbyRecord079> FullRecord(const std::string& text9) {
  auto r = std::make_shared<net::LobbyRecord079>();
  r->SetField0("Ada");
  r->SetField1(5);
  r->SetField2(6);
  // The key k appears twice on purpose: the later value, 2, is the one that stays.
  r->SetField3({Pair("k", 1), Pair("k", 2), Pair("j", 3)});
  r->SetField4(4);
  std::vector<std::shared_ptr<net::LobbyRecord002>> owned;
  // Character 3 alone gets an end time, so it is owned but left out of the permanent ids.
  for (int64_t id : {1, 2, 3}) {
    owned.push_back(std::make_shared<net::LobbyRecord002>());
    owned.back()->SetField0(id);
    if (id == 3) owned.back()->SetField10(2'000'000'000);  // a window: not permanent
  }
  r->SetField6(owned);
  auto group = std::make_shared<net::LobbyRecord009>();
  group->SetField0("season");
  // Group keys are strings even when they look like numbers, so "5" has to be asked for as text
  // and gives 50.
  group->SetField1({Pair("1", 10), Pair("5", 50)});
  r->SetField7({group});
  // These pairs do not stay with the player data; they end up in the battle side's
  // PlayerFlagTable.
  r->SetField8({Pair("tutorial", 2)});
  r->SetField9(text9);
  r->SetField10(3);
  r->SetField12(1000);
  r->SetField13(13);
  return r;
}

// Counts two kinds of signals: the player data's own change event, and the notices for the
// registry entries under kId. Sign-ins go through the lobby peer, so the tests run the real path
// from the answer to the stored data.
class PlayerDataTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // Earlier sign-ins in this process leave entries behind.
    session::DataRegistry::GetInstance().Clear();
    // Characters 1 and 3 are listed; 2 is not.
    std::vector<config::CharacterRow> rows(3);
    // The row index i gives character i + 1. Column 29 is 0 for i = 1 alone, which is what keeps
    // character 2 off the list.
    for (int i = 0; i < 3; ++i) {
      rows[i].SetColumn0(i + 1);
      rows[i].SetColumn29(i == 1 ? 0 : 1);
    }
    auto table = std::make_shared<config::CharacterTable>();
    table->SetRows(std::move(rows));
    config::ConfigTables::SetCharacterTable(table);
    Player().AddChangeListener(changed_);
    // Four notice kinds share one handler, so a refill of every entry kind adds four to the count.
    for (int index = 81; index <= 84; ++index) session::ChangeNotifier::Subscribe(kId, EventIds::At(index), noticed_);
  }
  void TearDown() override {
    // The listeners are members of the fixture, while the objects that hold them live on. They are
    // removed first, so nothing that the rest of the teardown changes can call into them.
    Player().RemoveChangeListener(changed_);
    for (int index = 81; index <= 84; ++index) session::ChangeNotifier::Unsubscribe(kId, EventIds::At(index), noticed_);
    SessionTest::TearDown();
    // Cleared after the base teardown, so entries, cached players and flags of this test do not
    // reach the next one.
    session::DataRegistry::GetInstance().Clear();
    session::PlayerInfoCache::GetInstance().Clear();
    battle::PlayerFlagTable::Reset();
  }
  static PlayerData& Player() { return PlayerData::GetInstance(); }

  // Sets the peer's next sign-in answer; a null record means an answer without a profile. The
  // follow-up pushes are off so that they cannot add to the counted events. The null check has to
  // come before the record is moved away.
  void Answer(std::shared_ptr<net::LobbyRecord079> record) {
    peers::LobbyPeer::SignInScript script;
    script.followUpPushes = false;
    script.sendProfile = record != nullptr;
    script.profile = std::move(record);
    peer_.EnableSignIn(script);
  }
  // The first sign-in, which opens the connection. A failed ASSERT_TRUE leaves this helper only,
  // not the test that called it.
  void SignIn(std::shared_ptr<net::LobbyRecord079> record) {
    Answer(std::move(record));
    Login().SetToken("t");
    Connect();
    ASSERT_TRUE(PumpUntil([this] { return Login().GetState() == LoginManager::kSignedIn; }));
  }
  // Repeats the sign-in report on the open connection. The answer is replaced first and the
  // counters are zeroed just before sending, so they cover this round alone. It then waits for one
  // more 103 answer, as the state already says signed in.
  void SignInAgain(std::shared_ptr<net::LobbyRecord079> record) {
    Answer(std::move(record));
    const int answers = Login().ReceivedCount(103);
    changed = 0;
    notices.clear();
    Login().SendSignInReport();
    ASSERT_TRUE(PumpUntil([&] { return Login().ReceivedCount(103) == answers + 1; }));
  }

  int changed = 0;
  std::map<int, int> notices;  // event index -> count
  Callback<> changed_{[this] { ++changed; }};
  // Ignores the event it is told and counts under the key -1, so notices[-1] is the total over all
  // four kinds.
  session::ChangeNotifier::Handler noticed_{[this](int) { ++notices[-1]; }};
};

TEST_F(PlayerDataTest, ASignInRecordFillsThePlayerItsEntriesTheCacheAndTheNamedValues) {
  SignIn(FullRecord("motto"));
  PlayerData& p = Player();
  EXPECT_EQ(p.GetPlayerId(), kId);
  EXPECT_EQ(p.GetName(), "Ada");
  EXPECT_EQ(p.GetValue1(), 5);
  EXPECT_EQ(p.GetValue2(), 6);
  EXPECT_EQ(p.GetValue4(), 4);
  EXPECT_EQ(p.GetText9(), "motto");
  EXPECT_EQ(p.GetValue13(), 13);
  EXPECT_EQ(p.GetKeyedValue("k"), 2);
  // The player's own list keeps all owned ids, whether the character table lists them or not.
  EXPECT_EQ(p.GetCharacterIds(), (std::vector<int32_t>{1, 2, 3}));
  // Drops 3 for its end time but keeps 2, as permanence does not depend on the table's list.
  EXPECT_EQ(PlayerData::GetPermanentCharacterIds(), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(p.GetHourOffset(), 3);
  EXPECT_EQ(changed, 2);  // the text's setter, then the sign-in's own
  EXPECT_TRUE(notices.empty());  // the entries were new

  auto entry = session::PlayerEntry::Get(kId);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetName(), "Ada");
  EXPECT_EQ(entry->GetStartTime(), 1000);
  EXPECT_EQ(session::KeyValueEntry::Get(kId)->TryGet("j"), 3);
  EXPECT_EQ(p.GetGroupValue("season", "5"), 50);
  auto characters = session::CharacterCollection::Get(kId);
  ASSERT_NE(characters, nullptr);
  EXPECT_EQ(characters->Count(), 2);  // character 2 is not listed
  // The sign-in also stores the local player in the cache that holds other players.
  auto cached = session::PlayerInfoCache::GetInstance().TryGet(kId);
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->name, "Ada");
  EXPECT_EQ(battle::PlayerFlagTable::Get("tutorial"), 2);

  // The same record again: one change event, one notice per entry kind.
  SignInAgain(FullRecord("motto"));
  // The text is the same, so its setter stays silent and only the event of the sign-in itself is
  // left.
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(notices[-1], 4);
  // Compares the pointers: whoever holds an entry from the first sign-in sees the new values in
  // it.
  EXPECT_EQ(session::PlayerEntry::Get(kId), entry);  // refilled in place
  SignInAgain(FullRecord("another"));
  // The new text raises the setter's event as well: 1 + 1 = 2.
  EXPECT_EQ(changed, 2);
}

TEST_F(PlayerDataTest, AReplyWithoutARecordGivesTheDefaults) {
  SignIn(FullRecord("motto"));
  // Value 11 is set by hand, so its return to 0 shows that the defaults also cover what the first
  // record did not bring.
  Player().SetValue11(9);
  SignInAgain(nullptr);
  PlayerData& p = Player();
  EXPECT_EQ(p.GetPlayerId(), kId);
  EXPECT_EQ(p.GetName(), "");
  // The default of value 1 is 1, unlike the zeros and empty texts of the other fields.
  EXPECT_EQ(p.GetValue1(), 1);
  EXPECT_EQ(p.GetValue11(), 0);
  EXPECT_EQ(p.GetText9(), "");
  EXPECT_TRUE(p.KeyedValues().empty());
  EXPECT_TRUE(p.GetCharacterIds().empty());
  // The text goes from motto to empty here, yet there is a single event: going back to the
  // defaults does not report the text on its own.
  EXPECT_EQ(changed, 1);
  // The registry entries are kept and emptied, so lookups by id still find them after a reply
  // without a record.
  EXPECT_EQ(session::PlayerEntry::Get(kId)->GetName(), "");
  EXPECT_EQ(session::CharacterCollection::Get(kId)->Count(), 0);
  EXPECT_EQ(session::GroupTableEntry::Get(kId)->GetTables().Count(), 0u);
}

TEST_F(PlayerDataTest, SettersRaiseOnlyOnChangeAndValue1TellsItsNoticeAfterwards) {
  std::vector<std::string> order;
  // Writes into the same list as the notifier below, which makes the order of the two calls
  // visible.
  Callback<> heard([&] { order.push_back("changed"); });
  Player().AddChangeListener(heard);
  // Replaces the value notifier of the whole process. It captures a local by reference, so
  // InstallSessionHooks has to put the usual one back before the test ends.
  session::AppHooks::SetValueNotifier([&](int v) { order.push_back("notice " + std::to_string(v)); });
  Player().SetValue1(5);
  // An equal value raises neither the event nor the notice, so four calls give three pairs. Going
  // down from 5 to 3 is reported just like going up.
  Player().SetValue1(5);
  Player().SetValue1(3);
  Player().SetValue1(7);
  EXPECT_EQ(order, (std::vector<std::string>{"changed", "notice 5", "changed", "notice 3", "changed", "notice 7"}));
  Player().RemoveChangeListener(heard);
  InstallSessionHooks();

  // Before sign-in the name counts as missing even when set; renaming reaches the entry.
  Player().SetName("Ada");
  EXPECT_TRUE(Player().IsNameMissing());
  SignIn(FullRecord(""));
  EXPECT_FALSE(Player().IsNameMissing());
  // After the sign-in a rename is written through to the registry entry too, so both keep the same
  // name.
  Player().SetName("Bea");
  EXPECT_EQ(session::PlayerEntry::Get(kId)->GetName(), "Bea");

  // The first value of a name stays and the second is ignored. The keyed values of a sign-in
  // record work the other way round.
  PlayerData::AddNamedValue("n", 1);
  PlayerData::AddNamedValue("n", 2);
  EXPECT_EQ(PlayerData::GetNamedValue("n"), 1);
  EXPECT_EQ(PlayerData::GetNamedValue(""), 0);
}

TEST_F(PlayerDataTest, GroupValuesComeFromTheCounterTablesOrTheNamedGroups) {
  SignIn(FullRecord(""));
  // Creates the counter tables under the player's id. GetGroupValue looks at the group name to
  // choose between these tables and the named groups of the sign-in record.
  auto counters = session::CounterTablesEntry::Reset(kId, 2);
  // Copied into a string of its own, because the name is used for the rest of the test.
  const std::string current = *counters->GetCurrentName();
  counters->SetValue(current, "7", 70);
  kestrel::testing::LogCapture log;
  // Counter tables are keyed by number, so the text "7" is converted first. A number that is not
  // there gives 0 quietly, while text that is not a number gives 0 and logs an error.
  EXPECT_EQ(Player().GetGroupValue(current, "7"), 70);
  EXPECT_EQ(Player().GetGroupValue(current, "8"), 0);
  EXPECT_EQ(Player().GetGroupValue(current, "seven"), 0);
  // Only this error: a battle channel an earlier test of the binary left connecting may log its own.
  EXPECT_EQ(log.Count(engine::LogType::Error, "Counter table key \"seven\""), 1u) << log.Dump();
  // The prefix marks this as a counter table, but no table 9 exists, so the answer is 0.
  EXPECT_EQ(Player().GetGroupValue(std::string(session::CounterTablesEntry::kPrefix) + "9", "7"), 0);

  // The stale entry shows that CopyGroup replaces what the target holds and does not merge into
  // it. When the group is missing it returns false and still empties the target.
  std::map<std::string, int64_t> target{{"stale", 1}};
  EXPECT_TRUE(Player().CopyGroup(current, &target));
  EXPECT_EQ(target, (std::map<std::string, int64_t>{{"7", 70}}));
  EXPECT_TRUE(Player().CopyGroup("season", &target));
  EXPECT_EQ(target, (std::map<std::string, int64_t>{{"1", 10}, {"5", 50}}));
  EXPECT_FALSE(Player().CopyGroup("missing", &target));
  EXPECT_TRUE(target.empty());
}

TEST_F(PlayerDataTest, PushPayloadsCopyTheirFieldsAndCacheTheListedPlayers) {
  net::Lobby1059Request list;
  auto entry = [](int64_t a, int64_t b, int64_t c) {
    auto r = std::make_shared<net::LobbyRecord168>();
    r->SetField0(a);
    r->SetField1(b);
    r->SetField2(c);
    return r;
  };
  // With one entry in the list only First is filled and Second stays null. With three entries,
  // Second takes the middle one, whose first field is 4.
  list.SetField0({entry(1, 2, 3)});
  auto one = battle::LobbyPayload1059::FromMessage(list);
  ASSERT_NE(one->First, nullptr);
  EXPECT_EQ(one->First->Field2, 3);
  EXPECT_EQ(one->Second, nullptr);
  list.SetField0({entry(1, 2, 3), entry(4, 5, 6), entry(7, 8, 9)});
  auto three = battle::LobbyPayload1059::FromMessage(list);
  ASSERT_NE(three->Second, nullptr);
  EXPECT_EQ(three->Second->Field0, 4);

  // The payload's flag is the reverse of the field: 5 gives false and 0 gives true.
  net::Lobby1027Request flag;
  flag.SetField0(5);
  EXPECT_FALSE(battle::LobbyPayload1027::FromMessage(flag)->Data->Flag);
  flag.SetField0(0);
  EXPECT_TRUE(battle::LobbyPayload1027::FromMessage(flag)->Data->Flag);

  // This payload crosses its fields: First is read from field 1, hence 11 and not 10.
  net::Lobby1037Request swapped;
  swapped.SetField0(10);
  swapped.SetField1(11);
  EXPECT_EQ(battle::LobbyPayload1037::FromMessage(swapped)->Data->First, 11);

  net::BattlePlayerRecord battleRecord;
  battleRecord.Field2.value = 200;
  // 4,000,000,000 is above 2,147,483,647, the largest signed 32-bit number, so the value would
  // turn negative if it passed through an int32_t on the way.
  battleRecord.Field4.value = 4'000'000'000u;
  auto fromBattle = battle::PlayerRecordPayload::FromMessage(battleRecord);
  EXPECT_EQ(fromBattle->Data->First, 200);
  EXPECT_EQ(fromBattle->Data->Second, 4'000'000'000);

  session::PlayerInfoCache& cache = session::PlayerInfoCache::GetInstance();
  // Building a 1004 payload has a side effect, as it caches the listed players. Without a list the
  // payload still has its other fields and the cache keeps its size.
  const int before = cache.Count();
  net::Lobby1004Request room;
  room.SetField4(44);
  auto empty = battle::LobbyPayload1004::FromMessage(room);
  EXPECT_TRUE(empty->Data->Players.empty());
  EXPECT_EQ(empty->Data->Field4, 44);
  EXPECT_EQ(cache.Count(), before);

  // Gives each field its own value, so the checks on the cached player show where it goes: field 2
  // to valueB, 3 to valueC, 6 to valueD and 7 to textC.
  auto member = [](int64_t id, const std::string& name) {
    auto r = std::make_shared<net::LobbyRecord112>();
    r->SetField0(id);
    r->SetField1(name);
    r->SetField2(2);
    r->SetField3(3);
    r->SetField6(6);
    r->SetField7("seven");
    return r;
  };
  room.SetField2({member(501, "first"), member(502, "second")});
  auto full = battle::LobbyPayload1004::FromMessage(room);
  ASSERT_EQ(full->Data->Players.size(), 2u);
  EXPECT_EQ(full->Data->Players[1]->Name, "second");
  EXPECT_EQ(full->Data->Players[1]->Field7, "seven");
  auto cached = cache.TryGet(502);
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->valueB, 2);
  EXPECT_EQ(cached->valueC, 3);
  EXPECT_EQ(cached->textC, "seven");
  EXPECT_EQ(cached->valueD, 6);

  // Without a member the payload still holds a player with an empty name, not null, so readers can
  // use it directly.
  net::Lobby1005Request alone;
  EXPECT_EQ(battle::LobbyPayload1005::FromMessage(alone)->Data->Player->Name, "");
  alone.SetField0(member(503, "third"));
  EXPECT_EQ(battle::LobbyPayload1005::FromMessage(alone)->Data->Player->Id, 503);
  EXPECT_NE(cache.TryGet(503), nullptr);
}

TEST_F(PlayerDataTest, ScriptsReadAndChangeThePlayerItsEntriesAndPayloads) {
  SignIn(FullRecord("motto"));
  // The listener is removed between the two SetExtraText calls, so Heard ends at 1; removing works
  // because the script passes the same function value again. CopyGroup returns a table to scripts
  // and nil for a missing group. The last line uses pcall because LobbyPayload1010 raises an error
  // for nil, whereas LobbyPayload1011 needs no argument.
  script::LuaHost::GetInstance().DoString(R"(
    Got = {}
    Heard = 0
    local function count() Heard = Heard + 1 end
    PlayerData.AddChanged(count)
    PlayerData.SetExtraText("x")
    PlayerData.RemoveChanged(count)
    PlayerData.SetExtraText("y")
    Got.name = PlayerData.GetName()
    Got.group = PlayerData.GetGroupValue("season", "1")
    Got.copied = PlayerData.CopyGroup("season")["5"]
    Got.missing = PlayerData.CopyGroup("none") == nil
    PlayerData.SetField("LoginText1", "hello")
    Got.login = PlayerData.GetField("LoginText1")
    Got.info = PlayerData.GetClientInfo()[1]
    PlayerData.AddSignal(function(a, b, c) Got.signal = a .. b .. c end)
    PlayerData.RaiseSignal("a", "b", "c")
    local entry = PlayerEntry.Get(1001)
    Got.entryName = entry.Name
    Got.text9 = entry.Detail.Text9
    Got.keyed = KeyValueEntry.Get(1001):TryGet("k")
    Got.character = CharacterCollection.Get(1001):Contains(3)
    Got.summaryName = PlayerSummary.New().Name
    Got.empty = LobbyPayload1011.FromMessage() ~= nil
    Got.refused = not pcall(LobbyPayload1010.FromMessage, nil)
  )", "test");
  EXPECT_EQ(ScriptInt("Heard"), 1);
  EXPECT_EQ(ScriptText("Got.name"), "Ada");
  EXPECT_EQ(ScriptInt("Got.group"), 10);
  EXPECT_EQ(ScriptInt("Got.copied"), 50);
  // ScriptInt reads a number, so script booleans are turned into 1 or 0 first.
  EXPECT_TRUE(ScriptInt("(Got.missing) and 1 or 0") == 1);
  // Read from the C++ side, which shows that SetField with a name writes the real member.
  EXPECT_EQ(Player().LoginText1, "hello");
  EXPECT_EQ(ScriptText("Got.info"), PlayerData::kDefaultText);
  EXPECT_EQ(ScriptText("Got.signal"), "abc");
  EXPECT_EQ(ScriptText("Got.entryName"), "Ada");
  EXPECT_EQ(ScriptText("Got.text9"), "motto");
  EXPECT_EQ(ScriptInt("Got.keyed"), 2);
  EXPECT_TRUE(ScriptInt("(Got.character) and 1 or 0") == 1);
  EXPECT_EQ(ScriptText("Got.summaryName"), "");
  EXPECT_TRUE(ScriptInt("(Got.empty) and 1 or 0") == 1);
  EXPECT_TRUE(ScriptInt("(Got.refused) and 1 or 0") == 1);
}

// The lobby peer's own record with its value groups (the sample wallet's
// form): the profile page reads the currencies by number.
TEST_F(PlayerDataTest, TheLobbysValueGroupsReachTheProfilePagesCurrencies) {
  peers::LobbyPeer::SignInScript script;
  script.followUpPushes = false;
  // The wallet has two currencies and the second group has no entries, so the script can tell an
  // empty group from one that does not exist.
  script.valueGroups = {{"wallet", {{"1", 1250}, {"2", 40}}}, {"empty", {}}};
  peer_.EnableSignIn(script);
  Login().SetToken("t");
  Connect();
  ASSERT_TRUE(PumpUntil([this] { return Login().GetState() == LoginManager::kSignedIn; }));
  // The same wallet is read in three ways: as a copied table with text keys, by GetGroupValue with
  // a text key, and through the registry's group by number, where GetByNumber(2) finds the entry
  // stored under "2".
  script::LuaHost::GetInstance().DoString(R"(
    local id = PlayerData.GetPlayerId()
    local wallet = PlayerData.CopyGroup("wallet")
    local group = GroupTableEntry.GetGroup(id, "wallet")
    Wallet = {
      copied = wallet["1"] .. "/" .. wallet["2"],
      credits = PlayerData.GetGroupValue("wallet", "1"),
      tokens = group:GetByNumber(2),
      name = group.Name,
      none = PlayerData.GetGroupValue("wallet", "3"),
      empty = PlayerData.CopyGroup("empty") ~= nil and next(PlayerData.CopyGroup("empty")) == nil,
      missing = GroupTableEntry.GetGroup(id, "bank") == nil,
    }
  )", "test");
  EXPECT_EQ(ScriptText("Wallet.copied"), "1250/40");
  EXPECT_EQ(ScriptInt("Wallet.credits"), 1250);
  EXPECT_EQ(ScriptInt("Wallet.tokens"), 40);
  EXPECT_EQ(ScriptText("Wallet.name"), "wallet");
  // A key missing from a known group gives 0. An empty group is copied as an empty table, while
  // GetGroup gives nil for an unknown one, so a page can tell the two apart.
  EXPECT_EQ(ScriptInt("Wallet.none"), 0);
  EXPECT_EQ(ScriptInt("Wallet.empty and 1 or 0"), 1);
  EXPECT_EQ(ScriptInt("Wallet.missing and 1 or 0"), 1);
}

}  // namespace
}  // namespace kestrel::app::testing
