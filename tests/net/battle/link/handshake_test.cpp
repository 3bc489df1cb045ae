/*
 * Drives the socket client against a loopback peer through the opening of a connection, the
 * traffic after it and the ways it ends. A test picks the peer's opening before connecting, then
 * pumps the client's Update until an expected event shows up in events_. That list is shared by
 * the fixture's callbacks and message handler, so comparing it whole checks order and also that
 * nothing else had happened by then. Tests that connect more than once clear it in between or
 * count entries, since an old "ready" or "closed" would satisfy the next wait at once.
 */
#include "LinkFixture.h"
#include "support/LogCapture.h"

namespace kestrel::net::test {
namespace {

using Mode = BattlePeer::Mode;
using Opening = BattlePeer::Opening;

// Both directions carry messages the other side reads back whole.
void ExpectTraffic(BattleSocketClient& client, BattlePeer& peer) {
  BattleMessage2032 text;
  text.Data.Field1 = "from the client";
  client.SendMessage(text);
  // The assertion also guards the back() call below, which needs a list that is not empty. A
  // failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_TRUE(peer.WaitForMessages(1));
  const auto received = peer.Messages();
  ASSERT_EQ(received.back().id, 2032u);
  EXPECT_EQ(received.back().message->ToString(), text.ToString());
  // Only sends. The caller has to pump its client until "1014:from the peer" arrives.
  peer.Send(BuildCheck("from the peer"));
}

TEST_F(LinkTest, PlainHandshakeIsReadyAtOnceWithoutCiphers) {
  ASSERT_TRUE(Open(Mode::Plain));
  EXPECT_EQ(client_.GetState(), BattleSocketClient::StateConnected);
  EXPECT_FALSE(client_.Connection()->IsEnciphered());
  ExpectTraffic(client_, peer_);
  ASSERT_TRUE(PumpUntil("1014:from the peer"));
}

TEST_F(LinkTest, EncipheredHandshakesInOneSegmentOrSplitExchangeKeysAndEncipherBothWays) {
  for (Opening opening : {Opening::Normal, Opening::SplitKey}) {
    SCOPED_TRACE(int(opening));
    // A client of its own for each opening, sharing the fixture's registry. Its messages therefore
    // still land in events_, but its ready sets only the local flag, and Pump would not do here
    // because it updates client_.
    BattleSocketClient client(registry_);
    BattlePeer peer;
    peer.SetOpening(opening);
    peer.Start(Mode::Enciphered);
    bool ready = false;
    client.OnReady = [&] { ready = true; };
    client.Connect("127.0.0.1", peer.Port());
    // One deadline covers both loops of a round, the wait for ready and the wait for the message.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!ready && std::chrono::steady_clock::now() < deadline) {
      client.Update();
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(ready);
    EXPECT_TRUE(client.Connection()->IsEnciphered());
    ASSERT_TRUE(peer.WaitForHandshake());
    ExpectTraffic(client, peer);
    while (events_.empty() && std::chrono::steady_clock::now() < deadline) {
      client.Update();
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(events_, (std::vector<std::string>{"1014:from the peer"}));
    // The loop above waits for events_ to stop being empty, so a leftover entry would end it early
    // in the next round.
    events_.clear();
    EXPECT_EQ(peer.DecodeErrorCount(), 0);
  }
}

TEST_F(LinkTest, BytesBeyondTheServerKeyCloseNamingTheirCount) {
  testing::LogCapture log;
  peer_.SetOpening(Opening::ExtraKeyBytes);
  peer_.Start(Mode::Enciphered);
  // Connects by hand because Open waits for "ready", which must not come here.
  client_.Connect("127.0.0.1", peer_.Port());
  ASSERT_TRUE(PumpUntil("closed"));
  // The exact list shows that the client reported neither ready nor a failed connect before it
  // closed.
  EXPECT_EQ(events_, (std::vector<std::string>{"closed"}));
  EXPECT_TRUE(log.Contains("sent 17 bytes")) << log.Dump();
  EXPECT_EQ(client_.GetState(), BattleSocketClient::StateClosed);
}

TEST_F(LinkTest, ADegeneratePublicValueClosesWithAReason) {
  testing::LogCapture log;
  peer_.SetOpening(Opening::DegenerateKey);
  peer_.Start(Mode::Enciphered);
  client_.Connect("127.0.0.1", peer_.Port());
  ASSERT_TRUE(PumpUntil("closed"));
  EXPECT_FALSE(Saw("ready"));
  EXPECT_TRUE(log.Contains("public value is unusable"));
}

TEST_F(LinkTest, InPlainModeDataRightAfterTheModeByteIsParsed) {
  // The greeting has to be in place before Open, which starts the peer and connects in one go.
  peer_.SetGreeting({std::make_shared<BattleMessage1014>(Build("greeting"))});
  ASSERT_TRUE(Open(Mode::Plain, Opening::DataAfterMode));
  ASSERT_TRUE(PumpUntil("1014:greeting"));
}

TEST_F(LinkTest, AReadOfNothingClosesInEveryState) {
  // Before the mode byte.
  peer_.SetOpening(Opening::Silent);
  // Started once; the same peer accepts all three connections of this test.
  peer_.Start(Mode::Plain);
  client_.Connect("127.0.0.1", peer_.Port());
  ASSERT_TRUE(peer_.WaitForClient());
  peer_.CloseClient();
  ASSERT_TRUE(PumpUntil("closed"));
  EXPECT_EQ(events_, (std::vector<std::string>{"closed"}));

  // Halfway through the server's key.
  events_.clear();
  client_.Connect("127.0.0.1", peer_.Port());
  // Accepts are counted from the peer's start, so 2 means the connection just made and not the one
  // closed above.
  ASSERT_TRUE(peer_.WaitForAccepts(2));
  // The silent peer sends nothing by itself, so this supplies the mode byte and only the first
  // five bytes of a key.
  peer_.SendRaw({1, 9, 9, 9, 9, 9});
  peer_.CloseClient();
  ASSERT_TRUE(PumpUntil("closed"));
  EXPECT_EQ(events_, (std::vector<std::string>{"closed"}));

  // With data flowing.
  events_.clear();
  peer_.SetOpening(Opening::Normal);
  client_.Connect("127.0.0.1", peer_.Port());
  ASSERT_TRUE(PumpUntil("ready"));
  peer_.CloseClient();
  ASSERT_TRUE(PumpUntil("closed"));
  EXPECT_EQ(events_, (std::vector<std::string>{"ready", "closed"}));
}

TEST_F(LinkTest, MessagesInOneReadOrOverManyArePostedInOrderToTheMainThread) {
  ASSERT_TRUE(Open(Mode::Enciphered));
  std::vector<uint8_t> three;
  for (const char* name : {"a", "b", "c"}) {
    // Joined into one buffer so that several messages can reach the client in a single read.
    auto bytes = BattlePeer::Encode(Build(name));
    three.insert(three.end(), bytes.begin(), bytes.end());
  }
  peer_.SendRaw(three);
  // 20000 characters exceed two reads of 8192 (16384), so at least three are needed.
  BattleMessage1014 big = Build(std::string(20000, 'x'));  // several 8192-byte reads
  big.Data.Field5 = "end";
  peer_.Send(big);
  std::string bigText;
  // Setting this after the sends is no race: the handler runs inside Update, which this thread
  // calls from Pump below.
  onBuild_ = [&](BattleMessage1014& m) {
    if (m.Data.Field5.value == "end") bigText = m.Data.Field1.value;
  };
  ASSERT_TRUE(Pump([&] { return !bigText.empty(); }));
  EXPECT_EQ(events_, (std::vector<std::string>{"ready", "1014:a", "1014:b", "1014:c", "1014:" + std::string(20000, 'x')}));
  EXPECT_EQ(bigText.size(), 20000u);
  for (auto id : handlerThreads_) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(LinkTest, MessagesCutIntoChunksOfAFewBytesArriveWholeAndInOrder) {
  for (Mode mode : {Mode::Plain, Mode::Enciphered}) {
    SCOPED_TRACE(mode == Mode::Plain ? "plain" : "enciphered");
    events_.clear();
    BattlePeer peer;
    peer.SetTrickledStart(40);
    peer.Start(mode);
    client_.Connect("127.0.0.1", peer.Port());
    ASSERT_TRUE(PumpUntil("ready"));
    // The budget runs out inside the second message: its rest and the third go whole.
    for (const BattleMessage1014& m : {Build("first text"), Build(std::string(300, 'y')), Build("last")}) peer.Send(m);
    ASSERT_TRUE(PumpUntil("1014:last"));
    EXPECT_EQ(events_, (std::vector<std::string>{"ready", "1014:first text", "1014:" + std::string(300, 'y'), "1014:last"}));
    // Equal to the trickle budget set above: it was used up, and what was sent whole afterwards is
    // not counted as chunks.
    EXPECT_EQ(peer.ChunksSent(), 40u);
    client_.Close();  // the next mode's peer gets a fresh link
  }
}

TEST_F(LinkTest, AnUnregisteredIdClosesThenReportsTheId) {
  ASSERT_TRUE(Open(Mode::Plain));
  peer_.Send(Build("before"));
  peer_.SendFault(BattlePeer::Fault::UnregisteredId);
  ASSERT_TRUE(PumpUntil("unregistered:999"));
  // The message sent ahead of the unknown id is still handled, and the close is reported before
  // the id.
  EXPECT_EQ(events_, (std::vector<std::string>{"ready", "1014:before", "closed", "unregistered:999"}));
  EXPECT_EQ(client_.GetState(), BattleSocketClient::StateClosed);
}

TEST_F(LinkTest, EventsQueuedBehindACloseAreNeverHandled) {
  ASSERT_TRUE(Open(Mode::Plain));
  // Closes from inside the handler, while the second message of the same send may already be
  // queued.
  onBuild_ = [&](BattleMessage1014&) { client_.Close(); };
  std::vector<uint8_t> two = BattlePeer::Encode(Build("first"));
  auto second = BattlePeer::Encode(Build("second"));
  two.insert(two.end(), second.begin(), second.end());
  peer_.SendRaw(two);
  ASSERT_TRUE(PumpUntil("1014:first"));
  // The condition is never true, so this pumps for the full 200 ms to give a wrongly kept event
  // time to appear.
  Pump([] { return false; }, 200ms);
  EXPECT_FALSE(Saw("1014:second"));
  EXPECT_FALSE(Saw("closed"));  // Close calls no callback
}

TEST_F(LinkTest, MalformedDataAndACloseMidMessageEndTheConnectionCleanly) {
  testing::LogCapture log;
  ASSERT_TRUE(Open(Mode::Enciphered));
  peer_.SendFault(BattlePeer::Fault::Garbage);
  ASSERT_TRUE(PumpUntil("closed"));
  EXPECT_TRUE(log.Contains("above the limit"));
  events_.clear();
  client_.Connect("127.0.0.1", peer_.Port());
  ASSERT_TRUE(PumpUntil("ready"));
  peer_.SendFault(BattlePeer::Fault::CloseMidMessage);
  ASSERT_TRUE(PumpUntil("closed"));
  EXPECT_EQ(events_, (std::vector<std::string>{"ready", "closed"}));
}

TEST_F(LinkTest, ConnectingAConnectedClientClosesTheOldConnectionWithoutACallback) {
  ASSERT_TRUE(Open(Mode::Plain));
  client_.Connect("127.0.0.1", peer_.Port());
  ASSERT_TRUE(peer_.WaitForAccepts(2));
  // Counts the entries because Saw("ready") is already true from the first connection.
  ASSERT_TRUE(Pump([&] { return std::count(events_.begin(), events_.end(), "ready") == 2; }));
  EXPECT_EQ(events_, (std::vector<std::string>{"ready", "ready"}));
  EXPECT_EQ(client_.GetState(), BattleSocketClient::StateConnected);
}

TEST_F(LinkTest, ASendWhileNotConnectedIsDroppedAndNeverReachesTheNextConnection) {
  testing::LogCapture log;
  BattleMessage2032 early;
  early.Data.Field1 = "too early";
  // Nothing has been connected yet; the second attempt, further down, falls in the middle of the
  // key exchange.
  client_.SendMessage(early);
  EXPECT_TRUE(log.Contains("dropped"));
  peer_.SetOpening(Opening::SplitKey);  // the peer pauses halfway through its key
  peer_.Start(Mode::Enciphered);
  client_.Connect("127.0.0.1", peer_.Port());
  ASSERT_TRUE(peer_.WaitForClient());
  client_.SendMessage(early);  // connecting: these bytes would stand where the key belongs
  ASSERT_TRUE(PumpUntil("ready"));
  BattleMessage2032 later;
  later.Data.Field1 = "on time";
  client_.SendMessage(later);
  ASSERT_TRUE(peer_.WaitForMessages(1));
  const auto received = peer_.Messages();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].message->ToString(), later.ToString());
  // The byte count catches what the message list cannot: a stray piece of an early message that
  // never decoded.
  EXPECT_EQ(peer_.ReceivedByteCount(), BattlePeer::Encode(later).size());
}

TEST_F(LinkTest, ABadPortFailsLikeAConnectThatCannotReachAnything) {
  testing::LogCapture log;
  // 70000 is above 65535, the highest port; cut to 16 bits it would become 4464 and pass for a
  // real one.
  client_.Connect("127.0.0.1", 70000);
  ASSERT_TRUE(PumpUntil("failed"));
  EXPECT_EQ(client_.GetState(), BattleSocketClient::StateClosed);
  client_.Close();  // twice: nothing
  EXPECT_EQ(events_, (std::vector<std::string>{"failed"}));
}

}  // namespace
}  // namespace kestrel::net::test
