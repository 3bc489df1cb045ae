// The player's named values: filled by sign-in, changed by the answers to
// request 111, read and set by the scripts; request 143's result reaches the
// scripts' event function.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SessionFixture.h"
#include "battle/match/PlayerFlags.h"
#include "net/lobby/lobby.gen.h"
#include "support/LogCapture.h"

namespace kestrel::app::testing {
namespace {

using battle::PlayerFlagTable;
using Change = std::pair<std::string, int64_t>;

// The table is reached through static calls and outlives a test, so it is reset both before and
// after one. heard_ appends each change event to changes_, which lets a test check what was
// announced and in what order, not just which values were left behind.
class PlayerFlagsTest : public SessionTest {
 protected:
  void SetUp() override {
    PlayerFlagTable::Reset();
    SessionTest::SetUp();
    EventMessenger::AddListener(PlayerFlagTable::ChangedEvent(), heard_);
  }
  void TearDown() override {
    SessionTest::TearDown();
    PlayerFlagTable::Reset();
  }
  // The peer's sign-in answer, named values included, is scripted before Connect so that it is
  // ready when the client signs in. Once the state is kSignedIn a test can read the table without
  // pumping again.
  void SignIn(std::vector<Change> values) {
    peers::LobbyPeer::SignInScript script;
    script.namedValues = std::move(values);
    peer_.EnableSignIn(script);
    Login().SetToken("t");
    Connect();
    ASSERT_TRUE(PumpUntil([this] { return Login().GetState() == LoginManager::kSignedIn; }));
  }
  // The peer answers request 111 with `code` and echoes the request's name and value.
  void AnswerChanges(int64_t code) {
    peer_.SetResponder(111, [code](const peers::LobbyPeer::Request& r) {
      auto* request = dynamic_cast<net::Lobby111Request*>(r.body.get());
      auto answer = std::make_unique<net::Lobby111Response>();
      answer->SetField0(code);
      // A body of another type leaves request null, and the answer then carries just the code.
      if (request) {
        answer->SetField1(request->GetField0());
        answer->SetField2(request->GetField1());
      }
      return answer;
    });
  }
  // Waits for the listener's count of 111 answers instead of a new value, because a refused or
  // repeated change leaves the table as it was. The count is read before sending, so the wait is
  // for this request's answer.
  void RequestChange(const std::string& name, int64_t value) {
    auto request = std::make_shared<net::Lobby111Request>();
    request->SetField0(name);
    request->SetField1(value);
    const int before = battle::PlayerFlagListener::GetInstance().ReceivedCount(111);
    net::NetSend::Send(111, request, true);
    ASSERT_TRUE(PumpUntil([&] { return battle::PlayerFlagListener::GetInstance().ReceivedCount(111) == before + 1; }));
  }

  std::vector<Change> changes_;
  Callback<std::string, int64_t> heard_{[this](std::string name, int64_t value) { changes_.emplace_back(name, value); }};
};

TEST_F(PlayerFlagsTest, SignInFillsTheTableAndAnAnswerWithTheSameValuesRaisesNothing) {
  SignIn({{"tutorial", 3}, {"", 9}, {"mode", -1}});
  EXPECT_TRUE(PlayerFlagTable::IsLoaded());
  EXPECT_EQ(PlayerFlagTable::Get("tutorial"), 3);
  EXPECT_EQ(PlayerFlagTable::Get(""), -1);
  EXPECT_EQ(PlayerFlagTable::GetInstance().Values().size(), 2u);
  // Three pairs give two events: the empty name is neither stored nor announced. "mode" is
  // announced although its value, -1, is also what Get returns for an unknown name.
  EXPECT_EQ(changes_, (std::vector<Change>{{"tutorial", 3}, {"mode", -1}}));

  // A second sign-in with the same values changes nothing; names left out keep theirs.
  changes_.clear();
  // A name the sign-in answer does not carry. The clear after it drops the event this Set raises
  // itself.
  PlayerFlagTable::Set("local", 4);
  changes_.clear();
  const int answers = Login().ReceivedCount(103);
  Login().SendSignInReport();
  ASSERT_TRUE(PumpUntil([&] { return Login().ReceivedCount(103) == answers + 1; }));
  EXPECT_TRUE(changes_.empty());
  EXPECT_EQ(PlayerFlagTable::Get("local"), 4);
}

TEST_F(PlayerFlagsTest, ASignInRecordWithoutValuesLeavesTheTableUnloaded) {
  SignIn({});
  EXPECT_FALSE(PlayerFlagTable::IsLoaded());
  EXPECT_TRUE(PlayerFlagTable::GetInstance().Values().empty());
  EXPECT_TRUE(changes_.empty());
  // Without a record at all nothing changes either.
  PlayerFlagTable::GetInstance().LoadFromSignIn(nullptr);
  // A response whose record was not set is treated like the null above.
  net::Lobby103Response bare;
  PlayerFlagTable::GetInstance().LoadFromSignIn(&bare);
  EXPECT_FALSE(PlayerFlagTable::IsLoaded());
}

TEST_F(PlayerFlagsTest, AcceptedChangeAnswersSetTheValueAndRefusedOnesOnlyLog) {
  SignIn({{"tutorial", 3}});
  changes_.clear();
  AnswerChanges(0);
  // Three accepted answers raise one event: the first turns 3 into 5, the second finds 5 already
  // held, and the empty name is ignored even with code 0.
  RequestChange("tutorial", 5);
  RequestChange("tutorial", 5);
  RequestChange("", 8);
  EXPECT_EQ(PlayerFlagTable::Get("tutorial"), 5);
  EXPECT_EQ(changes_, (std::vector<Change>{{"tutorial", 5}}));

  AnswerChanges(1);
  kestrel::testing::LogCapture log;
  // The answer echoes the value 7 here too, so it is the code alone that keeps 5 in the table.
  RequestChange("tutorial", 7);
  EXPECT_EQ(PlayerFlagTable::Get("tutorial"), 5);
  EXPECT_EQ(changes_.size(), 1u);
  EXPECT_TRUE(log.Contains("code 1")) << log.Dump();
}

TEST_F(PlayerFlagsTest, TheResultOf143ReachesTheScriptEventFunction) {
  SignIn({});
  peer_.SetResponder(143, [](const peers::LobbyPeer::Request&) {
    auto answer = std::make_unique<net::Lobby143Response>();
    answer->SetField0(3);
    return answer;
  });
  auto request = std::make_shared<net::Lobby143Request>();
  request->SetField0("anything");
  // Empties the scripts' list after sign-in, so that the first entry in it is the one request 143
  // causes.
  script::LuaHost::GetInstance().DoString("Seen.game = {}", "test");
  net::NetSend::Send(143, request, true);
  ASSERT_TRUE(PumpUntil([] { return ScriptInt("#Seen.game") >= 1; }));
  EXPECT_EQ(ScriptText("Seen.game[1][1]"), battle::PlayerFlagListener::kResultEventName);
  EXPECT_EQ(ScriptInt("Seen.game[1][2]"), 3);

  // Without a script function the answer is dropped quietly.
  GameApp::GetInstance().SetScriptFunction(nullptr);
  // With no script function the list cannot show that the answer came, so the listener's own count
  // is awaited before the list is checked.
  const int before = battle::PlayerFlagListener::GetInstance().ReceivedCount(143);
  net::NetSend::Send(143, request, true);
  ASSERT_TRUE(PumpUntil([&] { return battle::PlayerFlagListener::GetInstance().ReceivedCount(143) == before + 1; }));
  EXPECT_EQ(ScriptInt("#Seen.game"), 1);
}

TEST_F(PlayerFlagsTest, ScriptsReadSetAndResetTheTable) {
  // Runs without a sign-in: values set by a script do not make the table count as loaded. The
  // second, equal Set raises no event.
  script::LuaHost::GetInstance().DoString(R"(
    PlayerFlagTable.Set("badge", 2)
    PlayerFlagTable.Set("badge", 2)
    Seen.badge = PlayerFlagTable.Get("badge")
    Seen.missing = PlayerFlagTable.Get("nothing")
    Seen.loaded = PlayerFlagTable.IsLoaded()
    Seen.event = PlayerFlagTable.ChangedEvent()
  )", "test");
  EXPECT_EQ(ScriptInt("Seen.badge"), 2);
  EXPECT_EQ(ScriptInt("Seen.missing"), -1);
  EXPECT_EQ(ScriptInt("Seen.loaded and 1 or 0"), 0);
  EXPECT_EQ(ScriptInt("Seen.event"), 10004);
  EXPECT_EQ(changes_, (std::vector<Change>{{"badge", 2}}));
  script::LuaHost::GetInstance().DoString("PlayerFlagTable.Reset()", "test");
  EXPECT_EQ(PlayerFlagTable::Get("badge"), -1);
}

}  // namespace
}  // namespace kestrel::app::testing
