// The red-dot trackers against the real script host (the scripts' catalogue
// and type tables), the player's records, lobby messages through the
// messenger and the seen-ids file in a temp folder.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/boot/AppPaths.h"
#include "engine/Application.h"
#include "app/reddot/RedDotTrackers.h"
#include "app/reddot/TrackerBinding.h"
#include "core/EventMessenger.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "script/LuaRefs.h"
#include "script/reddot/RedDotTree.h"
#include "session/DataRegistry.h"
#include "session/PlayerData.h"
#include "session/player/PlayerEntries.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::app {
namespace {

using script::RedDotState;
using script::RedDotTree;

// Catalogue rows 1..4 name items 101..104; item 101 and 103 are of type 1,
// 102 of type 2, 104 of type 3; every item but 103 shows a new mark. Ladder
// steps 0 and 2 have both tables, step 1 an empty first table.
constexpr const char* kScripts = R"(
  Config = {
    ItemCatalogue = { [1] = { ItemId = 101 }, [2] = { ItemId = 102 }, [3] = { ItemId = 103 },
                      [4] = { ItemId = 104 }, [0] = { ItemId = 999 } },
    ItemTypes = { [101] = { Type = 1, ShowNew = 1 }, [102] = { Type = 2, ShowNew = 1 },
                  [103] = { Type = 1, ShowNew = 0 }, [104] = { Type = 3, ShowNew = 1 } },
    ItemConfig = { [0] = { StepRewards = { 1 }, StepExtras = { 1 } },
                   [1] = { StepRewards = {}, StepExtras = { 1 } },
                   [2] = { StepRewards = { 5 }, StepExtras = { 2 } } },
  }
  function GetResultTable(name) return Config[name] end
  function QueryValue(t, row, field)
    local rows = Config[t]
    local r = rows and rows[row]
    if r == nil then return nil end
    return r[field]
  end
  Sink = {}
  function ScriptSink(array) Sink[#Sink + 1] = array end
)";

class TrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto init = script::LuaHost::GetInstance().Init();
    init->MoveNext();
    script::LuaHost::GetInstance().DoString(kScripts, "=config");
    script::LuaCallbacks::Init();
    session::PlayerData::GetInstance().Reset();
    session::DataRegistry::GetInstance().Clear();  // the records live in the own player's entry
    session::PlayerData::GetInstance().SetPlayerId(7);
    tree.Reset();
    items.SetSavePath((dir.path() / "seen.bin").string());
  }
  void TearDown() override {
    items.PrimaryChanged = items.SecondaryChanged = items.SeenChanged = items.PushedChanged = items.ActiveChanged =
        nullptr;
    items.Release();
    ladder.Release();
    items.SetSavePath("");
    GameApp::GetInstance().SetScriptFunction(nullptr);
    session::PlayerData::GetInstance().Reset();
    session::DataRegistry::GetInstance().Clear();
    tree.Reset();
    script::LuaHost::GetInstance().Release();
  }
  RedDotState State(const char* path) {
    const script::RedDotNode* n = tree.Find(path);
    return n ? n->GetState() : RedDotState{false, -999};
  }
  void List(int kind, std::vector<int64_t> entries, bool withList = true) {
    net::Lobby114Response m;
    m.SetField1(kind);
    if (withList) m.SetField2(std::move(entries));
    EventMessenger::Broadcast<net::TaggedMessage*>(NewItemTracker::kListTag, &m);
  }
  void Primary(const std::string& id, int64_t value) {
    session::PlayerData::GetInstance().SetRecordField(NewItemTracker::kPrimaryRecord, id, value);
  }
  RedDotTree& tree = RedDotTree::GetInstance();
  NewItemTracker& items = NewItemTracker::GetInstance();
  LadderRewardTracker& ladder = LadderRewardTracker::GetInstance();
  testing::TempDir dir;
};

TEST_F(TrackerTest, ServerListAndPrimaryValuesMakeIdsActiveAndPublishTheirGroups) {
  items.Init();
  EXPECT_EQ(items.Catalogue(), (std::set<int32_t>{101, 102, 103, 104}));  // row 0 skipped
  int pushed = 0, active = 0;
  items.PushedChanged = [&] { ++pushed; };
  items.ActiveChanged = [&] { ++active; };

  List(8, {1, 2});  // another kind
  List(9, {}, false);  // no list
  EXPECT_EQ(pushed, 0);
  EXPECT_TRUE(items.Active().empty());

  List(9, {1, 3, 77});  // row 77 has no item
  EXPECT_EQ(pushed, 1);
  EXPECT_EQ(active, 1);
  EXPECT_TRUE(items.IsPushed(101) && items.IsActive(103));
  // 101 shows new (type 1); 103 does not.
  EXPECT_EQ(State(NewItemTracker::kNewPaths[1]), (RedDotState{true, 1}));
  EXPECT_EQ(State(NewItemTracker::kNewPaths[0]), (RedDotState{true, 1}));

  List(9, {3, 1});  // the same ids
  EXPECT_EQ(pushed, 1);
  EXPECT_EQ(active, 1);

  // A positive primary value makes 104 active without the list; the value
  // group sums by type; an id outside the catalogue is ignored.
  Primary("104", 5);
  Primary("101", 2);
  Primary("555", 9);
  Primary("x", 9);
  EXPECT_TRUE(items.IsActive(104));
  EXPECT_FALSE(items.IsPushed(104));
  EXPECT_EQ(items.GetPrimaryValue(104), 5);
  EXPECT_EQ(items.GetPrimaryValue(555), 0);
  EXPECT_EQ(State(NewItemTracker::kValuePaths[0]), (RedDotState{true, 7}));
  EXPECT_EQ(State(NewItemTracker::kValuePaths[1]), (RedDotState{true, 2}));
  EXPECT_EQ(State(NewItemTracker::kValuePaths[3]), (RedDotState{true, 5}));
  EXPECT_EQ(State(NewItemTracker::kNewPaths[0]), (RedDotState{true, 2}));
  // The root sums its leaves, the total among them.
  EXPECT_EQ(State(NewItemTracker::kNewRoot), (RedDotState{true, 4}));

  // The secondary record is read without the catalogue filter.
  session::PlayerData::GetInstance().SetRecordField(NewItemTracker::kSecondaryRecord, "555", 4);
  EXPECT_EQ(items.GetSecondaryValue(555), 4);
}

TEST_F(TrackerTest, TheSignInRecordsGroupsAreThePlayersRecordsAndTheTrackersHearOfThem) {
  items.Init();
  ladder.Init();
  session::PlayerData& player = session::PlayerData::GetInstance();
  player.SetSuffixNumber(2);
  auto pair = [](std::string key, int64_t value) {
    auto p = std::make_shared<net::LobbyRecord016>();
    p->SetField0(std::move(key));
    p->SetField1(value);
    return p;
  };
  auto group = [](std::string name, std::vector<std::shared_ptr<net::LobbyRecord016>> pairs) {
    auto g = std::make_shared<net::LobbyRecord009>();
    g->SetField0(std::move(name));
    g->SetField1(std::move(pairs));
    return g;
  };
  net::LobbyRecord079 profile;
  profile.SetField7({group(NewItemTracker::kPrimaryRecord, {pair("104", 3), pair("102", 1)}),
                     group("Ladder2", {pair(LadderRewardTracker::kProgressField, 2500)}), group("Other", {})});
  player.SetFromRecord(7, &profile);
  EXPECT_EQ(items.GetPrimaryValue(104), 3);
  EXPECT_TRUE(items.IsActive(104) && items.IsActive(102));
  EXPECT_EQ(State(LadderRewardTracker::kLadderRoot), (RedDotState{true, 2}));
  EXPECT_EQ(player.GetRecordInt("Ladder2", LadderRewardTracker::kProgressField), 2500);

  // Another player's groups are not the own records.
  session::PlayerData::GetInstance().SetRecordField(NewItemTracker::kPrimaryRecord, "101", 0);
  session::GroupTableEntry::Update(8, NewItemTracker::kPrimaryRecord, "101", 6);
  EXPECT_EQ(items.GetPrimaryValue(101), 0);
  // The scripts' write of an own group field is heard.
  session::GroupTableEntry::Update(7, NewItemTracker::kPrimaryRecord, "101", 6);
  EXPECT_EQ(items.GetPrimaryValue(101), 6);
}

TEST_F(TrackerTest, SeenIdsPersistPerPlayerAndMarkingTwiceWritesNothing) {
  items.Init();
  List(9, {1, 2});
  int seenChanged = 0;
  items.SeenChanged = [&] { ++seenChanged; };
  items.MarkSeen(101);
  EXPECT_TRUE(items.IsSeen(101));
  EXPECT_EQ(seenChanged, 1);
  EXPECT_EQ(State(NewItemTracker::kNewPaths[0]), (RedDotState{true, 1}));
  auto stamp = std::filesystem::last_write_time(items.SavePath());
  std::filesystem::remove(items.SavePath());
  items.MarkSeen(101);
  EXPECT_EQ(seenChanged, 1);
  EXPECT_FALSE(std::filesystem::exists(items.SavePath()));  // not written again
  (void)stamp;

  // Without a player id nothing is marked.
  session::PlayerData::GetInstance().SetPlayerId(0);
  items.MarkSeen(102);
  EXPECT_FALSE(items.IsSeen(102));
  session::PlayerData::GetInstance().SetPlayerId(7);

  items.MarkSeen(102);
  items.Release();
  items.Init();  // reloads the file
  EXPECT_TRUE(items.IsSeen(101) && items.IsSeen(102));
  // Init, Release, Init: one subscription each.
  EXPECT_EQ(session::PlayerData::GetInstance().RecordListenerCount(), 1u);
  EXPECT_EQ(EventMessenger::ListenerCount(NewItemTracker::kListTag), 1u);
}

TEST_F(TrackerTest, SeenFileKeepsTheLaterEntryOfAPlayerAndRefusesBadCounts) {
  auto bytes = [](std::initializer_list<int64_t> words, std::initializer_list<int> widths) {
    std::vector<uint8_t> out;
    auto w = widths.begin();
    for (int64_t v : words) {
      for (int i = 0; i < *w; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
      ++w;
    }
    return out;
  };
  auto parsed = NewItemTracker::ParseSeen(bytes({2, 7, 1, 11, 7, 2, 12, 13}, {4, 8, 4, 4, 8, 4, 4, 4}));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->at(7), (std::set<int32_t>{12, 13}));
  EXPECT_EQ(NewItemTracker::SerializeSeen(*parsed), bytes({1, 7, 2, 12, 13}, {4, 8, 4, 4, 4}));

  const std::vector<std::vector<uint8_t>> bad = {
      {},
      bytes({-1}, {4}),
      bytes({1, 7, 0x7fffffff}, {4, 8, 4}),  // more ids than bytes
      bytes({1, 7, -3}, {4, 8, 4}),
      bytes({1000000, 7, 0}, {4, 8, 4}),  // more entries than bytes
      bytes({1, 7, 2, 12}, {4, 8, 4, 4}),  // ends early
  };
  for (const auto& b : bad) EXPECT_FALSE(NewItemTracker::ParseSeen(b)) << b.size();

  // A bad file on disk gives an empty map with one error line.
  {
    std::ofstream out(items.SavePath(), std::ios::binary);
    out << "\x05\x00";
  }
  testing::LogCapture log;
  items.Init();
  EXPECT_TRUE(items.SeenByPlayer().empty());
  EXPECT_EQ(log.Errors(), 1u);
}

TEST_F(TrackerTest, SaveThatCannotWriteKeepsTheLastGoodFile) {
  items.Init();
  items.MarkSeen(101);
  // The temporary file's place is taken by a folder: the write fails.
  std::filesystem::create_directory(items.SavePath() + ".tmp");
  testing::LogCapture log;
  items.MarkSeen(102);
  EXPECT_GE(log.Errors(), 1u);
  std::ifstream in(items.SavePath(), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto parsed = NewItemTracker::ParseSeen(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->at(7), (std::set<int32_t>{101}));
}

// Without a path of its own the seen-ids file lives under the persistent data
// folder: the one the client runs on now, made again when it went away.
TEST_F(TrackerTest, TheSeenFileFollowsThePersistentFolderAndItsFolderIsMadeWhenMissing) {
  const engine::ApplicationSettings before = engine::Application::settings();
  auto runOn = [&](const std::filesystem::path& folder) {
    engine::ApplicationSettings s = before;
    s.persistentDataPath = folder;
    engine::Application::Configure(s);
  };
  testing::TempDir a, b;
  runOn(a.path());
  items.SetSavePath("");
  items.Init();
  items.MarkSeen(101);
  const std::filesystem::path inA = std::filesystem::path(AppPaths::GetPersistentRoot()) / "reddot" / "seen_items.bin";
  EXPECT_TRUE(std::filesystem::exists(inA)) << items.SavePath();

  testing::LogCapture log;
  std::filesystem::remove_all(a.path() / "reddot");
  items.MarkSeen(102);
  EXPECT_TRUE(std::filesystem::exists(inA)) << "its folder is made again";
  runOn(b.path());
  items.MarkSeen(103);
  EXPECT_TRUE(std::filesystem::exists(b.path() / "reddot" / "seen_items.bin")) << items.SavePath();
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  items.Release();
  items.Init();  // read from the folder it runs on
  EXPECT_TRUE(items.IsSeen(101) && items.IsSeen(102) && items.IsSeen(103));
  engine::Application::Configure(before);
}

TEST_F(TrackerTest, LadderCountsReachedUnclaimedStepsWithEntries) {
  ladder.Init();
  session::PlayerData& player = session::PlayerData::GetInstance();
  player.SetSuffixNumber(3);
  const std::string key = LadderRewardTracker::RecordKey();
  EXPECT_EQ(key, "Ladder3");
  EXPECT_EQ(State(LadderRewardTracker::kLadderRoot), RedDotState{});  // Init does not count
  struct Case {
    int64_t progress, claimed;
    RedDotState expected;
  };
  const Case cases[] = {
      {2500, 0, {true, 2}},  // steps 0..2; step 1's first table is empty
      {2500, 1, {true, 1}},  // step 0 claimed
      {-500, 0, {true, 1}},  // step 0 only
      {-1000, 0, {false, 0}},
      {999, 0, {true, 1}},
  };
  for (const Case& c : cases) {
    player.SetRecordField(key, LadderRewardTracker::kClaimedField, c.claimed);
    player.SetRecordField(key, LadderRewardTracker::kProgressField, c.progress);
    EXPECT_EQ(State(LadderRewardTracker::kLadderRoot), c.expected) << c.progress << " " << c.claimed;
  }
  // Another record or another field changes nothing.
  player.SetRecordField("Ladder4", LadderRewardTracker::kProgressField, 0);
  player.SetRecordField(key, "Other", 0);
  EXPECT_EQ(State(LadderRewardTracker::kLadderRoot), (RedDotState{true, 1}));
}

TEST_F(TrackerTest, LadderMessageReachesTheScriptSink) {
  ladder.Init();
  GameApp::GetInstance().SetScriptFunction(script::LuaHost::GetInstance().GetFunction("ScriptSink"));
  net::Lobby118Response m;
  m.SetField0(4);
  m.SetField1(5);
  m.SetField2(6);
  EventMessenger::Broadcast<net::TaggedMessage*>(LadderRewardTracker::kLadderTag, &m);
  script::LuaArgs r = script::LuaHost::GetInstance().DoString(
      "local a = Sink[1] return #Sink, a[1], a[2][1] + a[2][2] + a[2][3]", "=check");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].AsInteger(), 1);
  EXPECT_EQ(r[1].AsString(), LadderRewardTracker::kSinkEvent);
  EXPECT_EQ(r[2].AsInteger(), 15);
}

TEST_F(TrackerTest, ScriptsDriveTheTrackers) {
  lua_State* L = script::LuaHost::GetInstance().State();
  OpenTrackerBinding(L);
  script::LuaArgs r = script::LuaHost::GetInstance().DoString(R"(
    local t = NewItemTracker.GetInstance()
    local changes = 0
    t:SetSeenChanged(function() changes = changes + 1 end)
    t:Init()
    t.ScriptValue = 12
    t:MarkSeen(101)
    local seen = t:IsSeen(101)
    t:SetSeenChanged(nil)
    t:MarkSeen(102)
    local l = LadderRewardTracker.GetInstance()
    l:Init()
    l:Refresh()
    return seen, changes, t.ScriptValue, t:IsActive(104), t:GetPrimaryValue(101)
  )", "=scripts");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_TRUE(r[0].AsBoolean());
  EXPECT_EQ(r[1].AsInteger(), 2);  // the load, then the mark
  EXPECT_EQ(r[2].AsInteger(), 12);
  EXPECT_FALSE(r[3].AsBoolean());
  EXPECT_EQ(r[4].AsInteger(), 0);
  EXPECT_NE(tree.Find(LadderRewardTracker::kLadderRoot), nullptr);
}

}  // namespace
}  // namespace kestrel::app
