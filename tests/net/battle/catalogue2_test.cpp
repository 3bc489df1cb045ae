// Byte layouts of the client requests, their relays and the second half of
// the server messages, read back one byte at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "BattleTestUtil.h"
#include "net/battle/messages/BattleCullDistances.h"
#include "net/battle/messages/catalog.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"

namespace kestrel::net::test {
namespace {

Bytes U64Bytes(uint64_t v) {
  Bytes b(8);
  for (int i = 0; i < 8; ++i) b[size_t(i)] = uint8_t(v >> (8 * i));
  return b;
}
template <typename M>
Bytes IdOf(const M& m) {
  const Bytes all = OnWire(m);
  return Bytes(all.begin(), all.begin() + 2);
}

TEST(BattleCatalogueSecondHalfTest, TheCatalogueHasEveryMessageType) {
  EXPECT_EQ(BattleMessageTypes().size(), 410u);
}

TEST(BattleCatalogueSecondHalfTest, EveryNewMessageReadsBackByteByByte) {
  // A new message's bytes, fed one at a time, give an equal message that ends at the last byte.
  for (const BattleMessageInfo& info : BattleMessageTypes()) {
    auto sent = info.create();
    const Bytes body = Written(*sent);
    auto got = info.create();
    if (body.empty()) {
      EXPECT_FALSE(got->CreateReader()) << info.name;
      continue;
    }
    NetByteQueue queue;
    CoroutineDecoder decoder;
    decoder.Start(got->CreateReader(), queue);
    CoroutineDecoder::Outcome outcome = CoroutineDecoder::Outcome::NeedMoreBytes;
    size_t at = 0;
    while (outcome == CoroutineDecoder::Outcome::NeedMoreBytes && at < body.size()) {
      queue.Append(&body[at++], 1);
      outcome = decoder.Step();
    }
    EXPECT_EQ(outcome, CoroutineDecoder::Outcome::Complete) << info.name;
    EXPECT_EQ(at, body.size()) << info.name;
    EXPECT_EQ(Written(*got), body) << info.name;
  }
}

TEST(BattleCatalogueSecondHalfTest, MessagesWithoutFieldsAreTheirIdAlone) {
  const std::pair<uint32_t, Bytes> cases[] = {
      {97, {0x61}},        {104, {0x68}},       {348, {0x81, 0x5C}}, {350, {0x81, 0x5E}}, {659, {0x82, 0x93}},
      {665, {0x82, 0x99}}, {1007, {0x83, 0xEF}}, {1102, {0x84, 0x4E}}, {1106, {0x84, 0x52}}, {1108, {0x84, 0x54}},
      {1110, {0x84, 0x56}}, {1116, {0x84, 0x5C}}, {1122, {0x84, 0x62}}, {2030, {0x87, 0xEE}},
      {1000045, {0xCF, 0x42, 0x6D}}, {1000046, {0xCF, 0x42, 0x6E}}, {660, {0x82, 0x94}}, {402, {0x81, 0x92}},
      {451, {0x81, 0xC3}}, {1104, {0x84, 0x50}}, {1112, {0x84, 0x58}}, {1120, {0x84, 0x60}}, {1197, {0x84, 0xAD}},
      {157, {0x80, 0x9D}}, {1100, {0x84, 0x4C}}, {1114, {0x84, 0x5A}},
  };
  for (const auto& [id, bytes] : cases) {
    const BattleMessageInfo* info = FindBattleMessage(id);
    ASSERT_NE(info, nullptr) << id;
    auto m = info->create();
    EXPECT_EQ(OnWire(*m), bytes) << id;
    EXPECT_FALSE(m->CreateReader()) << id;
  }
}

TEST(BattleCatalogueSecondHalfTest, PushIdsTakeThreeBytes) {
  BattleMessage1000050 u;
  u.Data.Value = 5;
  EXPECT_EQ(OnWire(u), (Bytes{0xCF, 0x42, 0x72, 0x05, 0x00, 0x00, 0x00}));
  BattleMessage1000018 f;
  f.Data.Value = 1.0f;
  EXPECT_EQ(OnWire(f), (Bytes{0xCF, 0x42, 0x52, 0x00, 0x00, 0x80, 0x3F}));
  BattleMessage1000031 f31;
  f31.Data.Value = 1.0f;
  EXPECT_EQ(OnWire(f31), (Bytes{0xCF, 0x42, 0x5F, 0x00, 0x00, 0x80, 0x3F}));
  BattleMessage1000039 flag;
  flag.Data.Value = true;
  EXPECT_EQ(OnWire(flag), (Bytes{0xCF, 0x42, 0x67, 0x01}));
}

TEST(BattleCatalogueSecondHalfTest, OptionalFieldsAndConstructorValues) {
  BattleMessage1198 m1198;
  m1198.Data.Field1 = 7;
  EXPECT_EQ(OnWire(m1198), (Bytes{0x84, 0xAE, 0x00, 0x07, 0x00, 0x00, 0x00}));
  m1198.Data.Field2 = NetEnum<NetU8>(3);
  EXPECT_EQ(OnWire(m1198), (Bytes{0x84, 0xAE, 0x01, 0x07, 0x00, 0x00, 0x00, 0x03}));
  ExpectRoundTrip(m1198, Bytes{0x01, 0x07, 0x00, 0x00, 0x00, 0x03});
  EXPECT_EQ(Written(BattleMessage191()), (Bytes{0, 0, 0x65, 0x00}));
  EXPECT_EQ(Written(BattleMessage192()), (Bytes{0, 0, 0, 0x65, 0x00}));

  BattleMessage53 m53;
  m53.Data.Field6 = NetF32(2);
  ExpectRoundTrip(m53, Concat({{0x08}, Bytes(24, 0), {0x01}, F32Bytes(2)}));
  BattleMessage362 m362;
  ExpectRoundTrip(m362, Concat({{0x00}, Bytes(8, 0), Bytes(24, 0)}));
  m362.Data.Field2 = NetArray<NetU64>{NetU64(9)};
  ExpectRoundTrip(m362, Concat({{0x01}, Bytes(8, 0), {0x01}, U64Bytes(9), Bytes(24, 0)}));
  ExpectRoundTrip(BattleMessage71(), {0x00, 0x00, 0x00});
  BattleMessage108 m108;
  ExpectRoundTrip(m108, {0x00, 0, 0, 0, 0});
  m108.Data.Field3 = NetF32(1);
  ExpectRoundTrip(m108, Concat({{0x02, 0, 0, 0, 0}, F32Bytes(1)}));

  BattleMessage48 m48;
  m48.Data.Field1 = 5;
  m48.Data.Field3 = NetEnum<NetU8>(2);
  EXPECT_EQ(OnWire(m48), (Bytes{0x30, 0x00, 0x05, 0x02}));
  m48.Data.Field2 = NetU64(1);
  EXPECT_EQ(OnWire(m48), Concat({{0x30, 0x01, 0x05}, U64Bytes(1), {0x02}}));
  BattleMessage48 back;
  ASSERT_EQ(Feed(back, {0x00, 0x05, 0x02}).outcome, CoroutineDecoder::Outcome::Complete);
  EXPECT_FALSE(back.Data.Field2.has_value());

  BattleMessage123 m123;
  m123.Data.Field6 = NetU64(4);
  ExpectRoundTrip(m123, Concat({{0x02, 0, 0, 0, 0}, U64Bytes(4), {0x01}}));
  BattleMessage130 m130;
  m130.Data.Field4.emplace();
  m130.Data.Field5.emplace();
  EXPECT_EQ(Written(m130)[0], 0x03);
  ExpectRoundTrip(m130, Written(m130));
  ExpectRoundTrip(BattleMessage38(), {0x00});
  BattleMessage363 m363;
  m363.Data.Field3 = NetArray<NetU64>{};
  m363.Data.Field4 = NetU64(2);
  ExpectRoundTrip(m363, Concat({{0x03, 0}, U64Bytes(0), {0x00}, U64Bytes(2), {0x00}, Bytes(24, 0)}));
}

TEST(BattleCatalogueSecondHalfTest, RequestLayoutsOfTheSendersLists) {
  BattleMessage155 noHit;
  const Bytes plain = Written(noHit);
  EXPECT_EQ(plain.size(), 1 + 24 + 1 + 28 + 1u);
  EXPECT_EQ(plain[0], 0x00);
  BattleMessage155 hit = noHit;
  hit.Data.Field2.emplace();
  const Bytes withHit = Written(hit);
  EXPECT_EQ(withHit[0], 0x01);
  EXPECT_EQ(withHit.size(), plain.size() + 24 + 4 + 4);  // the whole NetShotHit between Field1 and Field3
  ExpectRoundTrip(hit, withHit);
  BattleMessage131 m131;
  EXPECT_EQ(Written(m131).size(), 38u);
  BattleMessage128 m128;
  EXPECT_EQ(IdOf(m128), (Bytes{0x80, 0x80}));
  BattleMessage211 m211;
  EXPECT_EQ(IdOf(m211), (Bytes{0x80, 0xD3}));
  BattleMessage182 m182;
  m182.Data.ObjectId = NetU64(1);
  EXPECT_EQ(OnWire(m182), Concat({{0x80, 0xB6}, U64Bytes(1), Bytes(12, 0)}));
  // 16-bit slot ids in two bytes, 32-bit ones in four.
  EXPECT_EQ(Written(BattleMessage228()).size(), 2 + 1 + 1u);
  EXPECT_EQ(Written(BattleMessage226()).size(), 4 + 4 + 1 + 1u);
  EXPECT_EQ(Written(BattleMessage193()).size(), 12u);
  BattleMessage1105 empty1105;
  EXPECT_EQ(OnWire(empty1105), (Bytes{0x84, 0x51, 0x00}));
  BattleMessage136 m136;
  m136.Data.BonePositions.Add(NetVector3{});
  m136.Data.CharacterIds.Add(NetU8(3));
  ExpectRoundTrip(m136, Concat({Bytes(12, 0), {0x01}, Bytes(12, 0), {0x01, 3}}));
}

TEST(BattleCatalogueSecondHalfTest, MessagesOfOneLayoutDifferOnlyInTheirId) {
  BattleMessage61 a;
  BattleMessage62 b;
  a.Data.Field1 = 1;
  b.Data.Field1 = 1;
  EXPECT_EQ(Written(a), Written(b));
  EXPECT_NE(OnWire(a), OnWire(b));
  EXPECT_EQ(Written(BattleMessage355()), Written(BattleMessage367()));
  EXPECT_EQ(Written(BattleMessage356()), Written(BattleMessage368()));
  EXPECT_EQ(IdOf(BattleMessage661()), (Bytes{0x82, 0x95}));
  EXPECT_EQ(IdOf(BattleMessage1008()), (Bytes{0x83, 0xF0}));
}

TEST(BattleCatalogueSecondHalfTest, CullDistancesAreExactly32FloatsAndReadSafely) {
  BattleMessage1000040 m;
  for (int i = 0; i < 32; ++i) m.Data.LayerCullDistances.SetItem(i, NetF32(float(i)));
  m.Data.LayerCullDistances.SetItem(1, NetF32(std::numeric_limits<float>::quiet_NaN()));
  m.Data.LayerCullDistances.SetItem(2, NetF32(-5));
  const Bytes body = Written(m);
  EXPECT_EQ(body.size(), 128u);
  ExpectRoundTrip(m, body);
  const auto distances = BattleCullDistances(m);
  EXPECT_EQ(distances[0], 0.0f);
  EXPECT_EQ(distances[1], 0.0f);
  EXPECT_EQ(distances[2], 0.0f);
  EXPECT_EQ(distances[31], 31.0f);
}

TEST(BattleCatalogueSecondHalfTest, TheBattleLoginIsNeverShown) {
  BattleMessage1005 login;
  login.Data.Field3 = "session-token";
  login.Data.ClientInfo.Field2 = "player secret";
  const std::string text = login.ToString();
  EXPECT_EQ(text.find("session-token"), std::string::npos) << text;
  EXPECT_EQ(text.find("player secret"), std::string::npos) << text;
  EXPECT_NE(text.find("***"), std::string::npos);
}

// Each relay is its report's bytes with the reporting player's id in front
// (after the report's mask where it has one), except where the relay says otherwise.
TEST(BattleCatalogueSecondHalfTest, RelaysCarryTheirReportWithThePlayerInFront) {
  std::mt19937 rng(7);
  auto random = [&](size_t n) {
    Bytes b(n);
    for (auto& x : b) x = uint8_t(rng() % 2);
    return b;
  };
  struct Pair {
    uint32_t report;
    uint32_t relay;
    size_t mask;
  };
  const Pair pairs[] = {{3, 4, 0},    {5, 6, 0},    {7, 8, 0},   {11, 12, 0},   {13, 14, 0},   {15, 16, 0},
                        {23, 24, 0},  {25, 26, 0},  {27, 28, 0}, {29, 30, 0},   {31, 32, 0},   {35, 36, 0},
                        {53, 54, 1},  {63, 64, 0},  {65, 66, 0}, {115, 116, 0}, {117, 118, 0}, {157, 158, 0},
                        {191, 192, 0}};
  for (const Pair& p : pairs) {
    for (int trial = 0; trial < 20; ++trial) {
      const Bytes input = random(300);
      auto report = FindBattleMessage(p.report)->create();
      DirectReader r(input);
      if (!report->ReadDirect(r)) continue;
      const Bytes reportBytes = Written(*report);
      Bytes relayBytes(reportBytes.begin(), reportBytes.begin() + p.mask);
      relayBytes.push_back(42);
      relayBytes.insert(relayBytes.end(), reportBytes.begin() + p.mask, reportBytes.end());
      auto relay = FindBattleMessage(p.relay)->create();
      ASSERT_EQ(Feed(*relay, relayBytes).outcome, CoroutineDecoder::Outcome::Complete) << p.relay;
      EXPECT_EQ(Written(*relay), relayBytes) << p.relay;
    }
  }
  // 2 drops the report's time; 10 puts the player after the first field; 18 adds a flag after it.
  BattleMessage1 pose;
  pose.Data.TimeMs = 99;
  pose.Data.PoseComponents.Field2 = NetF32(1);
  const Bytes poseBytes = Written(pose);
  BattleMessage2 relay2;
  relay2.Data.PlayerId = 42;
  relay2.Data.PoseComponents = pose.Data.PoseComponents;
  EXPECT_EQ(Written(relay2), Concat({{42}, Bytes(poseBytes.begin() + 4, poseBytes.end())}));
  BattleMessage9 m9;
  m9.Data.Field1 = 3;
  const Bytes b9 = Written(m9);
  BattleMessage10 m10;
  m10.Data.Field1 = 3;
  m10.Data.PlayerId = 42;
  EXPECT_EQ(Written(m10), Concat({Bytes(b9.begin(), b9.begin() + 4), {42}, Bytes(b9.begin() + 4, b9.end())}));
  BattleMessage18 m18;
  m18.Data.PlayerId = 42;
  m18.Data.Field2 = true;
  EXPECT_EQ(Written(m18), Concat({{42, 1}, Written(BattleMessage17())}));
  // 156 adds the use count after the pair, and its hit stands after the count.
  BattleMessage156 m156;
  m156.Data.Field4.emplace();
  const Bytes b156 = Written(m156);
  EXPECT_EQ(b156[0], 0x01);
  EXPECT_EQ(b156.size(), 1 + 1 + 24 + 4 + 32 + 1 + 28 + 1u);
  ExpectRoundTrip(m156, b156);
  ExpectRoundTrip(BattleMessage158(), {0x00});
}

}  // namespace
}  // namespace kestrel::net::test
