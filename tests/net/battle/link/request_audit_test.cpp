// The loopback peer's audit of the client's requests, against the real
// socket client: what the client sends is decoded and counted by the same
// kinds the client counts; what cannot be taken is an error on the peer's side.
#include <gtest/gtest.h>

#include "LinkFixture.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/battle/runtime/NetWriter.h"
#include "net/battle/runtime/RequestKinds.h"
#include "peers/RequestAudit.h"
#include "support/LogCapture.h"

namespace kestrel::net::test {
namespace {

// A message the codec cannot take: a known id with a body its reader refuses, or an id no message has.
class Broken final : public IBattleMessage {
 public:
  Broken(uint32_t id, uint8_t byte) : id_(id), byte_(byte) {}
  uint32_t Id() const override { return id_; }
  void Write(NetWriter& w) const override { w.WriteU8(byte_); }

 private:
  uint32_t id_;
  uint8_t byte_;
};

BattleMessage411 WeaponState(int state, int phase) {
  BattleMessage411 m;
  m.Data.Field1 = state;
  m.Data.Field3 = phase;
  return m;
}

TEST_F(LinkTest, ThePeerCountsEveryRequestByTheKindsTheClientCounts) {
  peer_.Audit().SetLoginFirst(true);
  ASSERT_TRUE(Open(BattlePeer::Mode::Enciphered));
  testing::LogCapture log;
  RequestTally sent;
  auto send = [&](const IBattleMessage& m) {
    ASSERT_TRUE(client_.SendMessage(m));
    sent.Count(m);
  };
  send(BattleMessage1005{});
  send(BattleMessage3{});
  send(BattleMessage1{});
  send(BattleMessage19{});
  send(WeaponState(0, 1));  // a reload starts
  send(WeaponState(0, 4));  // and ends: a weapon action
  send(WeaponState(7, 1));
  send(BattleMessage179{});
  send(BattleMessage200{});  // a thrown charge's spawn report is a throw too
  send(BattleMessage193{});
  send(BattleMessage2000{});  // the heartbeat is no request
  ASSERT_TRUE(peer_.WaitForMessages(11));
  const RequestTally got = peer_.Audit().Tally();
  EXPECT_EQ(sent.Total(), 10u);
  EXPECT_EQ(got.Total(), 10u);
  EXPECT_EQ(got.Format(), sent.Format());
  EXPECT_EQ(got.Format(), "movement 2, shots 1, reloads 1, weapon actions 2, action states 1, throws 2, link 1");
  EXPECT_EQ(peer_.Audit().Malformed(), 0u);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

TEST_F(LinkTest, ARequestBeforeTheLoginOrOnlyAServerSendsIsMalformed) {
  peer_.Audit().SetLoginFirst(true);
  ASSERT_TRUE(Open(BattlePeer::Mode::Plain));
  testing::LogCapture log;
  ASSERT_TRUE(client_.SendMessage(BattleMessage19{}));
  ASSERT_TRUE(client_.SendMessage(BattleMessage1005{}));
  ASSERT_TRUE(client_.SendMessage(BattleMessage1006{}));
  ASSERT_TRUE(client_.SendMessage(BattleMessage19{}));
  ASSERT_TRUE(peer_.WaitForMessages(4));
  EXPECT_EQ(peer_.Audit().Malformed(), 2u);
  EXPECT_EQ(peer_.Audit().Decoded(), 2u);  // the login and the shot after it
  EXPECT_TRUE(log.Contains("battle peer: request 19 came before the client's login")) << log.Dump();
  EXPECT_TRUE(log.Contains("only a server sends")) << log.Dump();
  EXPECT_EQ(log.Errors(), 2u) << log.Dump();
}

TEST_F(LinkTest, BytesThePeerCannotDecodeAreAnErrorOnItsSide) {
  struct Case {
    uint32_t id;
    uint8_t byte;
    const char* error;
  };
  // A flag of 2 where a NetBool is due; an id no message has.
  for (const Case& c : {Case{BattleMessage63::MessageId, 2, "request 63: its bytes do not decode"},
                        Case{999, 0, "request 999: no message has this id"}}) {
    BattlePeer peer;
    peer.Start(BattlePeer::Mode::Plain);
    BattleSocketClient client(registry_);
    bool ready = false;
    client.OnReady = [&] { ready = true; };
    client.Connect("127.0.0.1", peer.Port());
    ASSERT_TRUE(Pump([&] {
      client.Update();
      return ready;
    }));
    testing::LogCapture log;
    ASSERT_TRUE(client.SendMessage(BattleMessage1005{}));
    ASSERT_TRUE(client.SendMessage(Broken(c.id, c.byte)));
    // The peer counts the decode error last, after its audit and its log.
    ASSERT_TRUE(Pump([&] { return peer.DecodeErrorCount() == 1; }));
    EXPECT_EQ(peer.Audit().Malformed(), 1u);
    EXPECT_EQ(peer.Audit().Decoded(), 1u);
    EXPECT_TRUE(log.Contains(c.error)) << log.Dump();
    EXPECT_EQ(peer.DecodeErrorCount(), 1);
    client.Close();
    peer.Stop();
  }
}

}  // namespace
}  // namespace kestrel::net::test
