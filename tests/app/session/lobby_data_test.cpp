// The lobby data managers against the loopback lobby peer after sign-in.
#include <gtest/gtest.h>

#include "app/boot/AppContext.h"
#include "app/boot/ScriptGameService.h"
#include "util/TeamRegistry.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "SessionFixture.h"
#include "config/ConfigTables.h"
#include "config/tables/setup_tables.gen.h"
#include "net/lobby/lobby.gen.h"
#include "app/session/LobbyDataManagers.h"
#include "app/session/LobbyLatency.h"
#include "app/session/MatchRequestSnapshot.h"
#include "app/session/Ranking.h"
#include "session/ActivityManager.h"
#include "script/ScriptApi.h"
#include "script/binding/Binding.h"
#include "script/ScriptDataManagers.h"
#include "script/reddot/RedDotTree.h"
#include "session/ServerDataManagers.h"
#include "support/LogCapture.h"
#include "ui/panels/hints/HintCenter.h"

namespace kestrel::app::testing {
namespace {

using Activities = session::ActivityManager;

// Exercises the client's lobby managers against a loopback peer, mostly in one pattern: sign in,
// let the peer push a message or answer a request, then pump until the manager's state shows that
// it arrived. Several tests look at the same state from C++ and from Lua, so the script bindings
// are covered along with the managers. The managers are process-wide and outlive each test, which
// is why tests compare counts with an earlier reading and clear callbacks, stores and script
// values when they finish.
class LobbyDataTest : public SessionTest {
 protected:
  void TearDown() override {
    Activities::GetInstance().Reset();
    SessionTest::TearDown();
  }
  /// The client asks (an empty request of the tag) and the peer gives the answer.
  template <class Request>
  void AskFor(int tag, std::unique_ptr<net::TaggedMessage> answer) {
    // A lambda holding the unique_ptr itself could not be copied, so a shared holder carries it.
    // The answer is moved out at the first request, and a second request of the tag would get a
    // null pointer.
    auto held = std::make_shared<std::unique_ptr<net::TaggedMessage>>(std::move(answer));
    peer_.SetResponder(tag, [held](const peers::LobbyPeer::Request&) { return std::move(*held); });
    Request request;
    ASSERT_TRUE(Lobby().SendNow(tag, &request));
  }
  void SignIn() {
    peer_.EnableSignIn({});
    Login().SetToken("t");
    Connect();
    // A failed ASSERT returns from this helper alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(PumpUntil([] { return Login().GetState() == LoginManager::kSignedIn; }));
  }
};

TEST_F(LobbyDataTest, ActivityRequestsWaitForTheSignIn) {
  config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
  config::ConfigTables::LoadAllTables();
  Activities& activities = Activities::GetInstance();
  // Both calls are made before there is a connection. They have to be held back and sent once the
  // sign-in is through.
  activities.RequestAll();
  activities.Claim(3, 4);
  ASSERT_NO_FATAL_FAILURE(SignIn());
  ASSERT_TRUE(PumpUntil([this] {
    const std::vector<int> sent = Sent();
    return std::count(sent.begin(), sent.end(), 1091) == 1;
  }));
  const std::vector<int> sent = Sent();
  // Positions in the send order are compared: the first 103 has to stand before the first 1090.
  // Had 103 never been sent, its position would be the size of the list and the check would fail.
  const auto signedIn = std::find(sent.begin(), sent.end(), 103);
  EXPECT_LT(signedIn - sent.begin(), std::find(sent.begin(), sent.end(), 1090) - sent.begin());
  for (const auto& r : peer_.Requests()) {
    // The cast picks the claims out of all the requests by body type. 3 and 4 are the arguments
    // given before the connection existed.
    if (auto* claim = dynamic_cast<net::Lobby1091Request*>(r.body.get())) {
      EXPECT_EQ(claim->GetField0(), 3);
      EXPECT_EQ(claim->GetField1(), 4);
    }
  }

}

TEST_F(LobbyDataTest, ActivityHandlersAddedTwiceHearTwiceAndOneRemovalLeavesOne) {
  Activities& activities = Activities::GetInstance();
  ASSERT_TRUE(activities.Attached());  // the hub's Init
  // This is a second registration on top of the one made at Init, so each tag now has two
  // listeners.
  activities.AddLobbyHandlers();
  EXPECT_EQ(EventMessenger::ListenerCount(1097), 2u);
  ASSERT_NO_FATAL_FAILURE(SignIn());
  // The count runs on across tests, so only differences from this reading mean anything. The first
  // push is heard twice and gives before + 2; after one removal the second push adds one more,
  // before + 3.
  const int before = activities.ReceivedCount(1093);
  net::Lobby1093Request claimable;
  peer_.Push(1093, &claimable);
  ASSERT_TRUE(PumpUntil([&] { return activities.ReceivedCount(1093) == before + 2; }));
  activities.RemoveLobbyHandlers();
  EXPECT_EQ(EventMessenger::ListenerCount(1097), 1u);
  // One registration is still in place, so the manager goes on reporting itself attached.
  EXPECT_TRUE(activities.Attached());
  peer_.Push(1093, &claimable);
  ASSERT_TRUE(PumpUntil([&] { return activities.ReceivedCount(1093) == before + 3; }));
}

// Keeps the ids of the hints it is asked to show, in order, so that a test can check what would
// have reached the screen.
struct RecordingHints : ui::HintHandler {
  std::vector<int> shown;
  void Show(const ui::HintRequest& request, bool) override { shown.push_back(request.Id); }
};

TEST_F(LobbyDataTest, TheKeepAliveReplyGivesHalfTheRoundTripAndTag305ShowsTheRecordHint) {
  LatencyHandlers& handlers = LatencyHandlers::GetInstance();
  const int earlier = handlers.ReceivedCount(101);  // counts since the process began
  ASSERT_NO_FATAL_FAILURE(SignIn());
  // Counts afresh at each call what the peer has received so far, and adds the replies from before
  // this test so that the sum can be compared with the handler's running count.
  auto keepAlives = [this, earlier] {
    int n = 0;
    for (const auto& r : peer_.Requests()) n += r.tag == net::LobbyConnectionManager::KeepAliveTag;
    return earlier + n;
  };
  // Every keep-alive so far answered, so the next reply is the one we time.
  PumpUntil([&] { return handlers.ReceivedCount(101) == keepAlives(); });
  ASSERT_EQ(handlers.ReceivedCount(101), keepAlives());
  struct Case {
    // The latency is half the round trip in whole milliseconds. A reply after 0.2 s gives 100; one
    // after 0.0019 s gives 0.95 ms, which comes out as 0 and is not rounded up to 1.
    double replyAt;
    int latency;
  } cases[] = {{10.2, 100}, {10.0019, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replyAt);
    // Neither case expects -1, so a value left over from before cannot pass for a new measurement,
    // which matters most where 0 is expected.
    LobbyLatency::GetInstance().SetLatency(-1);
    // The test moves the clock by hand: it reads 10.0 while the keep-alive is sent and is set to
    // the reply time before any pumping, so the real delay of the socket does not enter the
    // result.
    now_ = 10.0;
    const int replies = handlers.ReceivedCount(101);
    Lobby().SendKeepAlive();
    EXPECT_DOUBLE_EQ(LobbyLatency::GetInstance().GetSendTime(), 10.0);
    now_ = c.replyAt;
    ASSERT_TRUE(PumpUntil([&] { return handlers.ReceivedCount(101) == replies + 1; }));
    EXPECT_EQ(LobbyLatency::GetInstance().GetLatency(), c.latency);
  }
  // A reply with no send before it leaves the latency as it was.
  LobbyLatency::GetInstance().Reset();
  // Measured from a send time of 0, this reply would give 2500.
  LobbyLatency::GetInstance().OnReply(5.0);
  EXPECT_EQ(LobbyLatency::GetInstance().GetLatency(), 0);

  config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
  config::ConfigTables::LoadAllTables();
  // The type is read from the table, so the recording handler is registered for whichever type the
  // record hint has there.
  const int handlerType = config::ConfigTables::GetHintTable()->GetRow(LobbyLatency::kRecordHint)->GetHandlerType();
  auto hints = std::make_shared<RecordingHints>();
  ui::HintCenter::RegisterHandler(hints, handlerType, false);
  session::SessionRecordCache::GetInstance().Store(77, {9});
  net::Lobby305Request unknown, known;
  unknown.SetField0(78);
  known.SetField0(77);
  kestrel::testing::LogCapture log;
  // The unknown id goes first. Once the hint for 77 has shown, 78 has been handled too, so a
  // single recorded hint proves that 78 showed none.
  peer_.Push(305, &unknown);
  peer_.Push(305, &known);
  ASSERT_TRUE(PumpUntil([&] { return !hints->shown.empty(); }));
  EXPECT_EQ(hints->shown.size(), 1u);
  EXPECT_EQ(hints->shown[0], LobbyLatency::kRecordHint);
  EXPECT_EQ(log.Count("No session record 78"), 1);
  ui::HintCenter::ClearHandlers();
  session::SessionRecordCache::GetInstance().Clear();
  LobbyLatency::GetInstance().Reset();
}

TEST_F(LobbyDataTest, ScriptsReadRankingPagesAndHearTheirChanges) {
  script::LuaHost& host = script::LuaHost::GetInstance();
  // The listener packs its three arguments into one number, so the 210 expected below reads as
  // kind 2, type 1, sub 0.
  host.DoString(R"(
    Changes = {}
    RankingStore.AddChangedListener(function(kind, type, sub) Changes[#Changes + 1] = kind * 100 + type * 10 + sub end)
  )", "test");
  // Makes the reply's entry "7" the player's own, which the page offers as page.own.
  session::PlayerData::GetInstance().SetPlayerId(7);
  net::Lobby132Response reply;
  reply.SetField0(1);
  std::vector<std::shared_ptr<net::LobbyRecord012>> records;
  // The lower score comes first in the reply. Reading 70 from the first entry and rank 2 for
  // player 7 shows that the page orders its entries by score, highest first.
  for (auto [id, score] : {std::pair{"7", 50}, std::pair{"8", 70}}) {
    records.push_back(std::make_shared<net::LobbyRecord012>());
    records.back()->SetField0(id);
    records.back()->SetField2(score);
  }
  reply.SetField2(records);
  RankingService::GetInstance().StoreKind2Reply(reply);
  script::LuaArgs r = host.DoString(R"(
    local page = RankingStore.Get(RankingKinds.Second, 1, 0)
    return page:GetCount(), page.entries[1].score, page.own.rank, Changes[1], RankingStore.Get(1, 1, 0),
           RankingKey.Pack(1, 2)
  )", "test");
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0].AsInteger(), 2);
  EXPECT_EQ(r[1].AsInteger(), 70);
  EXPECT_EQ(r[2].AsInteger(), 2);
  EXPECT_EQ(r[3].AsInteger(), 210);
  // Only a page of kind 2 was stored, and asking for one that is not there gives nil.
  EXPECT_TRUE(r[4].IsNil());
  // The second argument fills the upper 32 bits and the first the lower ones: 2 * 4294967296 + 1 =
  // 8589934593. The 64-bit type is needed because shifting a 32-bit int by 32 is undefined.
  EXPECT_EQ(r[5].AsInteger(), (int64_t{2} << 32) | 1);
  RankingStore::GetInstance().Clear();
}

// With answered left at 0 the contact counts as unanswered and so adds to the badge of its kind.
std::shared_ptr<net::LobbyRecord233> Contact(int64_t id, int64_t kind, int64_t answered = 0) {
  auto c = std::make_shared<net::LobbyRecord233>();
  c->SetField0(id);
  c->SetField3(kind);
  c->SetField6(answered);
  return c;
}

// Without a code, field 2 stays unset, which is not the same as setting it to 0.
std::shared_ptr<net::LobbyRecord234> Result(int64_t id, std::optional<int64_t> code = std::nullopt) {
  auto r = std::make_shared<net::LobbyRecord234>();
  r->SetField1(id);
  if (code) r->SetField2(*code);
  return r;
}

TEST_F(LobbyDataTest, TheContactListFollowsItsPagesAndChangesAndCountsTheUnansweredIntoBadges) {
  ASSERT_NO_FATAL_FAILURE(SignIn());
  ContactList& contacts = ContactList::GetInstance();
  script::RedDotTree& badges = script::RedDotTree::GetInstance();
  ASSERT_NE(badges.Find(ContactList::kBadgeRoot), nullptr);  // registered on attach
  int replaced = 0;
  std::vector<std::pair<int64_t, int>> changed;
  std::vector<int64_t> added, removed, marked;
  contacts.onListReplaced = [&] { ++replaced; };
  contacts.onEntryChanged = [&](int64_t id, int kind) { changed.emplace_back(id, kind); };
  contacts.onEntryAdded = [&](int64_t id) { added.push_back(id); };
  contacts.onEntryRemoved = [&](int64_t id) { removed.push_back(id); };
  contacts.onIdsMarked = [&](const std::vector<int64_t>& ids) { marked = ids; };
  auto kind1 = [&] { return badges.Find(ContactList::kBadgeKind1)->GetState().Count; };

  // Three pages: the list is replaced only with the last.
  net::Lobby505Request page;
  page.SetField1(false);
  page.SetField0({Contact(1, 1)});
  peer_.Push(505, &page);
  page.SetField0({Contact(2, 1), Contact(3, 2, 1)});
  peer_.Push(505, &page);
  page.SetField1(true);
  page.SetField0({Contact(4, 1)});
  peer_.Push(505, &page);
  ASSERT_TRUE(PumpUntil([&] { return replaced == 1; }));
  EXPECT_EQ(contacts.Entries().size(), 4u);
  // Entries 1, 2 and 4 are the unanswered ones of kind 1.
  EXPECT_EQ(kind1(), 3);
  EXPECT_TRUE(badges.Find(ContactList::kBadgeKind1)->GetState().Marked);
  EXPECT_FALSE(badges.Find(ContactList::kBadgeKind2)->GetState().Marked);  // entry 3 is answered

  // A page without the last-page value is the last one.
  net::Lobby505Request single;
  // Id 5 appears twice, with kind 1 and then kind 2, which the removal by id further down relies
  // on. The page replaces the earlier four entries and does not add to them.
  single.SetField0({Contact(5, 1), Contact(5, 2), Contact(6, 1)});
  peer_.Push(505, &single);
  ASSERT_TRUE(PumpUntil([&] { return replaced == 2; }));
  EXPECT_EQ(contacts.Entries().size(), 3u);

  // 502: kind 2 answers the first entry of the id; an unknown id still reports and recounts.
  for (int64_t id : {6, 99}) {
    auto change = std::make_unique<net::Lobby502Response>();
    change->SetField0(2);
    change->SetField1(Result(id));
    AskFor<net::Lobby502Request>(502, std::move(change));
    // The loop waits for each report before the next request, so changed[0] belongs to id 6 and
    // changed[1] to id 99.
    ASSERT_TRUE(PumpUntil([&] { return changed.size() == (id == 6 ? 1u : 2u); }));
  }
  EXPECT_EQ(changed[1], (std::pair<int64_t, int>{99, 2}));
  EXPECT_EQ(contacts.Find(6)->GetField6(), 1);
  // Entries 5 and 6 were the unanswered ones of kind 1. Answering 6 leaves one, and the unknown id
  // 99 changes nothing in the count.
  EXPECT_EQ(kind1(), 1);

  // 506 removes the later of two entries with one id; 503 appends.
  net::Lobby506Request gone;
  gone.SetField1(5);
  peer_.Push(506, &gone);
  net::Lobby503Request fresh;
  fresh.SetField1(Contact(8, 2));
  peer_.Push(503, &fresh);
  // The removal was pushed before the addition, so once the added contact is seen the removal has
  // been handled as well.
  ASSERT_TRUE(PumpUntil([&] { return !added.empty(); }));
  EXPECT_EQ(removed, std::vector<int64_t>{5});
  ASSERT_NE(contacts.Find(5), nullptr);
  // The entry left for id 5 is the one of kind 1, so it was the later one, of kind 2, that went.
  // The kind 2 badge then counts contact 8 alone.
  EXPECT_EQ(contacts.Find(5)->GetField3(), 1);
  EXPECT_EQ(badges.Find(ContactList::kBadgeKind2)->GetState().Count, 1);

  // 511 marks every entry of each accepted id; a result with a code other than 0 is left out.
  auto marks = std::make_unique<net::Lobby511Response>();
  marks->SetField0({Result(5, 0), Result(8, 3)});
  AskFor<net::Lobby511Request>(511, std::move(marks));
  ASSERT_TRUE(PumpUntil([&] { return !marked.empty(); }));
  EXPECT_EQ(marked, std::vector<int64_t>{5});
  // Entry 5 is now marked and entry 6 was answered earlier, so nothing of kind 1 is left to count.
  EXPECT_EQ(kind1(), 0);
  EXPECT_FALSE(badges.Find(ContactList::kBadgeKind1)->GetState().Marked);

  // 510 removes every listed id.
  auto removal = std::make_unique<net::Lobby510Response>();
  removal->SetField1({5, 8});
  AskFor<net::Lobby510Request>(510, std::move(removal));
  ASSERT_TRUE(PumpUntil([&] { return contacts.Entries().size() == 1; }));
  EXPECT_EQ(contacts.Entries()[0]->GetField0(), 6);

  // The scripts read the list and the badges and set their own callbacks.
  script::LuaArgs r = script::LuaHost::GetInstance().DoString(R"(
    ContactList.SetOnEntryAdded(function(id) AddedId = id end)
    return ContactList.Count(), ContactList.Find(6) ~= nil, ContactList.Find(5) == nil,
           RedDotTree.GetInstance():GetCount(ContactList.BadgeKind1), RedDotTree.GetInstance():IsMarked(ContactList.BadgeKind2)
  )", "test");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].AsInteger(), 1);
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_TRUE(r[2].AsBoolean());
  EXPECT_EQ(r[3].AsInteger(), 0);
  EXPECT_FALSE(r[4].AsBoolean());
  fresh.SetField1(Contact(9, 1));
  peer_.Push(503, &fresh);
  ASSERT_TRUE(PumpUntil([&] { return contacts.Find(9) != nullptr; }));
  EXPECT_EQ(ScriptInt("AddedId"), 9);
  // These callbacks refer to local variables of this test, while the list lives on. They must be
  // gone before the function returns.
  contacts.onListReplaced = nullptr;
  contacts.onEntryChanged = nullptr;
  contacts.onEntryAdded = nullptr;
  contacts.onEntryRemoved = nullptr;
  contacts.onIdsMarked = nullptr;
}

// The sample lobby's contacts and rankings screens against the lobby peer's answers: the contacts come
// in pages and show once the last has come; the board's first places come with the player's own place
// below them, and the player's contacts come unsorted and are ranked by the client. An empty contact list
// is one last page, and a player off the board gets its own entry from its profile, unranked.
TEST_F(LobbyDataTest, TheSampleLobbysContactsAndRankingsScreensShowTheLobbyPeersAnswers) {
  using Social = peers::LobbyPeer::SocialScript;
  // Heron stands sixth although its 800 would be second by score. The board's lines keep the
  // peer's order, with the player fifth, while the line among the contacts is sorted by score and
  // puts Heron first.
  const std::vector<Social::Ranked> board = {{3001, "Harrier", 900}, {2002, "Plover", 700}, {3002, "Merlin", 600},
                                             {2001, "Osprey", 500},  {1001, "Sample", 400}, {2003, "Heron", 800}};
  const struct Case {
    std::vector<Social::Contact> contacts;
    std::vector<Social::Ranked> board;
    std::vector<std::string> lines;
  } cases[] = {
      {{{2001, "Osprey", 1, false}, {2002, "Plover", 2, false}, {2003, "Heron", 1, true}},
       board,
       {"the contacts screen lists 3 contacts (Osprey, Plover, Heron); new: 1 of kind 1, 1 of kind 2",
        "the board's first places: 1. Harrier 900, 2. Plover 700, 3. Merlin 600; the player is 5 with 400",
        "the player among its contacts: 1. Heron 800, 2. Plover 700, 3. Osprey 500, 4. Sample 400; the player is 4"}},
      {{},
       {board[0]},
       {"the contacts screen lists 0 contacts (); new: 0 of kind 1, 0 of kind 2",
        "the board's first places: 1. Harrier 900; the player is not ranked",
        "the player among its contacts: ; the player is not ranked"}},
  };
  std::ifstream file(kestrel::testing::SourceDir() / "data" / "scripts" / "Main.lua");
  const std::string sample((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(sample.empty());
  // The sample loads its equip screen, result page and account modules at once; nothing here installs the module
  // folder.
  for (const std::string name : {"Loadout", "ResultActions", "AccountBinding"}) {
    std::ifstream moduleFile(kestrel::testing::SourceDir() / "data" / "scripts" / (name + ".lua"));
    const std::string module((std::istreambuf_iterator<char>(moduleFile)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(module.empty()) << name;
    // The module's text becomes the body of a function that is called at once, and its return
    // value goes into package.loaded. A later require finds it there and does not search for a
    // file.
    script::LuaHost::GetInstance().DoString(
        "package.loaded['" + name + "'] = (function()\n" + module + "\nend)()", name + ".lua");
  }
  ScriptGameService::Open(script::LuaHost::GetInstance().State());  // the listeners the screens add
  ASSERT_NO_FATAL_FAILURE(SignIn());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    Social social;
    social.contacts = c.contacts;
    social.board = c.board;
    social.playerId = session::PlayerData::GetInstance().GetPlayerId();
    peer_.EnableSocial(social);
    kestrel::testing::LogCapture log;
    // Remembers how many requests came before this case, so that the 107 looked up below is this
    // case's own and not the previous one's.
    const size_t from = peer_.RequestCount();
    script::LuaHost::GetInstance().DoString(sample, "Main.lua");  // the screens start afresh
    // Set after the sample has run, because running it again defines the screens anew.
    script::LuaHost::GetInstance().DoString("Rankings.Places = 3", "test");
    ASSERT_TRUE(PumpUntil([&] {
      // The test ticks both screens itself on each round, until the last of the expected lines has
      // been logged.
      script::LuaHost::GetInstance().DoString("Contacts.Tick() Rankings.Tick()", "test");
      return log.Count("the player among its contacts") > 0;
    })) << log.Dump();
    for (const std::string& line : c.lines) EXPECT_EQ(log.Count(line), 1u) << line << "\n" << log.Dump();
    // (An earlier test's battle channel may still report its failed connect here.)
    EXPECT_EQ(log.Errors(), log.Count(engine::LogType::Error, "Battle connect failed")) << log.Dump();
    auto* asked = dynamic_cast<net::Lobby107Request*>(LastRequest(107, from).get());
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->GetField1(), 0);  // from the first place
    // The page size asked for is the Rankings.Places set above.
    EXPECT_EQ(asked->GetField2(), 3);
    // Without this the second case could still find the first case's board in the store.
    RankingStore::GetInstance().Clear();
  }
  EXPECT_EQ(peer_.DecodeErrorCount(), 0);
  ContactList::GetInstance().onListReplaced = nullptr;
  script::ScriptApi::ClearBridges();  // the screens' listeners go with this test's scripts
}

TEST_F(LobbyDataTest, TheScriptsFillAndReadTheTeamRegistry) {
  util::TeamRegistry& teams = AppContext::GetInstance().GetTeamRegistry();
  teams.SetChangedCallback(nullptr);
  // Each pcall hands a function the wrong kind of record and is expected to fail; if either
  // succeeded, wrong would come back true. Player 1 was given no slot, for which the lookup
  // returns -1.
  script::LuaArgs r = script::LuaHost::GetInstance().DoString(R"(
    local result = Lobby.New("LobbyRecord111")
    result:SetField0(3)
    result:SetField1(1)
    TeamRegistry.LoadResult(result)
    local wrong = pcall(TeamRegistry.LoadResult, Lobby.New("LobbyRecord104"))
    if pcall(TeamRegistry.FillFromMatchStart, result) then wrong = true end
    TeamRegistry.SetPlayerSlot(42, 5)
    TeamRegistry.SetPlayerReady(true, 9, 1)
    TeamRegistry.SetChangedCallback(function() Changed = true end)
    return TeamRegistry.IsLoaded(), TeamRegistry.IsAhead(), TeamRegistry.GetOwnScore(), TeamRegistry.Count(),
           TeamRegistry.GetPlayerSlot(42), TeamRegistry.GetPlayerSlot(1), TeamRegistry.IsFirstSide(9), wrong
  )", "test");
  ASSERT_EQ(r.size(), 8u);
  EXPECT_TRUE(r[0].AsBoolean());
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_EQ(r[2].AsInteger(), 3);
  EXPECT_EQ(r[3].AsInteger(), 1);
  EXPECT_EQ(r[4].AsInteger(), 5);
  EXPECT_EQ(r[5].AsInteger(), -1);
  EXPECT_TRUE(r[6].AsBoolean());
  EXPECT_FALSE(r[7].AsBoolean()) << "another record is a script error";
  // Even an empty set of records runs the changed callback, which the script notes in Changed.
  teams.UpdateFromRecords(util::TeamRegistry::Records{});
  EXPECT_TRUE(script::LuaHost::GetInstance().DoString("return Changed == true", "test")[0].AsBoolean());
  script::LuaHost::GetInstance().DoString("TeamRegistry.Reset()", "test");
  EXPECT_FALSE(teams.IsLoaded());
  EXPECT_EQ(teams.GetCount(), 0);
  // The slots set for players are cleared by a call of their own, so that 42 does not keep slot 5
  // in later tests.
  teams.ClearPlayerSlots();
}

// The settings page's account binding hears its outcome only once the SDK answers the sign-in of that channel:
// a code of 0 binds, another code does not, an answer nothing waits for is not the page's, and without the SDK
// the binding fails at once.
TEST_F(LobbyDataTest, TheSampleAccountBindingAnswersWithTheSdksSignIn) {
  std::ifstream moduleFile(kestrel::testing::SourceDir() / "data" / "scripts" / "AccountBinding.lua");
  const std::string module((std::istreambuf_iterator<char>(moduleFile)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(module.empty());
  script::LuaHost& host = script::LuaHost::GetInstance();
  host.DoString("package.loaded['AccountBinding'] = (function()\n" + module + "\nend)()", "AccountBinding.lua");
  // Three bindings are tried. The first ignores the answer for FB, is bound by code 0, and leaves
  // nothing waiting for the repeated answer. The second is turned down by code 7. The third starts
  // after the SDK table is gone, so its outcome comes from BindAccount itself.
  script::LuaArgs r = host.DoString(R"(
    local binding = require("AccountBinding")
    local logins, outcomes = {}, {}
    _vantelsdk = { trisdk_login = function(kind) logins[#logins + 1] = kind end }
    local function Done(ok) outcomes[#outcomes + 1] = tostring(ok) end
    BindAccount("GOOGLE", Done)
    local before = #outcomes
    local other = binding.Answer("FB", 0)
    local bound = binding.Answer("GOOGLE", 0)
    local again = binding.Answer("GOOGLE", 0)
    BindAccount("GOOGLE", Done)
    binding.Answer("GOOGLE", 7)
    _vantelsdk = nil
    BindAccount("GOOGLE", Done)
    return before, tostring(other), tostring(bound), tostring(again), table.concat(outcomes, ","), table.concat(logins, ",")
  )", "test");
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0].AsInteger(), 0) << "no outcome before the SDK answers";
  EXPECT_EQ(r[1].AsString(), "false") << "another channel's answer";
  EXPECT_EQ(r[2].AsString(), "true");
  EXPECT_EQ(r[3].AsString(), "false") << "one answer, one outcome";
  EXPECT_EQ(r[4].AsString(), "true,false,false");
  // Only two sign-ins were started, since the third binding had no SDK to call.
  EXPECT_EQ(r[5].AsString(), "GOOGLE,GOOGLE");
  // Takes the module out again, so that a later require does not get this test's instance with its
  // state.
  host.DoString("package.loaded['AccountBinding'] = nil", "test");
}

// A handler's message belongs to the receive pool, which reuses it for the next of its tag: the registry keeps
// its own copy. A message the script made itself is shared as it is.
TEST_F(LobbyDataTest, TheTeamRegistryKeepsAHandlersMessageAsItsOwnCopy) {
  util::TeamRegistry& teams = AppContext::GetInstance().GetTeamRegistry();
  lua_State* L = script::LuaHost::GetInstance().State();
  auto pooled = std::make_unique<net::LobbyRecord111>();
  pooled->SetField0(3);
  pooled->SetField1(1);
  // The script gets a plain pointer, while the unique_ptr here keeps the ownership, as a pool
  // would.
  script::binding::Stack<net::LobbyRecord111*>::Push(L, pooled.get());
  lua_setglobal(L, "handed");
  // Dropping the global and collecting garbage makes sure that what the registry holds does not
  // depend on the script's value.
  script::LuaHost::GetInstance().DoString(R"(
    TeamRegistry.SetLastRoomMessage(handed)
    TeamRegistry.SetLastBattleMessage(handed)
    handed = nil
    collectgarbage()
  )", "test");
  // The message is first overwritten and then freed. A registry that had kept the pointer could
  // not still give 3 and 1 below.
  pooled->SetField0(9);  // the pool's next message of the tag
  pooled.reset();
  for (const std::any* kept : {&teams.GetLastRoomMessage(), &teams.GetLastBattleMessage()}) {
    // any_cast matches the exact stored type and throws for another, so this also fixes that the
    // registry stores the base message pointer and not one of the record's own type.
    const auto message = std::any_cast<std::shared_ptr<net::TaggedMessage>>(*kept);
    auto* record = dynamic_cast<net::LobbyRecord111*>(message.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetField0(), 3);
    EXPECT_EQ(record->GetField1(), 1);
  }
  script::LuaHost::GetInstance().DoString(R"(
    Made = Lobby.New("LobbyRecord111")
    Made:SetField0(5)
    TeamRegistry.SetLastRoomMessage(Made)
    Made:SetField0(6)
  )", "test");
  const auto shared = std::any_cast<std::shared_ptr<net::TaggedMessage>>(teams.GetLastRoomMessage());
  // The script set 6 after handing the message over, so seeing 6 and not 5 shows that both sides
  // hold one object.
  EXPECT_EQ(dynamic_cast<net::LobbyRecord111&>(*shared).GetField0(), 6);
  // The registry and the script's global both hold the shared message, so both let go of it here.
  script::LuaHost::GetInstance().DoString("TeamRegistry.Reset() Made = nil", "test");
}

TEST(MatchRequestSnapshotTest, FieldsLandInTheirValuesAndClearKeepsTheLastTwo) {
  net::Lobby1100Request request;
  request.SetField0(10);
  request.SetField1(11);
  request.SetField2(12);
  request.SetField3(13);
  // The six fields have different numbers, so a swapped pair would show. Fields 0 to 5 land in D,
  // B, C, F, E and A in that order.
  request.SetField4(14);
  request.SetField5(15);
  MatchRequestSnapshot& s = MatchRequestSnapshot::GetInstance();
  s.CopyFrom(request);
  EXPECT_EQ((std::vector<int64_t>{s.valueA, s.valueB, s.valueC, s.valueD, s.valueE, s.valueF}),
            (std::vector<int64_t>{15, 11, 12, 10, 14, 13}));
  // The service's reset works on the same snapshot that was filled above: A to D go to 0, while E
  // and F keep 14 and 13.
  MatchRequestSnapshotService::GetInstance().Reset();
  EXPECT_EQ((std::vector<int64_t>{s.valueA, s.valueB, s.valueC, s.valueD, s.valueE, s.valueF}),
            (std::vector<int64_t>{0, 0, 0, 0, 14, 13}));
  // The reset leaves these two as they are and the snapshot outlives the test, so they are zeroed
  // by hand.
  s.valueE = s.valueF = 0;
}

}  // namespace
}  // namespace kestrel::app::testing
