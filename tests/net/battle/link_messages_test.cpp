/*
 * Checks the link's opening and receive path without a socket: message bytes, build texts, nonce
 * rules, and what a receiver makes of raw input. A receiver takes a mode byte, exchanges keys if
 * the mode is enciphered, then parses messages known to the registry and posts events to a link,
 * from which the tests take them in order. Each result says whether to receive more, to send the
 * key, or that the parse is paused. After a request to send the key, the outcome goes back through
 * OnKeySent before enciphered data is fed in.
 */
#include <gtest/gtest.h>

#include "BattleTestUtil.h"
#include "net/battle/messages/BattleBuildCheck.h"
#include "net/battle/messages/messages_link.gen.h"
#include "net/battle/runtime/BattleMessageRegistry.h"
#include "net/battle/runtime/BattleReceiver.h"
#include "net/crypto/ChaCha20.h"
#include "net/crypto/KeyExchange.h"
#include "support/LogCapture.h"

namespace kestrel::net::test {
namespace {

TEST(BattleLinkMessagesTest, MessagesWithoutFieldsAreTheirIdAlone) {
  // Id 84 fits in one byte. The larger ids take two, high byte first with its top bit set: 1003 is
  // 0x03EB and becomes 0x83 0xEB.
  EXPECT_EQ(OnWire(BattleMessage84()), (Bytes{0x54}));
  EXPECT_EQ(OnWire(BattleMessage1003()), (Bytes{0x83, 0xEB}));
  EXPECT_EQ(OnWire(BattleMessage1004()), (Bytes{0x83, 0xEC}));
  EXPECT_EQ(OnWire(BattleMessage1118()), (Bytes{0x84, 0x5E}));
  EXPECT_EQ(OnWire(BattleMessage1124()), (Bytes{0x84, 0x64}));
  EXPECT_EQ(OnWire(BattleMessage2000()), (Bytes{0x87, 0xD0}));
  // These two do have bodies: 1014 writes one zero byte for each of its five empty texts, and 2032
  // writes a single zero byte.
  EXPECT_EQ(OnWire(BattleMessage1014()), (Bytes{0x83, 0xF6, 0, 0, 0, 0, 0}));
  EXPECT_EQ(OnWire(BattleMessage2032()), (Bytes{0x87, 0xF0, 0x00}));
}

TEST(BattleBuildCheckTest, ComparesEveryTextExactlyAndLogsTheFirstDifferenceOnce) {
  BattleLinkSettings settings;
  settings.buildTexts = {"a", "b", "c", "d", "e"};
  BattleMessage1014 same;
  same.Data.Field1 = "a";
  same.Data.Field2 = "b";
  same.Data.Field3 = "c";
  same.Data.Field4 = "d";
  same.Data.Field5 = "e";
  testing::LogCapture log;
  EXPECT_TRUE(BattleBuildCheck::Check(same, settings));
  EXPECT_EQ(log.Errors(), 0u);
  for (int field = 0; field < 5; ++field) {
    BattleMessage1014 other = same;
    // Pointers into the copy let the loop change one text at a time while the other four still
    // match.
    NetString* texts[] = {&other.Data.Field1, &other.Data.Field2, &other.Data.Field3, &other.Data.Field4,
                          &other.Data.Field5};
    texts[field]->value += " ";  // no trimming
    log.Clear();
    EXPECT_FALSE(BattleBuildCheck::Check(other, settings)) << field;
    EXPECT_EQ(log.Errors(), 1u);
    // The log numbers fields from 1, so index 0 is reported as field 1.
    EXPECT_TRUE(log.Contains("field " + std::to_string(field + 1)));
  }
  BattleMessage1014 all;  // every text differs: still one error
  log.Clear();
  EXPECT_FALSE(BattleBuildCheck::Check(all, settings));
  EXPECT_EQ(log.Errors(), 1u);
  // What the client sends is what it checks against.
  EXPECT_TRUE(BattleBuildCheck::Check(BattleBuildCheck::Make()));
}

TEST(BattleLinkSettingsTest, TheNonceMustBeTwelveAsciiCharacters) {
  testing::LogCapture log;
  // Kept to show that refused settings leave the current ones in place.
  const BattleLinkSettings before = BattleLinkSettings::Current();
  BattleLinkSettings bad = before;
  bad.nonce = "short";
  EXPECT_FALSE(BattleLinkSettings::Configure(bad));
  bad.nonce = "twelve chars\xC3\xA9";
  EXPECT_FALSE(BattleLinkSettings::Configure(bad));
  EXPECT_EQ(BattleLinkSettings::Current().nonce, before.nonce);
  // A refusal must not write the nonce in use to the log.
  EXPECT_FALSE(log.Contains(before.nonce));
}

// The receive side without a socket: what a server's bytes make it do.
class ReceiverTest : public ::testing::Test {
 protected:
  // Shared with the receiver, which posts events here for the tests to take.
  std::shared_ptr<ClientLink> link_ = std::make_shared<ClientLink>([] { return int64_t{0}; });
  std::shared_ptr<BattleMessageRegistry> registry_ = std::make_shared<BattleMessageRegistry>();
  BattleLinkSettings settings_;
  // Built from the three members above, so it has to stay declared after them: members are
  // initialised in order of declaration.
  BattleReceiver receiver_{link_, registry_, settings_};

  void SetUp() override {
    // This makes id 1014 known to the receiver. The handler is empty because the tests look at the
    // posted events instead.
    registry_->Add<BattleMessage1014>(nullptr, [](BattleSocketClient&, BattleMessage1014&) {});
  }
  // Drains the link, so a second call gives just the events posted since the first.
  std::vector<int> Kinds() {
    std::vector<int> kinds;
    ClientEvent e;
    while (link_->Take(e)) kinds.push_back(e.kind);
    return kinds;
  }
  BattleReceiver::Result Feed(const Bytes& bytes) { return receiver_.OnReceived(bytes.data(), bytes.size()); }
};

TEST_F(ReceiverTest, PlainModeIsReadyAndParsesWhatCameWithTheModeByte) {
  BattleMessage1014 m;
  m.Data.Field1 = "x";
  // The chunk ends in 0x83, the first half of another message's id, which the receiver has to keep
  // until the rest comes.
  const auto r = Feed(Concat({{0x00}, OnWire(m), {0x83}}));
  EXPECT_TRUE(r.receiveMore);
  EXPECT_FALSE(r.sendKey);
  EXPECT_EQ(Kinds(), (std::vector<int>{ClientEvent::Ready, ClientEvent::Message}));
  EXPECT_FALSE(receiver_.IsEnciphered());
  // The rest of the next message arrives later.
  Feed({0xF6, 0, 0, 0, 0, 0});
  // The kept 0x83 and the new 0xF6 form id 1014, and the five zeros are its empty texts. Ready is
  // not posted a second time.
  EXPECT_EQ(Kinds(), (std::vector<int>{ClientEvent::Message}));
}

TEST_F(ReceiverTest, TheServerKeyInOneSegmentOrSplitGivesTheSameSharedStream) {
  // A split of 16 puts the whole key in the first segment behind the mode byte; 5 leaves 11 bytes
  // for a second call.
  for (size_t split : {size_t{16}, size_t{5}}) {
    SCOPED_TRACE(split);
    auto link = std::make_shared<ClientLink>([] { return int64_t{0}; });
    BattleReceiver receiver(link, registry_, settings_);
    std::array<uint8_t, 16> serverPublic, serverPrivate;
    crypto::KeyExchange::MakeKeyPair(serverPublic, serverPrivate);
    // Mode byte 1 selects enciphered mode, and the server's 16-byte public value follows it.
    Bytes first{1};
    first.insert(first.end(), serverPublic.begin(), serverPublic.begin() + split);
    auto r = receiver.OnReceived(first.data(), first.size());
    // Part of a key is no error, but the client must not answer until all 16 bytes are there.
    if (split < 16) {
      EXPECT_TRUE(r.receiveMore);
      EXPECT_FALSE(r.sendKey);
      r = receiver.OnReceived(serverPublic.data() + split, 16 - split);
    }
    ASSERT_TRUE(r.sendKey);
    EXPECT_EQ(receiver.GetState(), BattleReceiver::Data);
    // The server derives the same key from the client's value.
    auto shared = crypto::KeyExchange::ComputeSharedKey(serverPrivate, receiver.OwnKey());
    ASSERT_TRUE(shared);
    // The 16-byte shared key is written twice to fill the 32 bytes that ChaCha20 takes.
    Bytes key(shared->begin(), shared->end());
    key.insert(key.end(), shared->begin(), shared->end());
    EXPECT_TRUE(std::equal(key.begin(), key.end(), receiver.StreamKey().begin()));
    ASSERT_TRUE(receiver.OnKeySent(true));
    BattleMessage1014 m;
    Bytes wire = OnWire(m);
    std::array<uint8_t, 12> nonce;
    ASSERT_TRUE(settings_.NonceBytes(nonce));
    // Both ends have to start at counter 0 with the configured nonce. Any difference would turn
    // the first id into noise and no message would be posted.
    crypto::ChaCha20Array server(key, 0, nonce);
    server.Process(wire);
    r = receiver.OnReceived(wire.data(), wire.size());
    EXPECT_TRUE(r.receiveMore);
    ClientEvent e;
    std::vector<int> kinds;
    while (link->Take(e)) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<int>{ClientEvent::Ready, ClientEvent::Message}));
  }
}

TEST_F(ReceiverTest, MoreThanTheKeyOrAnUnusableKeyOrAFailedKeySendCloses) {
  testing::LogCapture log;
  // The server may send nothing beyond its 16-byte key before the client answers, so one byte more
  // fails the link. The logged 17 leaves out the mode byte.
  auto r = Feed(Concat({{1}, Bytes(17, 3)}));
  EXPECT_FALSE(r.receiveMore);
  EXPECT_EQ(receiver_.GetState(), BattleReceiver::Failed);
  EXPECT_EQ(Kinds(), (std::vector<int>{ClientEvent::Closed}));
  EXPECT_TRUE(log.Contains("17 bytes"));

  // Each value has the full 16 bytes, so it is refused for its content and not for its length.
  for (Bytes value : {Bytes(16, 0), Concat({{1}, Bytes(15, 0)}), Bytes(16, 0xFF)}) {
    auto link = std::make_shared<ClientLink>([] { return int64_t{0}; });
    BattleReceiver receiver(link, registry_, settings_);
    const Bytes bytes = Concat({{1}, value});
    r = receiver.OnReceived(bytes.data(), bytes.size());
    EXPECT_FALSE(r.sendKey);
    EXPECT_EQ(receiver.GetState(), BattleReceiver::Failed);
  }
  EXPECT_TRUE(log.Contains("unusable"));

  auto link = std::make_shared<ClientLink>([] { return int64_t{0}; });
  BattleReceiver receiver(link, registry_, settings_);
  std::array<uint8_t, 16> pub, priv;
  crypto::KeyExchange::MakeKeyPair(pub, priv);
  const Bytes bytes = Concat({{1}, Bytes(pub.begin(), pub.end())});
  ASSERT_TRUE(receiver.OnReceived(bytes.data(), bytes.size()).sendKey);
  // The received key was usable here; the failed send of the client's own key is enough to close.
  EXPECT_FALSE(receiver.OnKeySent(false));
  ClientEvent e;
  ASSERT_TRUE(link->Take(e));
  EXPECT_EQ(e.kind, ClientEvent::Closed);
}

TEST_F(ReceiverTest, AnUnregisteredIdOrAFormatErrorStopsTheParse) {
  // Messages carry no length, so after an unknown id there is no telling where the next one
  // starts, and the parse has to stop.
  auto r = Feed({0x00, 0x83, 0xE7, 0x83, 0xF6});  // 999, then bytes never read
  EXPECT_FALSE(r.receiveMore);
  ClientEvent e;
  ASSERT_TRUE(link_->Take(e));
  EXPECT_EQ(e.kind, ClientEvent::Ready);
  ASSERT_TRUE(link_->Take(e));
  EXPECT_EQ(e.kind, ClientEvent::UnregisteredId);
  EXPECT_EQ(e.id, 999u);
  EXPECT_FALSE(link_->Take(e));

  testing::LogCapture log;
  auto link = std::make_shared<ClientLink>([] { return int64_t{0}; });
  BattleReceiver receiver(link, registry_, settings_);
  // Here the id is registered and the body is malformed, so the link gets Closed instead of
  // UnregisteredId.
  const Bytes bad{0x00, 0x83, 0xF6, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_FALSE(receiver.OnReceived(bad.data(), bad.size()).receiveMore);
  std::vector<int> kinds;
  while (link->Take(e)) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<int>{ClientEvent::Ready, ClientEvent::Closed}));
}

TEST_F(ReceiverTest, AFullQueuePausesTheParseAndResumeGoesOnInOrder) {
  BattleQueueLimits limits;
  // The bound counts messages and not Ready, so the first parse stops with Ready, a and b queued.
  limits.maxMessages = 2;
  auto link = std::make_shared<ClientLink>([] { return int64_t{0}; }, limits);
  int rooms = 0;
  link->onRoom = [&] { ++rooms; };
  BattleReceiver receiver(link, registry_, settings_);
  Bytes bytes{0x00};
  for (const char* text : {"a", "b", "c", "d", "e"}) {
    BattleMessage1014 m;
    m.Data.Field1 = text;
    bytes = Concat({bytes, OnWire(m)});
  }
  auto r = receiver.OnReceived(bytes.data(), bytes.size());
  EXPECT_TRUE(r.paused);
  EXPECT_FALSE(r.receiveMore);
  std::vector<std::string> texts;
  ClientEvent e;
  auto takeOne = [&] {
    ASSERT_TRUE(link->Take(e));
    if (e.kind == ClientEvent::Message) {
      EXPECT_GT(e.bytes, 0u);
      texts.push_back(static_cast<BattleMessage1014&>(*e.message).Data.Field1.value);
    }
  };
  takeOne();  // ready
  EXPECT_EQ(rooms, 0);
  takeOne();  // a: one left, half the bound
  EXPECT_EQ(rooms, 1);
  EXPECT_TRUE(receiver.Resume().paused);  // c joins b
  takeOne();
  takeOne();
  // Two takes raised the count by one: room is signalled once for a pause, not for each message
  // taken.
  EXPECT_EQ(rooms, 2);
  r = receiver.Resume();  // d and e
  // The parse reports a pause because d and e fill the queue again, even though no further message
  // is waiting.
  EXPECT_TRUE(r.paused);
  takeOne();
  takeOne();
  // With nothing left to parse, this call just returns the receiver to receiving.
  r = receiver.Resume();
  EXPECT_FALSE(r.paused);
  EXPECT_TRUE(r.receiveMore);
  EXPECT_FALSE(link->Take(e));
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  // The peak equals the bound, so no resume went past it.
  EXPECT_EQ(link->PeakMessages(), 2u);
}

TEST_F(ReceiverTest, NothingIsPostedOnceTheClientHasDetached) {
  // Without this the mode byte alone would have posted Ready.
  link_->Detach();
  Feed({0x00});
  EXPECT_TRUE(Kinds().empty());
}

}  // namespace
}  // namespace kestrel::net::test
