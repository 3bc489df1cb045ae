/*
 * Runs the lobby connection manager against a local peer over real sockets, covering numbering,
 * dispatch, keep-alives, timeouts, queue limits and failures. The manager is a singleton whose
 * clock is replaced by now_, so time-outs depend on the test moving now_, while socket waits use
 * real time. The socket thread fills a receive queue, and Frame drains it on the test's thread,
 * where the listeners run. Each test therefore has to pump frames before it looks at events or
 * received messages, and the fixture has to undo all it installed in the shared manager and
 * messenger.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/FilledMessage.h"
#include "net/lobby/LobbyMessagePool.h"
#include "net/lobby/LobbyProtocolRegistry.h"
#include "net/lobby/LobbyRequestBuilders.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "peers/LobbyPeer.h"
#include "support/PumpUntil.h"
#include "support/LogCapture.h"

namespace kestrel::net {
namespace {

using peers::LobbyPeer;

class LobbyConnectionManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LobbyConnectionManager::SetTimeSource([this] { return now_; });
    Mgr().Init();
    // In the tests below, 10003 fires when a connect begins, 10000 when the connection is up and
    // 10001 when it is closed or could not be made.
    for (int id : {10000, 10001, 10003}) {
      Callback<> count([this, id] { ++events_[id]; });
      EventMessenger::AddListener(id, count);
    }
    port_ = peer_.Start();
  }
  // The manager and the messenger outlive the fixture, while the installed sources, hooks and
  // listeners capture the fixture or locals of a test. They have to be removed here, or a later
  // test would call into destroyed objects.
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
    return kestrel::testing::PumpUntil([this] { Frame(); }, pred);
  }
  void ConnectAndWait() {
    // Taken before connecting, so that a quick accept isn't missed. The peer accepts on its own
    // schedule, which is why the count is awaited first and then checked to have risen by exactly
    // one.
    const int accepts = peer_.AcceptCount();
    Mgr().Connect("127.0.0.1", port_);
    ASSERT_TRUE(PumpUntil([] { return Mgr().IsConnected(); }));
    ASSERT_TRUE(peer_.WaitForAccepts(accepts + 1));
    ASSERT_EQ(peer_.AcceptCount(), accepts + 1);
  }
  void ListenTo(int tag) {
    Callback<TaggedMessage*> keep([this, tag](TaggedMessage* m) {
      // The text is copied at once because message objects are pooled and may be refilled for the
      // next packet; the pointer must not be kept.
      received_.push_back({tag, m->ToString()});
      // Tag 143 delivers both answers and pushes. Pushes have the request type, so the cast keeps
      // answers out of pushes_.
      if (auto* r = dynamic_cast<Lobby143Request*>(m)) pushes_.push_back(r->GetField0());
    });
    EventMessenger::AddListener<TaggedMessage*>(tag, keep);
  }
  // The second frame lets a close begun in the first one be picked up before the state is read.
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
  // Numbers rise by 2 from a counter that starts at 10, so the answered requests get 12 and 14.
  // The one-way request between them uses none, and 13 is not handed out.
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
  // No request is waiting for session 40, so this answer must not reach any listener, although its
  // tag has one.
  peer_.Respond(40, 143, &stray);  // a session never handed out
  Lobby143Request ask;
  EXPECT_TRUE(Mgr().SendNow(143, &ask));
  ASSERT_TRUE(PumpUntil([this] { return received_.size() >= 2; }));
  // The extra frames would expose a third message that arrives late, such as the stray answer.
  for (int i = 0; i < 5; ++i) Frame();
  ASSERT_EQ(received_.size(), 2u);
  EXPECT_EQ(received_[0].first, 143);
  EXPECT_NE(received_[0].second.find("Lobby143Response"), std::string::npos) << received_[0].second;
  // The responder returns session * 10, so 120 proves that the answer belongs to session 12.
  EXPECT_NE(received_[0].second.find("120"), std::string::npos) << received_[0].second;
  EXPECT_NE(received_[1].second.find("Lobby143Request"), std::string::npos) << received_[1].second;
  EXPECT_EQ(pushes_, std::vector<std::string>{"pushed"});
}

TEST_F(LobbyConnectionManagerTest, AHeaderThatFillsThePacketGivesAnEmptyBody) {
  int bodies = 0;
  // Starts as true so that the check fails unless the listener ran with the right type and found
  // no field.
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
  // A frame starts with a two-byte length, high byte first, that counts only the packed bytes
  // behind it. The packed header is far below 256 bytes, so the high byte is 0.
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
  // Exactly 2 s is not enough; the extra 0.01 s below passes the limit. The clock then stands
  // still while the reply is awaited, so no further keep-alive falls due.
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
  // All keep-alives share session 12, taken once, so the request after two of them gets 14 and not
  // 16.
  EXPECT_EQ(got[1].session, 12);
  EXPECT_EQ(got[2].session, 14);
  // The header-only packet is exactly header fields 0 and 1, packed and framed.
  const PacketBuffer* packet = Mgr().KeepAlivePacket();
  ASSERT_NE(packet, nullptr);
  auto expected = LobbyPeer::Frame(101, 12, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(packet->Bytes().begin(), packet->Bytes().end()), expected);
}

TEST_F(LobbyConnectionManagerTest, SilenceClosesAfterTheLimitOfTheMoment) {
  // Answers would restart the idle clock, and no case would reach its limit.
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
      // 9.1 s and then 8.9 s make 18 s without a packet. The connection survives the now strict
      // limit only because the first timeout restarted the idle clock.
      now_ += 8.9;
      EXPECT_FALSE(ClosedAfterFrames());
    }
    if (c.paused) EventMessenger::Broadcast<bool>(EventIds::kApplicationPause, false);
    // The connection is closed and the close taken in by a frame, so the next case starts with a
    // new connection even if this one stayed open.
    Mgr().Close();
    Frame();
  }
}

TEST_F(LobbyConnectionManagerTest, ResumingAfterMoreThan40SilentSecondsCloses) {
  peer_.SetAnswerKeepAlive(false);
  for (auto [idle, closed] : {std::pair{39.0, false}, std::pair{41.0, true}}) {
    ConnectAndWait();
    // With strict timeouts off, the ordinary idle limit can't close the connection in the 39 s
    // case. No frame runs during the pause either, so the close at 41 s comes from the resume
    // itself.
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
  // Further frames would show an event that is raised again each frame instead of once for each
  // change.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(events_[10003], 1);
  EXPECT_EQ(events_[10000], 1);
  EXPECT_EQ(events_[10001], 1);
}

// The main thread acts on the state it finds once a frame: changes that
// cancel out between two frames are never seen.
TEST_F(LobbyConnectionManagerTest, StateChangesBetweenTwoFramesCountOnlyWhereTheyEnd) {
  LobbyConnection* primary = Mgr().Primary();
  ASSERT_NE(primary, nullptr);
  Mgr().SetStrictTimeouts(false);  // the frozen clock must not close the connection
  // The state is set directly, without a socket: 0 is closed, 1 is connecting and 2 is connected.
  // The events come from comparing states in a frame, not from these calls.
  primary->OnStateChanged(1);
  primary->OnStateChanged(2);
  Frame();
  EXPECT_EQ(events_[10000], 1);  // 0 -> 1 -> 2: only the connected event
  EXPECT_EQ(events_[10001], 0);
  EXPECT_EQ(primary->State(), 2);

  primary->OnStateChanged(0);  // lost ...
  primary->OnStateChanged(2);  // ... and back before the next frame
  Frame();
  Frame();
  EXPECT_EQ(events_[10000], 1);
  EXPECT_EQ(events_[10001], 0);
  EXPECT_EQ(primary->State(), 2);

  primary->OnStateChanged(0);
  Frame();
  EXPECT_EQ(events_[10001], 1);
}

TEST_F(LobbyConnectionManagerTest, ConnectFailuresAreLoggedAndReportedAsClosed) {
  testing::LogCapture log;
  // Only numeric addresses are accepted, so a host name fails without a lookup, and the failure is
  // still reported as a close.
  Mgr().Connect("lobby.example.org", port_);  // never resolved
  Frame();
  EXPECT_TRUE(log.Contains("numeric")) << log.Dump();
  EXPECT_EQ(events_[10001], 1);

  LobbyPeer gone;
  // Starting a peer and stopping it again yields a port on which nothing listens, so the connect
  // is refused.
  const int deadPort = gone.Start();
  gone.Stop();
  Mgr().Connect("127.0.0.1", deadPort);
  ASSERT_TRUE(PumpUntil([this] { return events_[10001] == 2; })) << log.Dump();
  EXPECT_EQ(events_[10000], 0);
  // The loss is logged as a failed connect and no connected event is raised, so listeners can't
  // take it for a connection that was up.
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
  // No frame runs while this waits, so the socket thread piles up all 1000 packets and the drain's
  // budget is the only limit on each Update.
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
  // 1000 packets at no more than 31 for each Update need at least 33 calls. The lower bound of one
  // packet shows that each call makes progress.
  EXPECT_GT(perFrame.size(), 10u);
  for (size_t n : perFrame) {
    EXPECT_GE(n, 1u);
    EXPECT_LE(n, 31u);  // at most 30 ms of 1-ms clock steps, plus the packet that crossed it
  }
}

TEST_F(LobbyConnectionManagerTest, AFloodStaysWithinTheQueueBoundAndAQueueThatStaysFullCloses) {
  ListenTo(143);
  ConnectAndWait();
  LobbyTcpConnection* socket = Mgr().Primary()->Socket();
  // The limits are 100 packets or 1048576 bytes. These packets are small, so the packet limit is
  // the one reached.
  socket->SetQueueLimits(100, 1 << 20);
  testing::LogCapture log;
  Lobby143Request push;
  push.SetField0("flood");
  constexpr size_t kFlood = 5'000'000;  // about 60 MB, which the client reads only as it takes it
  peer_.Flood(143, &push, kFlood);
  auto& queue = socket->GetReceivedQueue();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (queue.Count() < 100 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  // Gives the reader time to run past the bound if it didn't stop; a check right after reaching
  // 100 would prove little.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(queue.Count(), 100) << "reading stops at the bound";
  EXPECT_LT(peer_.FloodSent(), kFlood) << "the socket holds the server back";

  // Every reading of the clock moves it 1 ms on, so a drain takes about 30 packets.
  LobbyConnectionManager::SetTimeSource([this] { return now_ += 0.001; });
  int frames = 0;
  int peak = 0;
  while (Mgr().IsConnected() && frames < 100) {
    const size_t before = pushes_.size();
    Frame();
    ++frames;
    ASSERT_LE(pushes_.size() - before, 31u);
    peak = std::max(peak, queue.Count());
    // Each round adds this 0.5 s and about 0.03 s of clock readings, so being full for more than 5
    // s takes about ten frames. The drain frees some room each time, but the flood refills it.
    now_ += 0.5;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the socket thread refills the queue
  }
  EXPECT_FALSE(Mgr().IsConnected());
  EXPECT_LE(peak, 100);
  EXPECT_GE(frames, 9) << "not before the backlog time";
  EXPECT_GT(pushes_.size(), 100u) << "reading went on as the queue was taken";
  for (const std::string& text : pushes_) ASSERT_EQ(text, "flood");
  EXPECT_TRUE(log.Contains("queue stayed at its limit of 100 packets or 1048576 bytes for more than 5 s")) << log.Dump();
  // Closing empties the queue and brings its byte count back to zero, so nothing is carried into
  // the next connection.
  EXPECT_EQ(queue.Count(), 0);
  EXPECT_EQ(socket->QueuedBytes(), 0);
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
    // Counted only after a good packet has gone through, because first use would create pool
    // objects and change the numbers. Equal counts later mean that the failing path returned what
    // it took.
    const int headers = pool.HeaderCount(), packers = pool.PackerCount(), messages = pool.MessageCount();
    const auto idle = IdleBuffers();
    const int closedBefore = events_[10001];

    testing::LogCapture log;
    peer_.SendFault(c.fault);
    ASSERT_TRUE(PumpUntil([] { return !Mgr().IsConnected(); }));
    EXPECT_TRUE(log.Contains(c.logged)) << log.Dump();
    EXPECT_EQ(events_[10001], closedBefore + 1);
    // The one addition is the good push from above.
    EXPECT_EQ(pushes_.size(), seen + 1);  // nothing half-decoded reached a listener
    EXPECT_EQ(pool.HeaderCount(), headers);
    EXPECT_EQ(pool.PackerCount(), packers);
    EXPECT_EQ(pool.MessageCount(), messages);
    // Polled, unlike the pool counts above, because the socket thread may give its buffers back a
    // little after the close is seen.
    EXPECT_TRUE(PumpUntil([&] { return IdleBuffers() == idle; }));
  }
}

TEST_F(LobbyConnectionManagerTest, PacketsPastTheFrameLimitAreRefusedToTheSender) {
  std::mt19937 random(7);
  // The frame length is a 16-bit number, so at most 65535 packed bytes fit, and 70000 non-zero
  // letters can't be shrunk below that.
  std::string big(70000, 'x');
  for (char& ch : big) ch = static_cast<char>('a' + random() % 26);  // no zeros: packing cannot shrink it
  Lobby143Request huge;
  huge.SetField0(big);
  auto& pool = LobbyMessagePool::Instance();
  // Tag 146 expects no answer, so this leaves the session counter at 10.
  Mgr().BuildPacket(146, nullptr);  // warms the header and packer queues
  const int headers = pool.HeaderCount(), packers = pool.PackerCount();
  // The size check must come before the session is recorded; otherwise a request that was not sent
  // would leave a session waiting for an answer.
  EXPECT_THROW(Mgr().BuildPacket(143, &huge), std::length_error);
  EXPECT_EQ(pool.HeaderCount(), headers);
  EXPECT_EQ(pool.PackerCount(), packers);
  // The refused request took no session number: the next one is still the first.
  EXPECT_EQ(Mgr().SessionCounter(), 10);
  EXPECT_EQ(Mgr().GetSessionTag(12), 0);
  Lobby143Request small;
  EXPECT_NE(Mgr().BuildPacket(143, &small), nullptr);
  EXPECT_EQ(Mgr().SessionCounter(), 12);
  EXPECT_EQ(Mgr().GetSessionTag(12), 143);
}

TEST_F(LobbyConnectionManagerTest, ReleaseStopsBuildingAndInitStartsSessionsAgain) {
  Lobby143Request ask;
  // Packets can be built without a connection; only Release stops this, by making BuildPacket
  // return null.
  EXPECT_NE(Mgr().BuildPacket(143, &ask), nullptr);
  EXPECT_EQ(Mgr().SessionCounter(), 12);
  EXPECT_FALSE(Mgr().SendNow(143, &ask));  // not connected: dropped
  Mgr().Release();
  EXPECT_EQ(Mgr().BuildPacket(143, &ask), nullptr);
  EXPECT_EQ(Mgr().GetSessionTag(12), 0);
  Mgr().Init();
  // Init puts the counter back to its start, so the first request gets session 12 again.
  EXPECT_NE(Mgr().BuildPacket(143, &ask), nullptr);
  EXPECT_EQ(Mgr().SessionCounter(), 12);
}

TEST_F(LobbyConnectionManagerTest, EveryRequestTypeReachesThePeerDecoded) {
  ConnectAndWait();
  peer_.SetAnswerKeepAlive(false);
  std::vector<std::pair<const LobbyTypeInfo*, std::vector<uint8_t>>> sent;
  for (const LobbyTypeInfo& info : LobbyTypes()) {
    if (info.role != LobbyRole::Request || info.push) continue;
    auto m = testing::FilledMessage(info);
    ASSERT_TRUE(Mgr().SendNow(info.tag, m.get())) << info.name;
    // Encoded again on the sending side, so that the peer's decoded message can be compared by its
    // bytes without naming the fields of each type.
    sent.emplace_back(&info, m->EncodeToBytes());
  }
  ASSERT_GT(sent.size(), 100u);
  auto requests = [this] {
    std::vector<LobbyPeer::Request> r;
    for (auto& q : peer_.Requests())
      if (q.tag != LobbyConnectionManager::KeepAliveTag) r.push_back(q);
    return r;
  };
  ASSERT_TRUE(PumpUntil([&] { return requests().size() >= sent.size(); }));
  EXPECT_EQ(peer_.DecodeErrorCount(), 0);
  auto got = requests();
  ASSERT_EQ(got.size(), sent.size());
  const LobbyProtocolTable& table = LobbyProtocolRegistry::Instance().Table();
  // Comparing by index also checks that requests arrive in the order in which they were sent.
  for (size_t i = 0; i < sent.size(); ++i) {
    const LobbyTypeInfo& info = *sent[i].first;
    EXPECT_EQ(got[i].tag, info.tag);
    // A session is present exactly when the table lists a response type for the tag.
    EXPECT_EQ(got[i].session != 0, table.HasResponse(info.tag)) << info.name;
    ASSERT_NE(got[i].body, nullptr) << info.name;
    EXPECT_EQ(LobbyMessageFactory::NameOf(*got[i].body), info.name);
    EXPECT_EQ(got[i].body->EncodeToBytes(), sent[i].second) << info.name;
  }
}

TEST_F(LobbyConnectionManagerTest, EveryPushTypeReachesItsListeners) {
  std::map<int, std::pair<std::string, std::vector<uint8_t>>> got;
  std::map<int, std::vector<uint8_t>> sent;
  for (const LobbyTypeInfo& info : LobbyTypes()) {
    if (!info.push) continue;
    const int tag = info.tag;
    Callback<TaggedMessage*> keep([&got, tag](TaggedMessage* m) {
      // Name and bytes are stored inside the callback because the message goes back to a pool
      // afterwards. The tag is captured by value since the loop variable is gone by then.
      got[tag] = {LobbyMessageFactory::NameOf(*m), m->EncodeToBytes()};
    });
    EventMessenger::AddListener<TaggedMessage*>(tag, keep);
  }
  ConnectAndWait();
  for (const LobbyTypeInfo& info : LobbyTypes()) {
    if (!info.push) continue;
    auto m = testing::FilledMessage(info);
    sent[info.tag] = m->EncodeToBytes();
    peer_.Push(info.tag, m.get());
  }
  ASSERT_EQ(sent.size(), 61u);
  ASSERT_TRUE(PumpUntil([&] { return got.size() >= sent.size(); }));
  for (const auto& [tag, bytes] : sent) {
    ASSERT_TRUE(got.count(tag)) << tag;
    // A push arrives as the Request type of its tag, not as a Response.
    EXPECT_EQ(got[tag].first, "Lobby" + std::to_string(tag) + "Request");
    EXPECT_EQ(got[tag].second, bytes) << tag;
  }
  EXPECT_TRUE(Mgr().IsConnected());
}

TEST_F(LobbyConnectionManagerTest, APooledMessageShowsNothingOfThePreviousOne) {
  struct Seen {
    // Kept only to compare addresses; by the time it is checked the object may hold another
    // message.
    TaggedMessage* object;
    bool has0;
    int64_t field0, field1;
  };
  std::vector<Seen> seen;
  Callback<TaggedMessage*> keep([&](TaggedMessage* m) {
    auto* r = static_cast<Lobby1007Request*>(m);
    seen.push_back({m, r->HasField0(), r->GetField0(), r->GetField1()});
  });
  EventMessenger::AddListener<TaggedMessage*>(1007, keep);
  ConnectAndWait();
  Lobby1007Request both, second;
  both.SetField0(7);
  both.SetField1(7);
  // Both bodies take 6 bytes: the count and two inline slots for the first, the count, a skip word
  // and one slot for this one.
  second.SetField1(8);  // the same body length: the pooled object is taken again
  peer_.Push(1007, &both);
  // The first message must be finished with before the second is pushed, or the pool would have to
  // supply another object.
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 1; }));
  peer_.Push(1007, &second);
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen[1].object, seen[0].object);
  EXPECT_FALSE(seen[1].has0);
  // The old 7 must be gone and not merely marked absent. TaggedMessage::Clear keeps values, so
  // reuse takes more than clearing the has-bits.
  EXPECT_EQ(seen[1].field0, 0);
  EXPECT_EQ(seen[1].field1, 8);
}

TEST_F(LobbyConnectionManagerTest, AHeaderWithoutSessionIsAPushEvenAfterAResponse) {
  std::vector<std::string> got;
  for (int tag : {1056, 1007}) {
    Callback<TaggedMessage*> keep([&got](TaggedMessage* m) { got.push_back(LobbyMessageFactory::NameOf(*m)); });
    EventMessenger::AddListener<TaggedMessage*>(tag, keep);
  }
  peer_.SetResponder(1056, [](const LobbyPeer::Request&) {
    auto answer = std::make_unique<Lobby1056Response>();
    answer->SetField1(true);
    return answer;
  });
  ConnectAndWait();
  Lobby1056Request ask;
  // This answer fills a header object with a session number. If a reused header kept it, the
  // packet below would be read as another answer to 1056 and not as a push of 1007.
  ASSERT_TRUE(Mgr().SendNow(1056, &ask));
  ASSERT_TRUE(PumpUntil([&] { return got.size() == 1; }));
  // A header with tag 0 alone, as a server may write a push.
  TaggedStream stream;
  LobbyRecord248 header;
  header.SetField0(1007);
  // Header and body go back to back into one stream and are packed as one block. With a single
  // inline field each they take 4 bytes, so the body starts directly behind the header.
  int n = header.Encode(stream);
  Lobby1007Request push;
  push.SetField0(3);
  n += push.Encode(stream);
  ZeroPacker packer;
  std::vector<uint8_t> packed = packer.Pack(std::span<const uint8_t>(stream.Buffer(), static_cast<size_t>(n)));
  std::vector<uint8_t> frame{0, static_cast<uint8_t>(packed.size())};
  frame.insert(frame.end(), packed.begin(), packed.end());
  peer_.SendRaw(frame);
  ASSERT_TRUE(PumpUntil([&] { return got.size() == 2; }));
  EXPECT_EQ(got, (std::vector<std::string>{"Lobby1056Response", "Lobby1007Request"}));
}

TEST_F(LobbyConnectionManagerTest, HeadersCarryTheSessionAndTwoTagsGoWithoutABody) {
  // Tag 1009 has no response type: session 0 travels as the inline slot, not as an absent field.
  PacketBufferPtr packet = Mgr().BuildPacket(1009, nullptr);
  ASSERT_NE(packet, nullptr);
  ZeroPacker packer;
  // The first two bytes are the frame length and are not packed. The packet is unpacked before
  // ReturnBuffer because the span refers to its bytes.
  std::vector<uint8_t> bytes = packer.Unpack(packet->Bytes().subspan(2));
  ReturnBuffer(std::move(packet));
  // Tag 1009 is stored as (1009 + 1) * 2 = 2020, or 0x07E4, and session 0 as (0 + 1) * 2 = 2. Only
  // 6 bytes are compared since unpacking pads to 8.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6),
            (std::vector<uint8_t>{0x02, 0x00, 0xE4, 0x07, 0x02, 0x00}));

  ConnectAndWait();
  peer_.SetAnswerKeepAlive(false);
  NetSend::SetSignedInSource([] { return true; });
  SendLobbyTagWithoutBody(kLobbyMatchStartHandledTag);
  SendLobbyTagWithoutBody(kLobbySessionCheckTag);
  NetSend::FlushPendingMessages();
  NetSend::SetSignedInSource(nullptr);
  // Zero-packing pads the 6-byte header with the two zeros of an empty body, so
  // the peer reads the types without fields.
  ASSERT_TRUE(peer_.WaitForRequests(2));
  std::vector<LobbyPeer::Request> got;
  for (auto& r : peer_.Requests())
    if (r.tag != LobbyConnectionManager::KeepAliveTag) got.push_back(r);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].tag, 1030);
  EXPECT_EQ(got[1].tag, 1043);
  ASSERT_NE(dynamic_cast<Lobby1043Request*>(got[1].body.get()), nullptr);
  // The tags become 0x080E and 0x0828, which both have two non-zero bytes, so the two headers pack
  // to the same length.
  EXPECT_EQ(got[0].frameLength, got[1].frameLength);
  EXPECT_EQ(peer_.DecodeErrorCount(), 0);
}

}  // namespace
}  // namespace kestrel::net
