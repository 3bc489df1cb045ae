#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/LobbyMessagePool.h"
#include "net/lobby/lobby.gen.h"
#include "peers/LobbyPeer.h"
#include "support/LogCapture.h"

namespace kestrel::net {
namespace {

using peers::LobbyPeer;

class LobbyConnectionManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LobbyConnectionManager::SetTimeSource([this] { return now_; });
    Mgr().Init();
    for (int id : {10000, 10001, 10003}) {
      Callback<> count([this, id] { ++events_[id]; });
      EventMessenger::AddListener(id, count);
    }
    port_ = peer_.Start();
  }
  void TearDown() override {
    Mgr().Release();
    Mgr().SetBattleLoggedInSource(nullptr);
    Mgr().SetKeepAliveSentHook(nullptr);
    peer_.Stop();
    LobbyConnectionManager::SetTimeSource(nullptr);
    EventMessenger::Cleanup();  // the listeners above capture this fixture
  }

  static LobbyConnectionManager& Mgr() { return LobbyConnectionManager::GetInstance(); }
  void Frame() {
    Mgr().Update();
    Mgr().LateUpdate();
  }
  // Runs frames (frozen clock) until the condition holds or 10 s of real time pass.
  template <class P>
  bool PumpUntil(P pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      Frame();
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  void ConnectAndWait() {
    const int accepts = peer_.AcceptCount();
    Mgr().Connect("127.0.0.1", port_);
    ASSERT_TRUE(PumpUntil([] { return Mgr().IsConnected(); }));
    ASSERT_TRUE(peer_.WaitForAccepts(accepts + 1));
    ASSERT_EQ(peer_.AcceptCount(), accepts + 1);
  }
  void ListenTo(int tag) {
    Callback<TaggedMessage*> keep([this, tag](TaggedMessage* m) {
      received_.push_back({tag, m->ToString()});
      if (auto* r = dynamic_cast<Lobby143Request*>(m)) pushes_.push_back(r->GetField0());
    });
    EventMessenger::AddListener<TaggedMessage*>(tag, keep);
  }
  bool ClosedAfterFrames() {
    Frame();
    Frame();
    return !Mgr().IsConnected();
  }

  double now_ = 100.0;
  LobbyPeer peer_;
  int port_ = 0;
  std::map<int, int> events_;
  std::vector<std::pair<int, std::string>> received_;
  std::vector<std::string> pushes_;
};

TEST_F(LobbyConnectionManagerTest, RequestsThatExpectAnAnswerAreNumberedFrom12) {
  ConnectAndWait();
  Lobby143Request ask;
  ask.SetField0("first");
  Lobby146Request oneWay;
  EXPECT_TRUE(Mgr().SendNow(143, &ask));
  EXPECT_TRUE(Mgr().SendNow(146, &oneWay));  // no response type: session 0, counter unchanged
  EXPECT_TRUE(Mgr().SendNow(143, &ask));
  EXPECT_FALSE(Mgr().SendNow(0, &ask));
  ASSERT_TRUE(peer_.WaitForRequests(3));
  auto got = peer_.Requests();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].tag, 143);
  EXPECT_EQ(got[0].session, 12);
  ASSERT_NE(dynamic_cast<Lobby143Request*>(got[0].body.get()), nullptr);
  EXPECT_EQ(static_cast<Lobby143Request*>(got[0].body.get())->GetField0(), "first");
  EXPECT_EQ(got[1].tag, 146);
  EXPECT_EQ(got[1].session, 0);
  EXPECT_EQ(got[2].session, 14);
  EXPECT_EQ(Mgr().GetSessionTag(12), 143);
  EXPECT_EQ(Mgr().GetSessionTag(13), 0);
}

TEST_F(LobbyConnectionManagerTest, AResponseGoesByItsSessionAndAPushByItsTag) {
  ListenTo(143);
  ListenTo(999);
  ConnectAndWait();
  // The answer names another type in its header: the remembered session decides.
  peer_.SetResponder(143, [this](const LobbyPeer::Request& r) {
    auto answer = std::make_unique<Lobby143Response>();
    answer->SetField0(r.session * 10);
    Lobby143Request push;
    push.SetField0("pushed");
    peer_.Push(143, &push);
    return answer;
  });
  Lobby143Response stray;
  stray.SetField0(5);
  peer_.Respond(40, 143, &stray);  // a session never handed out
  Lobby143Request ask;
  EXPECT_TRUE(Mgr().SendNow(143, &ask));
  ASSERT_TRUE(PumpUntil([this] { return received_.size() >= 2; }));
  for (int i = 0; i < 5; ++i) Frame();
  ASSERT_EQ(received_.size(), 2u);
  EXPECT_EQ(received_[0].first, 143);
  EXPECT_NE(received_[0].second.find("Lobby143Response"), std::string::npos) << received_[0].second;
  EXPECT_NE(received_[0].second.find("120"), std::string::npos) << received_[0].second;
  EXPECT_NE(received_[1].second.find("Lobby143Request"), std::string::npos) << received_[1].second;
  EXPECT_EQ(pushes_, std::vector<std::string>{"pushed"});
}

TEST_F(LobbyConnectionManagerTest, AHeaderThatFillsThePacketGivesAnEmptyBody) {
  int bodies = 0;
  bool anyField = true;
  Callback<TaggedMessage*> check([&](TaggedMessage* m) {
    ++bodies;
    anyField = dynamic_cast<Lobby146Request*>(m) == nullptr || m->HasBits().Any();
  });
  EventMessenger::AddListener<TaggedMessage*>(146, check);
  ConnectAndWait();
  // Three inline header fields make 8 bytes: no padding and no body bytes follow.
  LobbyRecord248 header;
  header.SetField0(146);
  header.SetField1(0);
  header.SetField2(1);
  std::vector<uint8_t> bytes = header.EncodeToBytes();
  ASSERT_EQ(bytes.size(), 8u);
  ZeroPacker packer;
  std::vector<uint8_t> packed = packer.Pack(bytes);
  std::vector<uint8_t> frame{0, static_cast<uint8_t>(packed.size())};
  frame.insert(frame.end(), packed.begin(), packed.end());
  peer_.SendRaw(frame);
  ASSERT_TRUE(PumpUntil([&] { return bodies > 0; }));
  EXPECT_FALSE(anyField);
  EXPECT_TRUE(Mgr().IsConnected());
}

TEST_F(LobbyConnectionManagerTest, KeepAlivesFollowEveryTwoSecondsWithOneSession) {
  std::vector<double> sent;
  Mgr().SetKeepAliveSentHook([&](double t) { sent.push_back(t); });
  ConnectAndWait();
  now_ += 2.0;
  Frame();
  EXPECT_TRUE(sent.empty());  // not before more than 2 s
  now_ += 0.01;
  Frame();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(peer_.WaitForRequests(1));
  ASSERT_TRUE(PumpUntil([] { return Mgr().GetTimeValue() > 0; }));  // the reply was read as the keep-alive answer
  now_ += 2.01;
  Frame();
  ASSERT_TRUE(peer_.WaitForRequests(2));
  Lobby143Request ask;
  Mgr().SendNow(143, &ask);
  ASSERT_TRUE(peer_.WaitForRequests(3));
  auto got = peer_.Requests();
  EXPECT_EQ(got[0].tag, 101);
  EXPECT_EQ(got[0].session, 12);
  EXPECT_EQ(got[0].body, nullptr);
  EXPECT_EQ(got[1].tag, 101);
  EXPECT_EQ(got[1].session, 12);
  EXPECT_EQ(got[2].session, 14);
  // The header-only packet is exactly header fields 0 and 1, packed and framed.
  const PacketBuffer* packet = Mgr().KeepAlivePacket();
  ASSERT_NE(packet, nullptr);
  auto expected = LobbyPeer::Frame(101, 12, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(packet->Bytes().begin(), packet->Bytes().end()), expected);
}

TEST_F(LobbyConnectionManagerTest, SilenceClosesAfterTheLimitOfTheMoment) {
  peer_.SetAnswerKeepAlive(false);
  struct Case {
    const char* name;
    bool strict, inBattle, paused;
    double idle;
    bool closed;
  } cases[] = {
      {"idle 8.9 s", true, false, false, 8.9, false},        {"idle 9.1 s", true, false, false, 9.1, true},
      {"in battle 9.1 s", true, true, false, 9.1, false},    {"in battle 15.1 s", true, true, false, 15.1, true},
      {"paused 15.1 s", true, true, true, 15.1, false},      {"paused 40.1 s", true, false, true, 40.1, true},
      {"not strict 9.1 s", false, false, false, 9.1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectAndWait();
    Mgr().SetStrictTimeouts(c.strict);
    Mgr().SetBattleLoggedInSource([&c] { return c.inBattle; });
    EventMessenger::Broadcast<bool>(EventIds::kApplicationPause, c.paused);
    now_ += c.idle;
    EXPECT_EQ(ClosedAfterFrames(), c.closed);
    if (!c.strict) {
      // The timeout restarted the idle clock instead of closing.
      Mgr().SetStrictTimeouts(true);
      now_ += 8.9;
      EXPECT_FALSE(ClosedAfterFrames());
    }
    if (c.paused) EventMessenger::Broadcast<bool>(EventIds::kApplicationPause, false);
    Mgr().Close();
    Frame();
  }
}

TEST_F(LobbyConnectionManagerTest, ResumingAfterMoreThan40SilentSecondsCloses) {
  peer_.SetAnswerKeepAlive(false);
  for (auto [idle, closed] : {std::pair{39.0, false}, std::pair{41.0, true}}) {
    ConnectAndWait();
    Mgr().SetStrictTimeouts(false);  // the resume test does not ask for it
    EventMessenger::Broadcast<bool>(EventIds::kApplicationPause, true);
    now_ += idle;
    EventMessenger::Broadcast<bool>(EventIds::kApplicationPause, false);
    EXPECT_EQ(ClosedAfterFrames(), closed) << idle;
    EXPECT_FALSE(Mgr().IsPaused());
    Mgr().Close();
    Frame();
  }
}

TEST_F(LobbyConnectionManagerTest, ConnectConnectedAndClosedEventsFireOnceEach) {
  ConnectAndWait();
  EXPECT_TRUE(Mgr().Primary()->IsConnected());
  peer_.CloseClient();
  ASSERT_TRUE(PumpUntil([] { return !Mgr().IsConnected(); }));
  EXPECT_FALSE(Mgr().Primary()->IsConnected());
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(events_[10003], 1);
  EXPECT_EQ(events_[10000], 1);
  EXPECT_EQ(events_[10001], 1);
}

TEST_F(LobbyConnectionManagerTest, ConnectFailuresAreLoggedAndReportedAsClosed) {
  testing::LogCapture log;
  Mgr().Connect("lobby.example.org", port_);  // never resolved
  Frame();
  EXPECT_TRUE(log.Contains("numeric")) << log.Dump();
  EXPECT_EQ(events_[10001], 1);

  LobbyPeer gone;
  const int deadPort = gone.Start();
  gone.Stop();
  Mgr().Connect("127.0.0.1", deadPort);
  ASSERT_TRUE(PumpUntil([this] { return events_[10001] == 2; })) << log.Dump();
  EXPECT_EQ(events_[10000], 0);
  EXPECT_TRUE(log.Contains("failed")) << log.Dump();
  EXPECT_EQ(peer_.AcceptCount(), 0);

  log.Clear();
  Mgr().ClearHost();
  Mgr().Reconnect();
  EXPECT_EQ(log.Errors(), 1u);
}

TEST_F(LobbyConnectionManagerTest, TheDrainStopsAtItsBudgetAndKeepsTheOrder) {
  ListenTo(143);
  ConnectAndWait();
  for (int i = 0; i < 1000; ++i) {
    Lobby143Request push;
    push.SetField0(std::to_string(i));
    peer_.Push(143, &push);
  }
  auto& queue = Mgr().Primary()->Socket()->GetReceivedQueue();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (queue.Count() < 1000 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_EQ(queue.Count(), 1000);
  // Every reading of the clock moves it 1 ms on.
  LobbyConnectionManager::SetTimeSource([this] { return now_ += 0.001; });
  std::vector<size_t> perFrame;
  while (pushes_.size() < 1000 && perFrame.size() < 1000) {
    const size_t before = pushes_.size();
    Mgr().Update();
    perFrame.push_back(pushes_.size() - before);
  }
  ASSERT_EQ(pushes_.size(), 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(pushes_[i], std::to_string(i));
  EXPECT_GT(perFrame.size(), 10u);
  for (size_t n : perFrame) {
    EXPECT_GE(n, 1u);
    EXPECT_LE(n, 31u);  // at most 30 ms of 1-ms clock steps, plus the packet that crossed it
  }
}

// Idle buffers of every class: the same after traffic means every buffer came back.
std::vector<int> IdleBuffers() {
  std::vector<int> v;
  for (int k = 0; k < PacketBufferPool::ClassCount; ++k) v.push_back(PacketBufferPool::IdleCount(k));
  return v;
}

TEST_F(LobbyConnectionManagerTest, MalformedInputClosesTheConnectionAndGivesEverythingBack) {
  ListenTo(143);
  struct Case {
    const char* name;
    LobbyPeer::Fault fault;
    const char* logged;
  } cases[] = {
      {"truncated packet", LobbyPeer::Fault::TruncatedPacket, "Bad lobby packet"},
      {"bad zero-packing", LobbyPeer::Fault::BadPacking, "Bad lobby packet"},
      {"bad tagged fields", LobbyPeer::Fault::BadFields, "Bad lobby packet"},
      {"oversize length", LobbyPeer::Fault::OversizeLength, "exceeds the limit"},
      {"close mid-frame", LobbyPeer::Fault::CloseMidFrame, "closed the connection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectAndWait();
    // A good push first, so the per-packet pools hold their objects.
    Lobby143Request good;
    good.SetField0("good");
    peer_.Push(143, &good);
    const size_t seen = pushes_.size();
    ASSERT_TRUE(PumpUntil([&] { return pushes_.size() > seen; }));
    auto& pool = LobbyMessagePool::Instance();
    const int headers = pool.HeaderCount(), packers = pool.PackerCount(), messages = pool.MessageCount();
    const auto idle = IdleBuffers();
    const int closedBefore = events_[10001];

    testing::LogCapture log;
    peer_.SendFault(c.fault);
    ASSERT_TRUE(PumpUntil([] { return !Mgr().IsConnected(); }));
    EXPECT_TRUE(log.Contains(c.logged)) << log.Dump();
    EXPECT_EQ(events_[10001], closedBefore + 1);
    EXPECT_EQ(pushes_.size(), seen + 1);  // nothing half-decoded reached a listener
    EXPECT_EQ(pool.HeaderCount(), headers);
    EXPECT_EQ(pool.PackerCount(), packers);
    EXPECT_EQ(pool.MessageCount(), messages);
    EXPECT_TRUE(PumpUntil([&] { return IdleBuffers() == idle; }));
  }
}

TEST_F(LobbyConnectionManagerTest, PacketsPastTheFrameLimitAreRefusedToTheSender) {
  std::mt19937 random(7);
  std::string big(70000, 'x');
  for (char& ch : big) ch = static_cast<char>('a' + random() % 26);  // no zeros: packing cannot shrink it
  Lobby143Request huge;
  huge.SetField0(big);
  auto& pool = LobbyMessagePool::Instance();
  Mgr().BuildPacket(146, nullptr);  // warms the header and packer queues
  const int headers = pool.HeaderCount(), packers = pool.PackerCount();
  EXPECT_THROW(Mgr().BuildPacket(143, &huge), std::length_error);
  EXPECT_EQ(pool.HeaderCount(), headers);
  EXPECT_EQ(pool.PackerCount(), packers);
}

TEST_F(LobbyConnectionManagerTest, ReleaseStopsBuildingAndInitStartsSessionsAgain) {
  Lobby143Request ask;
  EXPECT_NE(Mgr().BuildPacket(143, &ask), nullptr);
  EXPECT_EQ(Mgr().SessionCounter(), 12);
  EXPECT_FALSE(Mgr().SendNow(143, &ask));  // not connected: dropped
  Mgr().Release();
  EXPECT_EQ(Mgr().BuildPacket(143, &ask), nullptr);
  EXPECT_EQ(Mgr().GetSessionTag(12), 0);
  Mgr().Init();
  EXPECT_NE(Mgr().BuildPacket(143, &ask), nullptr);
  EXPECT_EQ(Mgr().SessionCounter(), 12);
}

}  // namespace
}  // namespace kestrel::net
