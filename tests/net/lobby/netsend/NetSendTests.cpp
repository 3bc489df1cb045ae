/*
 * Checks NetSend against a loopback lobby peer: when a message is sent at once, queued, dropped or
 * cleared. A queued message leaves only through FlushPendingMessages, and only while the user is
 * signed in and the lobby is connected. The peer records the requests it receives, and the tests
 * compare their tags in order of arrival. The last three tests need no peer and cover the stage
 * checks, the response lookup and message conversion.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/LobbyProtocolRegistry.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "peers/LobbyPeer.h"

namespace kestrel::net {
namespace {

using namespace std::chrono_literals;

class NetSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mgr().Init();
    // The sign-in state is read through this callback, so a test changes it just by setting
    // signedIn_.
    NetSend::SetSignedInSource([this] { return signedIn_; });
    port_ = peer_.Start();
  }
  void TearDown() override {
    // The queue and the sign-in source are static, so they would carry over into the next test;
    // the source also captures this fixture.
    NetSend::ClearPending();
    NetSend::SetSignedInSource(nullptr);
    Mgr().Release();
    peer_.Stop();
  }
  static LobbyConnectionManager& Mgr() { return LobbyConnectionManager::GetInstance(); }
  void Connect() {
    Mgr().Connect("127.0.0.1", port_);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The manager is pumped by hand here; the assertion after the loop tells a connection from a
    // timeout.
    while (!Mgr().IsConnected() && std::chrono::steady_clock::now() < deadline) {
      Mgr().Update();
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(Mgr().IsConnected());
    peer_.SetAnswerKeepAlive(false);
  }
  std::vector<int> Tags() {
    std::vector<int> tags;
    // Keep-alives are skipped so that the expected lists hold only what the test itself sent.
    for (const auto& r : peer_.Requests())
      if (r.tag != LobbyConnectionManager::KeepAliveTag) tags.push_back(r.tag);
    return tags;
  }

  peers::LobbyPeer peer_;
  int port_ = 0;
  bool signedIn_ = false;
};

TEST_F(NetSendTest, QueuedMessagesWaitForSignInThenGoInOrderInOneFlush) {
  Connect();
  NetSend::Send(104, nullptr, true);
  NetSend::Send(143, nullptr, true);
  // Connected but not signed in: the flush leaves both messages in the queue.
  NetSend::FlushPendingMessages();
  EXPECT_EQ(NetSend::PendingCount(), 2u);
  NetSend::Send(9, nullptr, false);  // a direct send goes at once
  ASSERT_TRUE(peer_.WaitForRequests(1));

  signedIn_ = true;
  NetSend::Send(110, nullptr, true);
  NetSend::FlushPendingMessages();
  EXPECT_EQ(NetSend::PendingCount(), 0u);
  // Four requests in total: the direct 9, then 104, 143 and 110 from the flush. The 9 comes first
  // although 104 and 143 were handed over before it.
  ASSERT_TRUE(peer_.WaitForRequests(4));
  EXPECT_EQ(Tags(), (std::vector<int>{9, 104, 143, 110}));
}

TEST_F(NetSendTest, QueuedMessagesOutliveADownConnection) {
  signedIn_ = true;
  NetSend::Send(104, nullptr, true);
  NetSend::FlushPendingMessages();  // not connected: kept, not lost
  EXPECT_EQ(NetSend::PendingCount(), 1u);
  NetSend::Send(9, nullptr, false);  // dropped: the lobby is down
  Connect();
  NetSend::FlushPendingMessages();
  ASSERT_TRUE(peer_.WaitForRequests(1));
  // The 9 is absent because a direct send is not kept for a later connection.
  EXPECT_EQ(Tags(), (std::vector<int>{104}));
}

TEST_F(NetSendTest, ClearedMessagesAreNeverSent) {
  NetSend::Send(104, nullptr, true);
  NetSend::Send(143, nullptr, true);
  ASSERT_EQ(NetSend::PendingCount(), 2u);
  NetSend::ClearPending();
  EXPECT_EQ(NetSend::PendingCount(), 0u);

  // Signed in and connected, a flush sends only what was queued after the clear.
  signedIn_ = true;
  Connect();
  NetSend::Send(110, nullptr, true);
  NetSend::FlushPendingMessages();
  ASSERT_TRUE(peer_.WaitForRequests(1));
  std::this_thread::sleep_for(50ms);  // room for anything sent wrongly to arrive
  EXPECT_EQ(Tags(), (std::vector<int>{110}));
}

TEST(NetSendStage, TestsFollowTheBattleLoginStage) {
  // The flags add up with the stage: stage 1 sets only started, 2 adds loggedIn and 3 adds
  // roundStarted.
  struct Row {
    int stage;
    bool started, loggedIn, roundStarted;
  };
  ConnectionHolder& holder = ConnectionHolder::GetInstance();
  for (const Row& r : {Row{0, false, false, false}, Row{1, true, false, false}, Row{2, true, true, false},
                       Row{3, true, true, true}}) {
    holder.SetStage(r.stage);
    EXPECT_EQ(NetSend::IsStageStarted(), r.started) << r.stage;
    EXPECT_EQ(NetSend::IsBattleLoggedIn(), r.loggedIn) << r.stage;
    EXPECT_EQ(NetSend::IsRoundStarted(), r.roundStarted) << r.stage;
  }
}

TEST(NetSendProtocol, ExpectsResponseOnlyForTagsWithAResponseType) {
  EXPECT_TRUE(NetSend::ExpectsResponse(LobbyConnectionManager::KeepAliveTag));
  // A tag the registry does not know gives false, not an exception.
  EXPECT_FALSE(NetSend::ExpectsResponse(999999));
  // Stops the test before the next line indexes an empty list.
  ASSERT_FALSE(LobbyProtocolRegistry::RequestOnlyTags().empty());
  EXPECT_FALSE(NetSend::ExpectsResponse(LobbyProtocolRegistry::RequestOnlyTags()[0]));
}

TEST(NetSendConvert, ReadsAMessageAsAnotherType) {
  LobbyRecord248 header;
  header.SetField0(143);
  header.SetField1(12);
  // The values carry over by field number: 143 in field 0 and 12 in field 1 of the record land in
  // the same fields of the header.
  std::shared_ptr<LobbyPackageHeader> converted = NetSend::ConvertMessage<LobbyPackageHeader>(&header);
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->GetField0(), 143);
  EXPECT_EQ(converted->GetField1(), 12);
  EXPECT_EQ(NetSend::ConvertMessage<LobbyPackageHeader>(nullptr), nullptr);
}

}  // namespace
}  // namespace kestrel::net
