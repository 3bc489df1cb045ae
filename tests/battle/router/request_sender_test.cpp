// The battle request sender against a loopback battle peer: what each
// operation puts where, which optional fields it leaves out, and that a kept
// instance carries nothing of an earlier send into the next one.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <thread>

#include "battle/BattleClient.h"
#include "battle/RequestSender.h"
#include "battle/match/LobbyRequests.h"
#include "net/lobby/NetworkManager.h"
#include "core/BattleSessionInfo.h"
#include "net/battle/BattleTestUtil.h"
#include "net/battle/messages/messages_link.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/channels/MessageChannelSet.h"
#include "net/channels/PeriodicTimer.h"
#include "peers/BattlePeer.h"
#include "support/PumpUntil.h"

namespace kestrel::battle {
namespace {

using namespace std::chrono_literals;
using engine::Quaternion;
using engine::Vector3;
using net::test::Bytes;
using net::test::Written;
using peers::BattlePeer;
using Floats = std::array<float, 3>;

// Both overloads give the same array type, so a received vector and a sent one can be compared
// with one EXPECT_EQ. The comparison is exact, with no tolerance.
Floats F(const net::NetVector3& v) { return {v.X.value, v.Y.value, v.Z.value}; }
Floats F(Vector3 v) { return {v.x, v.y, v.z}; }

// The twelve components all differ, so a swapped vector or a swapped axis cannot pass unnoticed.
const Vector3 kA{1, 2, 3}, kB{4, 5, 6}, kC{7, 8, 9}, kD{10, 11, 12};

// Members are built in the order they are declared and destroyed in reverse. The client and the
// sender take the address of channels_, and channels_ takes timers_, so a new member must come
// after whatever it points to.
class RequestSenderTest : public ::testing::Test {
 protected:
  net::ManualTimerService timers_;
  net::MessageChannelSet channels_{timers_};
  BattleSessionInfo info_;
  BattleClient client_{&channels_, &info_};
  BattlePeer peer_;
  RequestSender sender_{&channels_};
  // Starts as accepted so that a test can send at once; a test that needs the closed state sets it
  // to false before sending.
  bool loginAccepted_ = true;
  // Index of the first message in the peer's list that no test step has read yet. Each send has to
  // be read in turn, or the next typed read meets the message that was skipped.
  size_t seen_ = 0;

  void SetUp() override {
    // The lambda reads the field when it is called, so a test can change loginAccepted_ halfway
    // through without registering the source again.
    channels_.SetLoginAcceptedSource([this] { return loginAccepted_; });
    // The peer starts first because Connect needs the port it reports.
    peer_.Start(BattlePeer::Mode::Plain);
    channels_.Connect(RequestSender::Channel, "127.0.0.1", peer_.Port(), &client_);
    // A failed ASSERT here leaves SetUp and keeps the test body from running, so the tests can
    // rely on an open connection and a finished handshake.
    ASSERT_TRUE(Pump([&] { return channels_.IsChannelConnected(RequestSender::Channel); }));
    ASSERT_TRUE(peer_.WaitForHandshake());
  }
  // The login sources are static and would outlive the test that set them, so they are cleared
  // here before another test logs in.
  void TearDown() override { RequestSender::SetLoginSources({}); }

  template <class P>
  bool Pump(P pred) {
    return kestrel::testing::PumpUntil([this] { channels_.UpdateAll(); }, pred);
  }

  /// The next message the peer received, which must be of class M.
  template <class M>
  M Next() {
    // Waits by count: with two messages already read, seen_ is 2 and the peer must hold a third.
    // The channels are updated during the wait, so a send needs no separate flush in the test.
    if (!Pump([&] { return peer_.MessageCount() > seen_; })) {
      ADD_FAILURE() << "nothing more arrived";
      return M{};
    }
    // The index moves on before the type is checked, so one message of the wrong class fails once
    // and does not shift every later read.
    const BattlePeer::Received r = peer_.Messages()[seen_++];
    const auto* m = dynamic_cast<const M*>(r.message.get());
    if (!m) {
      ADD_FAILURE() << "expected " << M::MessageId << ", got " << r.id;
      return M{};
    }
    // The caller gets a copy, which stays as it was when more messages arrive. After a failure it
    // gets a default message instead, so further checks in the same test may fail as a result.
    return *m;
  }
  /// The body bytes of the next message (after its id).
  template <class M>
  Bytes NextBody() {
    // The bytes come from writing the decoded message again, not from the socket. They therefore
    // also depend on the reader having kept which optional fields were present.
    return Written(Next<M>());
  }
};

TEST_F(RequestSenderTest, RequestsGoOutOnTheBattleChannelOnlyOnceTheLoginIsAccepted) {
  loginAccepted_ = false;
  sender_.SendMessage97();
  sender_.SendMessage1005(9, "token");
  loginAccepted_ = true;
  sender_.SendMessage104();
  // 97 was sent before 1005, so reading 1005 first shows that 97 was held back while the login
  // itself passed. Reading 104 next shows that 97 was dropped and not queued until the login was
  // accepted.
  EXPECT_EQ(Next<net::BattleMessage1005>().Data.Field3.value, "token");
  Next<net::BattleMessage104>();

  // 1007 switches the channel's heartbeat on before it goes out.
  sender_.SendMessage1007();
  Next<net::BattleMessage1007>();
  // The manual timer is moved by hand, so the heartbeat falls due without the test waiting two
  // real seconds.
  timers_.Advance(2100ms);
  EXPECT_TRUE(peer_.WaitForHeartbeats(1));
}

TEST_F(RequestSenderTest, TheLobbyFacadesBattleRequestsReachTheNetworkManagersSender) {
  net::NetworkManager& network = net::NetworkManager::GetInstance();
  // The manager takes a shared pointer, but the fixture owns sender_. The empty deleter keeps the
  // last release from deleting a member object.
  network.SetSender(std::shared_ptr<RequestSender>(&sender_, [](RequestSender*) {}));
  LobbyRequests::SendBattle600(3);
  EXPECT_EQ(Next<net::BattleMessage600>().Data.Field1.value, 3);
  LobbyRequests::SendBattle1007();
  Next<net::BattleMessage1007>();
  timers_.Advance(2100ms);
  EXPECT_TRUE(peer_.WaitForHeartbeats(1)) << "the heartbeat is on";
  // The manager is a singleton and lives on after this test, so it must let go of the sender
  // before the fixture destroys it.
  network.SetSender(nullptr);
}

TEST_F(RequestSenderTest, ThePoseReportCarriesOnlyTheComponentsGiven) {
  sender_.SendPoseReport(1234, {});
  // 1234 is 0x04D2, written low byte first as D2 04 00 00. The fifth byte is the presence mask of
  // the components, 0 because none was given.
  EXPECT_EQ(NextBody<net::BattleMessage1>(), (Bytes{0xD2, 0x04, 0x00, 0x00, 0x00}));

  sender_.SendPoseReport(7, {1.0f, std::nullopt, 3.0f, std::nullopt, std::nullopt, 6.0f});
  auto full = Next<net::BattleMessage1>();
  const net::BattleData5& p = full.Data.PoseComponents;
  EXPECT_EQ(full.Data.TimeMs.value, 7u);
  // An ASSERT and not an EXPECT, because the value of Field6 is read through the optional below.
  ASSERT_TRUE(p.Field1 && p.Field3 && p.Field6);
  EXPECT_FALSE(p.Field2 || p.Field4 || p.Field5);
  EXPECT_EQ(p.Field6->value, 6.0f);

  // The kept report forgets what the last call gave.
  sender_.SendPoseReport(8, {std::nullopt, 2.0f});
  auto next = Next<net::BattleMessage1>();
  EXPECT_FALSE(next.Data.PoseComponents.Field1 || next.Data.PoseComponents.Field3 ||
               next.Data.PoseComponents.Field6);
  ASSERT_TRUE(next.Data.PoseComponents.Field2);
}

TEST_F(RequestSenderTest, TheObjectSyncCarriesTheRotationAsXYZ) {
  // Given: position x, y, z, a fourth value, then the angles as y, x, z.
  sender_.SendMessage92(5, {1.0f, 2.0f, 3.0f, 4.0f, 50.0f, 60.0f, 70.0f});
  auto m = Next<net::BattleMessage92>();
  EXPECT_EQ(m.Data.ObjectId.value, 5u);
  const std::array<std::optional<net::NetF32>, 7> got{m.Data.Field2, m.Data.Field3, m.Data.Field4, m.Data.Field5,
                                                       m.Data.Field6, m.Data.Field7, m.Data.Field8};
  // The fifth and sixth entries are crossed against the call: the angles go in as 50, 60, 70 and
  // arrive as 60, 50, 70.
  const float want[] = {1, 2, 3, 4, 60, 50, 70};
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_TRUE(got[i]) << i;
    EXPECT_EQ(got[i]->value, want[i]) << i;
  }
  // Only what is given is present; the rest is cleared, not kept.
  sender_.SendMessage92(5, {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 50.0f});
  Bytes body = NextBody<net::BattleMessage92>();
  // The lone 50 is the y angle, which lands in Field7. That is the sixth optional field, so bit 5
  // of the mask is set, giving 0x20; the eight bytes of the id and the one float follow.
  EXPECT_EQ(body, net::test::Concat({{0x20}, Bytes{5, 0, 0, 0, 0, 0, 0, 0}, net::test::F32Bytes(50)}));
}

TEST_F(RequestSenderTest, OptionalListsAreLeftOutWhenEmptyExceptWhereAlwaysWritten) {
  sender_.SendMessage362(1, {}, std::nullopt, kA, kB);
  auto m362 = Next<net::BattleMessage362>();
  EXPECT_FALSE(m362.Data.Field2 || m362.Data.Field3);
  EXPECT_EQ(F(m362.Data.Field4.Field1), F(kB));  // the second vector first
  EXPECT_EQ(F(m362.Data.Field4.Field2), F(kA));
  sender_.SendMessage362(1, {42}, 7, kA, kB);
  m362 = Next<net::BattleMessage362>();
  ASSERT_TRUE(m362.Data.Field2 && m362.Data.Field3);
  EXPECT_EQ(m362.Data.Field2->GetCount(), 1);
  // The first call again, now after one that filled both fields. It would fail if the kept message
  // held on to the list or the value.
  sender_.SendMessage362(1, {}, std::nullopt, kA, kB);
  m362 = Next<net::BattleMessage362>();
  EXPECT_FALSE(m362.Data.Field2 || m362.Data.Field3);

  sender_.SendMessage360(3, {}, std::nullopt, net::NetPoseDelta{}, 1);
  EXPECT_FALSE(Next<net::BattleMessage360>().Data.Field2);
  sender_.SendMessage360(3, {9, 8, 7}, 4, net::NetPoseDelta{}, 1);
  auto m360 = Next<net::BattleMessage360>();
  ASSERT_TRUE(m360.Data.Field2);
  ASSERT_EQ(m360.Data.Field2->GetCount(), 3);
  EXPECT_EQ(m360.Data.Field2->Items()[0].value, 9u);
  EXPECT_EQ(m360.Data.Field2->Items()[2].value, 7u);
  sender_.SendMessage360(3, {}, std::nullopt, net::NetPoseDelta{}, 1);
  // The kept instance is checked as well as the message sent, so a field left behind shows up at
  // its source.
  EXPECT_FALSE(sender_.Kept360().Data.Field2 || sender_.Kept360().Data.ObjectId);
  // Read only to move seen_ past this message; otherwise the next read would find 360 where it
  // expects 344.
  Next<net::BattleMessage360>();

  sender_.SendMessage344(1, {}, kA, kB, kC);
  EXPECT_FALSE(Next<net::BattleMessage344>().Data.Field4);
  sender_.SendMessage438(1, kA, kB, kC, {5});
  EXPECT_TRUE(Next<net::BattleMessage438>().Data.Field2);
  sender_.SendMessage438(1, kA, kB, kC, {});
  EXPECT_FALSE(Next<net::BattleMessage438>().Data.Field2);

  // 71 and 215 write their list also when it is empty (a count of 0).
  sender_.SendMessage71(2, std::nullopt, {});
  // The bytes are the mask with the optional value absent, the first argument 2, and the list's
  // count of 0.
  EXPECT_EQ(NextBody<net::BattleMessage71>(), (Bytes{0x00, 0x02, 0x00}));
  sender_.SendMessage215(1, {}, kA, kB);
  EXPECT_EQ(Next<net::BattleMessage215>().Data.Field3.GetCount(), 0);
}

TEST_F(RequestSenderTest, OptionalValuesArePresentExactlyWhenGiven) {
  // 53: the vector's three floats together, the float on its own.
  sender_.SendMessage53(kA, kB, 1, kC, std::nullopt);
  auto m53 = Next<net::BattleMessage53>();
  ASSERT_TRUE(m53.Data.Field3 && m53.Data.Field4 && m53.Data.Field5);
  // kC is 7, 8, 9 and its floats fill Field3 to Field5 in turn, so Field5 holds its z.
  EXPECT_EQ(m53.Data.Field5->value, 9.0f);
  EXPECT_FALSE(m53.Data.Field6);
  sender_.SendMessage53(kA, kB, 1, std::nullopt, 2.0f);
  m53 = Next<net::BattleMessage53>();
  EXPECT_FALSE(m53.Data.Field3 || m53.Data.Field4 || m53.Data.Field5);
  EXPECT_TRUE(m53.Data.Field6);

  // 108: the second float is the first field; masks 0 and 2.
  sender_.SendMessage108(1, std::nullopt, std::nullopt);
  EXPECT_EQ(NextBody<net::BattleMessage108>(), (Bytes{0x00, 1, 0, 0, 0}));
  sender_.SendMessage108(1, 5.0f, std::nullopt);
  EXPECT_EQ(NextBody<net::BattleMessage108>(), net::test::Concat({{0x02, 1, 0, 0, 0}, net::test::F32Bytes(5)}));

  // 380: a pair only when both of its vectors are given.
  sender_.SendMessage380(1, 2, 3, 4, kA, std::nullopt, kC, kD);
  auto m380 = Next<net::BattleMessage380>();
  // kA came without its partner, so the whole first pair is left out and the lone vector is not
  // sent.
  EXPECT_FALSE(m380.Data.Field5);
  ASSERT_TRUE(m380.Data.Field6);
  EXPECT_EQ(F(m380.Data.Field6->Field1), F(kD));
  // The third and fourth arguments are crossed: 3 and 4 arrive as Field4 and Field3.
  EXPECT_EQ(m380.Data.Field3.value, 4u);
  EXPECT_EQ(m380.Data.Field4.value, 3);
  sender_.SendMessage380(1, 2, 3, 4, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  m380 = Next<net::BattleMessage380>();
  EXPECT_FALSE(m380.Data.Field5 || m380.Data.Field6);

  // 640 is always sent with both optional fields, the second vector first.
  sender_.SendMessage640(7, kA, kB, 2);
  auto m640 = Next<net::BattleMessage640>();
  ASSERT_TRUE(m640.Data.Field2 && m640.Data.Field3);
  EXPECT_EQ(Written(m640)[0], 0x03);
  EXPECT_EQ(F(m640.Data.Field2->Field1), F(kB));
  EXPECT_EQ(m640.Data.Field3->value, 2);

  // 131: each record is sent when given, both together too; the cached message keeps none of the last call's.
  net::BattleData14 kind;
  kind.Field1 = 77;
  sender_.SendMessage131(1, Quaternion::identity(), kA, 3, std::nullopt, kind);
  // Only the second record is given, so only bit 1 of the mask is set. With both it is 0x03.
  EXPECT_EQ(Written(Next<net::BattleMessage131>())[0], 0x02);
  sender_.SendMessage131(1, Quaternion::identity(), kA, 4, net::BattleData9{}, kind);
  auto m131 = Next<net::BattleMessage131>();
  EXPECT_EQ(Written(m131)[0], 0x03);
  EXPECT_EQ(m131.Data.Field3.value, 4);
  sender_.SendMessage131(1, Quaternion::identity(), kA, 4, std::nullopt, std::nullopt);
  // With neither record given the body shrinks to its fixed part, so leftover bytes from the call
  // before would show in the size.
  EXPECT_EQ(Written(Next<net::BattleMessage131>()).size(), 38u);

  // 155 and 37: the hit of the last call only.
  sender_.SendMessage155(kA, kB, net::NetShotHit{}, 1, Quaternion::identity(), kC, 2);
  EXPECT_TRUE(Next<net::BattleMessage155>().Data.Field2);
  sender_.SendMessage155(kA, kB, std::nullopt, 1, Quaternion::identity(), kC, 2);
  EXPECT_FALSE(Next<net::BattleMessage155>().Data.Field2);
  sender_.SendMessage37(1, kA, kB, net::NetShotHit{});
  EXPECT_TRUE(Next<net::BattleMessage37>().Data.Field3);
  sender_.SendMessage37(1, kA, kB, std::nullopt);
  EXPECT_FALSE(Next<net::BattleMessage37>().Data.Field3);

  // 55: its vector's floats and its float, like 53.
  sender_.SendMessage55(1, kA, 1.0f);
  sender_.SendMessage55(1, std::nullopt, std::nullopt);
  // Both sends of 55 went out before any read. This one takes the first, filled message off the
  // list so that the bytes below belong to the second.
  Next<net::BattleMessage55>();
  EXPECT_EQ(NextBody<net::BattleMessage55>(), (Bytes{0x00, 0x01}));
  EXPECT_FALSE(sender_.Kept55().Data.Field2 || sender_.Kept55().Data.Field5);
}

TEST_F(RequestSenderTest, TheKindReportNeverCarriesItsOptionalVector) {
  sender_.SendMessage11(2, kA, kB, 1.5f);
  auto m11 = Next<net::BattleMessage11>();
  // 11 does fill Field2 of its nested part, while 13 below leaves it unset in both the sent
  // message and the kept one.
  ASSERT_TRUE(m11.Data.Field1.Field2);
  EXPECT_EQ(F(m11.Data.Field1.Field3), F(kB));
  sender_.SendMessage13(kA, kB, 2, kC);
  auto m13 = Next<net::BattleMessage13>();
  EXPECT_FALSE(m13.Data.Field2.Field2);
  EXPECT_EQ(F(m13.Data.Field2.Field3), F(kC));
  EXPECT_FALSE(sender_.Kept13().Data.Field2.Field2);
}

TEST_F(RequestSenderTest, ThePoseChangeOf25CarriesOnlyItsLastFiveParts) {
  const Quaternion r1 = Quaternion::Euler(10, 0, 0), r2 = Quaternion::Euler(0, 20, 0), r3 = Quaternion::Euler(0, 0, 30);
  const RequestSender::PoseTail tail{kC, r1, r2, kD, r3};
  // The same call twice: the second round shows that the kept message gives the same set of fields
  // when it is used again.
  for (int i = 0; i < 2; ++i) {
    sender_.SendMessage25(1, kA, kB, 0.5f, tail);
    auto m = Next<net::BattleMessage25>();
    const net::NetPoseDelta& d = m.Data.Field3;
    EXPECT_EQ(d.Field1.value, 0.5f);
    EXPECT_FALSE(d.Field2 || d.Field3 || d.Field4 || d.Field5 || d.Field6) << i;
    ASSERT_TRUE(d.Field7 && d.Field8 && d.Field9 && d.Field10 && d.Field11) << i;
    EXPECT_EQ(F(*d.Field7), F(kC));
    EXPECT_EQ(F(*d.Field10), F(kD));
    // r3 turns about z alone, so its z tells it apart from r1 and r2, whose z is zero.
    EXPECT_EQ(d.Field11->Z.value, r3.z);
  }
  // A part not given this time is not carried over from the last.
  RequestSender::PoseTail onlyVector;
  onlyVector.vector1 = kC;
  sender_.SendMessage25(1, kA, kB, 0.5f, onlyVector);
  auto m = Next<net::BattleMessage25>();
  EXPECT_TRUE(m.Data.Field3.Field7);
  EXPECT_FALSE(m.Data.Field3.Field8 || m.Data.Field3.Field11);
}

TEST_F(RequestSenderTest, FieldsTakeTheirValuesInTheOrderOfTheLists) {
  sender_.SendMessage17(9, kA, kB, 3, kC, kD);
  auto m17 = Next<net::BattleMessage17>();
  // The last two vectors arrive in reverse, kD in Field2 and kC in Field3, after the 3 that was
  // given before them.
  EXPECT_EQ(m17.Data.Field3.Field1.value, 3);
  EXPECT_EQ(F(m17.Data.Field3.Field2), F(kD));
  EXPECT_EQ(F(m17.Data.Field3.Field3), F(kC));

  sender_.SendMessage101(1, 2.0f, 3.0f, {{4, "name", kA}});
  auto m101 = Next<net::BattleMessage101>();
  EXPECT_EQ(m101.Data.Field2.value, 3.0f);
  EXPECT_EQ(m101.Data.Field3.value, 2.0f);
  ASSERT_EQ(m101.Data.Characters.GetCount(), 1);
  EXPECT_EQ(m101.Data.Characters.Items()[0].Field2.value, "name");

  sender_.SendMessage183(1, kA, kB, kC);
  auto m183 = Next<net::BattleMessage183>();
  EXPECT_EQ(F(m183.Data.Field2), F(kC));
  EXPECT_EQ(F(m183.Data.Field3.Field1), F(kB));

  sender_.SendMessage200(1, kA, kB, kC);
  auto m200 = Next<net::BattleMessage200>();
  // No argument supplies this value; the sender writes 0 itself. In 352 below, Field3 is likewise
  // a fixed 1.
  EXPECT_EQ(m200.Data.Field2.value, 0u);
  EXPECT_EQ(F(m200.Data.Field3.Field2), F(kC));
  EXPECT_EQ(F(m200.Data.Field4), F(kB));

  sender_.SendMessage202(1, kA, kB, kC);
  auto m202 = Next<net::BattleMessage202>();
  EXPECT_EQ(F(m202.Data.Field2.Field2), F(kC));
  EXPECT_EQ(F(m202.Data.Field3), F(kB));

  sender_.SendMessage352(5, kA, kB);
  auto m352 = Next<net::BattleMessage352>();
  EXPECT_EQ(m352.Data.Field3.value, 1);
  EXPECT_EQ(F(m352.Data.Field2.Field1), F(kB));

  sender_.SendMessage411(1, 2, 3);
  auto m411 = Next<net::BattleMessage411>();
  EXPECT_EQ(m411.Data.SlotId.value, 3u);
  EXPECT_EQ(m411.Data.Field3.value, 2);

  sender_.SendMessage136(kA, {{3, kB}, {4, kC}});
  auto m136 = Next<net::BattleMessage136>();
  // The pairs are split into two parallel lists, so an id and its position share an index: {4, kC}
  // is entry 1 in both.
  ASSERT_EQ(m136.Data.CharacterIds.GetCount(), 2);
  EXPECT_EQ(m136.Data.CharacterIds.Items()[1].value, 4);
  EXPECT_EQ(F(m136.Data.BonePositions.Items()[1]), F(kC));

  // The shot's angles: looking along +x is a turn of 90 degrees about y; all within 0 to 360.
  sender_.SendMessage128(1, kA, Vector3{1, 0, 0}, 2);
  auto m128 = Next<net::BattleMessage128>();
  // A tolerance is needed because the angle is computed from the direction vector.
  EXPECT_NEAR(m128.Data.Field3.Y.value, 90.0f, 1e-3);
  // This direction turns -90 degrees about y, which must arrive as 270. The upper limit below is
  // strict, so 360 itself is not allowed.
  sender_.SendMessage128(1, kA, Vector3{-1, -1, 0}, 2);
  m128 = Next<net::BattleMessage128>();
  for (float angle : F(m128.Data.Field3)) {
    EXPECT_GE(angle, 0.0f);
    EXPECT_LT(angle, 360.0f);
  }
}

TEST_F(RequestSenderTest, TheValueRequestIsTheSingleIntRequest) {
  // The call goes through the interface, which shows that it and SendSingleInt end in the same
  // message, and that 0 is a value worth sending.
  net::IRequestSender& base = sender_;
  EXPECT_TRUE(base.SendValueRequest(0));
  EXPECT_EQ(NextBody<net::BattleMessage653>(), (Bytes{0x00}));
  sender_.SendSingleInt(2);
  EXPECT_EQ(NextBody<net::BattleMessage653>(), (Bytes{0x02}));
}

TEST_F(RequestSenderTest, The670ByteIsTheArgumentPlus104) {
  // The sum is cut to one byte: 151 + 104 is 255, 152 + 104 is 256 and wraps to 0, and -104 lands
  // on 0 from below.
  const std::pair<int, Bytes> cases[] = {{0, {0x68}}, {1, {0x69}}, {151, {0xFF}}, {152, {0x00}}, {-104, {0x00}}};
  for (const auto& [argument, body] : cases) {
    sender_.SendMessage670(argument);
    EXPECT_EQ(NextBody<net::BattleMessage670>(), body) << argument;
  }
}

TEST_F(RequestSenderTest, TheBattleLoginTakesTheLobbyTextWhenTheScriptsGiveNone) {
  RequestSender::SetLoginSources({[] { return 77u; }, [] { return std::string("lobby text"); },
                                  [] {
                                    net::BattleMessage1005Data info;
                                    info.Field1 = 3;
                                    info.Field2 = "player";
                                    return info;
                                  }});
  // Each byte of this id differs, so a cut to 32 bits or a wrong byte order would change the value
  // read back.
  sender_.SendMessage1005(0x1122334455667788ull, "");
  auto login = Next<net::BattleMessage1005>();
  EXPECT_EQ(login.Data.Field1.value, 77u);
  EXPECT_EQ(login.Data.Field2.value, 0x1122334455667788ull);
  EXPECT_EQ(login.Data.Field3.value, "lobby text");
  EXPECT_EQ(login.Data.ClientInfo.Field2.value, "player");
  // A text passed by the caller wins even while the lobby source is set.
  sender_.SendMessage1005(1, "own");
  EXPECT_EQ(Next<net::BattleMessage1005>().Data.Field3.value, "own");

  // Without sources the login still goes out, with empty values.
  RequestSender::SetLoginSources({});
  sender_.SendMessage1005(1, "");
  auto bare = Next<net::BattleMessage1005>();
  EXPECT_EQ(bare.Data.Field1.value, 0u);
  EXPECT_EQ(bare.Data.Field3.value, "");
}

}  // namespace
}  // namespace kestrel::battle
