// Sign-in against the loopback lobby peer over a real socket.
#include <gtest/gtest.h>

#include <algorithm>

#include "SessionFixture.h"
#include "core/EventIds.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/lobby.gen.h"
#include "battle/match/LobbyRequests.h"
#include "battle/match/MatchHandlers.h"
#include "session/DataRegistry.h"
#include "session/RewardTrackManager.h"
#include "session/ServerDataManagers.h"
#include "session/player/PlayerEntries.h"
#include "support/LogCapture.h"

namespace kestrel::app::testing {
namespace {

// The tests set the peer's answers, hand Login its texts, connect, and then wait on a condition
// with PumpUntil, since the answers arrive over a real socket and are not there when Connect
// returns. What they check is the order of the tags the peer received and the state the sign-in
// leaves in shared singletons.
class SignInTest : public SessionTest {
 protected:
  // Counts the kSignedIn events, so a test can tell one sign-in from none or from a repeated one.
  int signedInEvents_ = 0;
  void SetUp() override {
    SessionTest::SetUp();
    Callback<> count([this] { ++signedInEvents_; });
    EventMessenger::AddListener(EventIds::kSignedIn, count);
  }
};

TEST_F(SignInTest, ASessionTextSignsInAndTheFollowUpsGoOut) {
  // The holder is set up before connecting because GetSessionInfo() is dereferenced further down
  // without a null check.
  Step(net::ConnectionHolder::GetInstance().Init());
  peer_.EnableSignIn({});
  Login().SetToken("session-secret");
  // Capturing starts before Connect, so the log search at the end covers the whole exchange.
  kestrel::testing::LogCapture log;
  Connect();
  // After the sign-in the timed prompts ask for their switch (145).
  ASSERT_TRUE(PumpUntil([this] { return Login().GetState() == LoginManager::kSignedIn && Sent().size() >= 5; }));
  // Order and length both count. Tag 10 comes first because a session text is present; with a
  // sign-in text alone, tag 9 would precede it.
  EXPECT_EQ(Sent(), (std::vector<int>{10, 103, 1083, 110, 145}));
  EXPECT_EQ(signedInEvents_, 1);
  EXPECT_EQ(Login().GetAccountNumber(), 1001);
  EXPECT_EQ(session::PlayerData::GetInstance().GetName(), "Sample");
  EXPECT_EQ(net::ConnectionHolder::GetInstance().GetSessionInfo()->GetPlayerId(), 1001u)
      << "the connection's session names the signed-in player (the voice events compare with it)";
  // The sign-in pushes that follow the answer reach the player data.
  ASSERT_TRUE(PumpUntil([] { return session::PlayerData::GetPermanentCharacterIds().size() == 3; }));
  // These two values are read without a wait of their own, so they rely on having arrived by the
  // time the third character id is there.
  EXPECT_EQ(session::PlayerData::GetInstance().GetValue2(), 7);
  EXPECT_EQ(session::PlayerData::GetInstance().GetValue1(), 8);
  // The record's two characters, then the one a push adds.
  EXPECT_EQ(session::PlayerData::GetPermanentCharacterIds(), (std::vector<int64_t>{1, 2, 5001}));
  // The pushed id 5001 joins the permanent ids but not this list, which stays at the record's two.
  EXPECT_EQ(session::PlayerData::GetInstance().GetCharacterIds(), (std::vector<int32_t>{1, 2}));
  // The report carries the renewed sign-in text and the session text, and neither is logged.
  std::vector<peers::LobbyPeer::Request> requests;
  for (const auto& r : peer_.Requests())
    if (r.tag == 103) requests.push_back(r);
  ASSERT_EQ(requests.size(), 1u);
  // The raw pointer stays valid because the copy in requests shares ownership of the body.
  auto* report = dynamic_cast<net::Lobby103Request*>(requests[0].body.get());
  ASSERT_NE(report, nullptr);
  ASSERT_NE(report->GetField0(), nullptr);
  EXPECT_EQ(report->GetField0()->GetField1(), "peer-renewed");
  EXPECT_EQ(report->GetField1(), "session-secret");
  // Searching for "secret" finds "session-secret" as well as a shortened piece of it that still
  // holds that word.
  for (const auto& e : log.entries()) {
    EXPECT_EQ(e.condition.find("secret"), std::string::npos) << e.condition;
    EXPECT_EQ(e.condition.find("peer-renewed"), std::string::npos) << e.condition;
  }
  // Queued lobby messages go out now that the login state is 5.
  net::NetSend::Send(1009, nullptr, true);
  ASSERT_TRUE(PumpUntil([this] {
    // One local copy gives begin and end from the same vector.
    const std::vector<int> sent = Sent();
    return std::find(sent.begin(), sent.end(), 1009) != sent.end();
  }));
}

TEST_F(SignInTest, PushesFillThePlayersRegistryEntryAndEachSignInStartsTheSessionDataAfresh) {
  bool pendingRan = false;
  // Sent before there is a connection, so the request has to wait in the queue, and its callback
  // has to survive the fresh start that the sign-in gives the session data.
  battle::LobbyRequests::Send115(0, 0, 0, 0, [&](int) { pendingRan = true; });
  peer_.EnableSignIn({});
  // The answer to tag 110 grants two entries.
  peer_.SetResponder(110, [](const peers::LobbyPeer::Request&) {
    auto granted = std::make_unique<net::Lobby110Response>();
    std::vector<std::shared_ptr<net::LobbyRecord214>> entries;
    for (int64_t id : {11, 12}) {
      entries.push_back(std::make_shared<net::LobbyRecord214>());
      entries.back()->SetField0(id);
    }
    granted->SetField1(entries);
    return granted;
  });
  // The request queued before the sign-in is answered only after it.
  peer_.SetResponder(115, [](const peers::LobbyPeer::Request&) {
    auto answer = std::make_unique<net::Lobby115Response>();
    answer->SetField0(0);
    return answer;
  });
  Login().SetToken("t");
  Connect();
  session::DataRegistry& registry = session::DataRegistry::GetInstance();
  // Gives 0 while player 1001 has no registry entry, so it can be polled before the sign-in has
  // created one.
  auto granted = [&] {
    auto entry = registry.Get<session::PlayerRegistryEntry>(1001);
    return entry ? entry->granted.size() : 0u;
  };
  // The character ids and the two grants come by different messages, so both are awaited. The
  // granted count of 2 also proves the entry exists, which the later dereferences of entry need.
  ASSERT_TRUE(PumpUntil([&] { return !session::PlayerData::GetPermanentCharacterIds().empty() && granted() == 2; }));
  EXPECT_TRUE(PumpUntil([&] { return pendingRan; })) << "the sign-in keeps the callback of a request it did not answer";
  EXPECT_FALSE(battle::LobbyRequests::HasPending115());
  EXPECT_EQ(session::PlayerData::GetInstance().GetPlayerId(), 1001);
  auto entry = registry.Get<session::PlayerRegistryEntry>(1001);
  // The 1038 push reached the player's summary entry.
  auto summary = session::PlayerEntry::Get(1001);
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->GetValue2(), 7);
  EXPECT_EQ(summary->GetValue1(), 8);
  EXPECT_EQ(entry->granted[0]->GetField0(), 11);
  EXPECT_EQ(entry->granted[1]->GetField0(), 12);

  // The next sign-in answer starts the reward track over: its state is asked for again.
  session::RewardTrackManager& track = session::RewardTrackManager::GetInstance();
  peer_.EnableSessionData({});
  // The state must first be seen as received; otherwise the later wait for "not received" would
  // pass at once and prove nothing.
  track.RequestState();
  ASSERT_TRUE(PumpUntil([&] { return track.IsReceived(); }));
  // The report is sent again on the open connection, and it is the peer's answer to it that resets
  // the track.
  Login().SendSignInReport();
  ASSERT_TRUE(PumpUntil([&] { return !track.IsReceived(); }));
  // The registry is a singleton, so the entry for 1001 would otherwise remain for later tests.
  registry.Clear();
}

// Tag 9 trades the sign-in text for a session text, and tag 10 then carries that one. This makes
// six requests instead of the five sent when a session text is already there.
TEST_F(SignInTest, ASignInTextAloneGoesThroughTag9First) {
  peer_.EnableSignIn({});
  Login().SetAccount("sign-in-secret");
  Connect();
  // The sign-in also asks for the timed prompts' switch (145).
  ASSERT_TRUE(PumpUntil([this] { return Login().GetState() == LoginManager::kSignedIn && Sent().size() >= 6; }));
  EXPECT_EQ(Sent(), (std::vector<int>{9, 10, 103, 1083, 110, 145}));
  const std::vector<peers::LobbyPeer::Request> all = peer_.Requests();
  net::Lobby10Request* second = nullptr;
  // Keeps the last tag 10 request; the copied list in all keeps its body alive for the check
  // below.
  for (const auto& r : all)
    if (r.tag == 10) second = dynamic_cast<net::Lobby10Request*>(r.body.get());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetField0(), "peer-session");
}

TEST_F(SignInTest, WithoutTextsNothingIsSent) {
  peer_.EnableSignIn({});
  Connect();
  // Silence cannot be awaited, so a fixed number of frames gives a wrong request the chance to go
  // out.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(Login().GetState(), LoginManager::kCannotSignIn);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(signedInEvents_, 0);
}

// Both codes end the connection and the retries in the same way; the difference is the alert, none
// for 2 and one for 4.
TEST_F(SignInTest, ARefusedSessionTextStopsReconnectingAndAlertsOnlyFor4) {
  struct Case {
    int64_t code;
    size_t alerts;
  } cases[] = {{2, 0}, {4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The queue is shared, so it is emptied to make the count below belong to this case alone.
    ui::AlertQueue::GetInstance().Clear();
    peers::LobbyPeer::SignInScript script;
    script.sessionResult = c.code;
    peer_.EnableSignIn(script);
    Login().SetToken("session-secret");
    EnterLobby();
    // Taken before Connect, so exactly one more accept is expected afterwards, the refused
    // connection itself.
    const int accepts = peer_.AcceptCount();
    Connect();  // the connect request starts the watchdog; the refusal stops it
    ASSERT_TRUE(PumpUntil([] { return !Lobby().IsConnected(); }));
    EXPECT_EQ(Login().LastRefusal(), c.code);
    EXPECT_EQ(Machine().RetryCount(), LobbySessionMachine::kNoRetry);
    EXPECT_FALSE(Flow().WatchdogRunning());
    EXPECT_EQ(ui::AlertQueue::GetInstance().Requests().size(), c.alerts);
    for (int i = 0; i < 10; ++i) {
      // Ten steps of 6.0 move the clock on by 60.0, giving a watchdog or retry left running the
      // time to reconnect.
      now_ += 6.0;
      Frame();
    }
    EXPECT_EQ(peer_.AcceptCount(), accepts + 1);  // no reconnect
    EXPECT_NE(Login().GetState(), LoginManager::kSignedIn);
  }
}

TEST_F(SignInTest, TheServerEndingTheSessionClosesItAndReason2ForgetsTheAddress) {
  for (int64_t reason : {1, 2}) {
    SCOPED_TRACE(reason);
    peer_.EnableSignIn({});
    Login().SetToken("t");
    Connect();
    ASSERT_TRUE(PumpUntil([] { return Login().GetState() == LoginManager::kSignedIn; }));
    // Takes the flow out of idle first, so that finding it idle after the session ends shows a
    // real change.
    Flow().StartConnection();
    ASSERT_FALSE(Flow().IsConnectionIdle());
    peer_.EndSession(reason);
    ASSERT_TRUE(PumpUntil([] { return !Lobby().IsConnected(); }));
    // Reason 1 keeps the host for another connection; reason 2 drops it.
    EXPECT_EQ(Lobby().HasHost(), reason != 2);
    EXPECT_TRUE(session::ServerStatusManager::GetInstance().IsBattleLeft());
    EXPECT_TRUE(Flow().IsConnectionIdle());
    // Clears the battle-left mark, so the second pass has to set it again by itself.
    session::ServerStatusManager::GetInstance().Reset();
  }
}

TEST_F(SignInTest, TheFeatureMaskSwitchesOnTheRowOfEachSetBit) {
  config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
  config::ConfigTables::LoadAllTables();
  ASSERT_NE(config::ConfigTables::GetConfigTable51(), nullptr);
  // The sample rows 40 and 64 name ApplicationPause and DownloadsStarted; no row has id 41.
  peers::LobbyPeer::SignInScript script;
  // Row id n belongs to bit n - 1: id 40 is bit 39 and id 64 is bit 63, the highest one. Bit 40
  // would be id 41, which has no row and must be passed over. The ones are 64 bits wide because
  // shifting a 32-bit int this far is undefined.
  script.featureMask = (uint64_t{1} << 39) | (uint64_t{1} << 40) | (uint64_t{1} << 63);
  peer_.EnableSignIn(script);
  Login().SetToken("t");
  Connect();
  ASSERT_TRUE(PumpUntil([] { return Login().GetState() == LoginManager::kSignedIn; }));
  // The scripts ask through their lobby requests, as the sign-in script does.
  script::LuaHost::GetInstance().DoString("LobbyRequests.Send144()", "test");
  ASSERT_TRUE(PumpUntil([] { return ScriptEvents::Switches().count("ApplicationPause") != 0; }));
  EXPECT_TRUE(ScriptEvents::Switches().at("ApplicationPause"));  // row 40, bit 39
  EXPECT_TRUE(ScriptEvents::Switches().at("DownloadsStarted"));  // row 64, bit 63
  // A clear bit leaves the name out of the switches altogether; it is not stored as false.
  EXPECT_EQ(ScriptEvents::Switches().count("InstallFinished"), 0u);  // row 32: its bit is clear
  EXPECT_EQ(ScriptEvents::Switches().count("AppEvents"), 0u);        // row 1
}

}  // namespace
}  // namespace kestrel::app::testing
