// Byte layouts of the server messages the router reads: masks, constructor
// values, empty and nested lists, read back one byte at a time.
#include <gtest/gtest.h>

#include "BattleTestUtil.h"
#include "net/battle/messages/catalog.gen.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_tuning.gen.h"
#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::net::test {
namespace {

using Outcome = CoroutineDecoder::Outcome;

// Least significant byte first: byte i takes bits 8i to 8i+7, so 5 becomes 05 followed by seven
// zeros.
Bytes U64Bytes(uint64_t v) {
  Bytes b(8);
  for (int i = 0; i < 8; ++i) b[size_t(i)] = uint8_t(v >> (8 * i));
  return b;
}
Bytes Vec(float x, float y, float z) { return Concat({F32Bytes(x), F32Bytes(y), F32Bytes(z)}); }

// The expected bytes are spelled out by hand, so a bit or field that moves shows up even if writer
// and reader move together.
TEST(BattleCatalogueTest, MasksNameTheOptionalFieldsThatArePresent) {
  BattleMessage51 m51;
  const Bytes head = Concat({{0}, U64Bytes(0), {0, 0}, Vec(0, 0, 0)});  // Field1 to Field5
  ExpectRoundTrip(m51, Concat({{0x00}, head}));
  // Field7 is set before Field6 on purpose. Its bit stays 0x02 while Field6 is absent, and once
  // Field6 joins, the mask is 0x03 and the 9 goes ahead of the vector: bytes follow field order,
  // not the order of assignment.
  m51.Data.Field7 = NetVector3{1, 2, 3};
  ExpectRoundTrip(m51, Concat({{0x02}, head, Vec(1, 2, 3)}));
  m51.Data.Field6 = NetU8(9);
  ExpectRoundTrip(m51, Concat({{0x03}, head, {9}, Vec(1, 2, 3)}));

  BattleMessage361 m361;  // two optional fields in the middle
  m361.Data.Field4 = NetU64(5);
  const Bytes b361 = Written(m361);
  EXPECT_EQ(b361[0], 0x02);
  // Offset 6 is one mask byte plus five bytes for Field1 and Field2; the eight bytes of Field4 end
  // at 14.
  EXPECT_EQ(Bytes(b361.begin() + 6, b361.begin() + 14), U64Bytes(5));  // right after Field1 and Field2
  ExpectRoundTrip(m361, b361);

  BattleMessage87 m87;
  ExpectRoundTrip(m87, Concat({{0x00, 0}, U64Bytes(0), {0}}));
  m87.Data.Field3 = NetEnum<NetU8, BattleMessage87Enum>(4);
  // The 4 lands before the final zero, which the fresh message wrote too, so an optional field
  // shifts the required ones behind it.
  ExpectRoundTrip(m87, Concat({{0x01, 0}, U64Bytes(0), {4, 0}}));
  BattleMessage168 m168;
  m168.Data.Field4 = NetEnum<NetU8, BattleMessage43Enum>(7);
  // The 1 ahead of the 7 comes from a field this test never sets: a fresh message is not all
  // zeros.
  ExpectRoundTrip(m168, Concat({{0x02}, U64Bytes(0), {1, 7}}));
  BattleMessage93 m93;
  m93.Data.Field9 = NetF32(1.5f);
  ExpectRoundTrip(m93, Concat({{0x40, 0}, U64Bytes(0), F32Bytes(1.5f)}));
  BattleMessage376 m376;
  ExpectRoundTrip(m376, Concat({{0x00, 0}, Bytes(8, 0)}));
  m376.Data.Field4 = NetU32(3);
  ExpectRoundTrip(m376, Concat({{0x04, 0}, U32Bytes(3), Bytes(8, 0)}));
  BattleMessage56 m56;
  m56.Data.Field3 = NetF32(1);
  m56.Data.Field6 = NetF32(2);
  // 0x09 is bit 0 for Field3 plus bit 3 for Field6; the absent optional fields between them keep
  // their bits but write no bytes.
  ExpectRoundTrip(m56, Concat({{0x09, 0, 1}, F32Bytes(1), F32Bytes(2)}));
  BattleMessage611 m611;
  ExpectRoundTrip(m611, Concat({{0x00}, U64Bytes(0)}));
  m611.Data.Field2 = NetVector3{0, 0, 1};
  ExpectRoundTrip(m611, Concat({{0x01}, U64Bytes(0), Vec(0, 0, 1)}));
}

TEST(BattleCatalogueTest, TheWeaponOverrideHasTwoMaskBytesForItsNineOptionalFields) {
  BattleMessage1000025 m;
  // Two mask bytes, then four bytes for the required Field1.
  ExpectRoundTrip(m, {0, 0, 0, 0, 0, 0});
  // Field2 to Field10 take bits 0 to 8, so Field10 alone sets the lowest bit of the second mask
  // byte and leaves the first at zero.
  m.Data.Field10 = NetF32(2);
  ExpectRoundTrip(m, Concat({{0x00, 0x01}, U32Bytes(0), F32Bytes(2)}));
  for (auto* f : {&m.Data.Field2, &m.Data.Field3, &m.Data.Field4, &m.Data.Field5, &m.Data.Field6, &m.Data.Field7}) {
    *f = NetF32(1);
  }
  m.Data.Field8 = NetBool(true);
  m.Data.Field9 = NetArray<NetF32>{NetF32(3)};
  const Bytes all = Written(m);
  EXPECT_EQ(Bytes(all.begin(), all.begin() + 2), (Bytes{255, 1}));
  // Mask, Field1, six floats, the flag, a list of one float behind its count byte, and Field10: 40
  // bytes in all.
  EXPECT_EQ(all.size(), 2 + 4 + 6 * 4 + 1 + (1 + 4) + 4u);
  ExpectRoundTrip(m, all);

  BattleMessage1000027 buff;
  buff.Data.Field7 = NetF32(1);
  // Field7 is the sixth optional field, hence bit 5; with Field2 to Field6 present as well, bits 0
  // to 5 give 0x3F.
  EXPECT_EQ(Written(buff)[0], 0x20);
  buff.Data.Field2 = NetF32(1);
  buff.Data.Field3 = NetU32(1);
  buff.Data.Field4 = NetF32(1);
  buff.Data.Field5 = NetU32(1);
  buff.Data.Field6 = NetF32(1);
  EXPECT_EQ(Written(buff)[0], 0x3F);
  ExpectRoundTrip(buff, Written(buff));
}

TEST(BattleCatalogueTest, TheBattleEntryReplyKeepsItsOptionalFieldsInPlace) {
  BattleMessage1006 m;
  const Bytes fresh = Written(m);
  EXPECT_EQ(fresh, Concat({{0x00, 0x01}, Bytes(12, 0), {0x00, 0x00, 0x00}}));
  ExpectRoundTrip(m, fresh);
  m.Data.Field5 = NetU32(4);
  // Four different bytes make the byte order visible: they are expected as 0D 0C 0B 0A. The check
  // counts back from the end, so it does not depend on the size of the record added to Field6.
  m.Data.Field8 = NetU32(0x0A0B0C0D);
  m.Data.Field6.Add(BattleData11{});
  const Bytes both = Written(m);
  EXPECT_EQ(both[0], 0x03);
  // Field8 between the second list (empty, one count byte) and Field9.
  EXPECT_EQ(Bytes(both.end() - 6, both.end()), (Bytes{0x00, 0x0D, 0x0C, 0x0B, 0x0A, 0x00}));
  ExpectRoundTrip(m, both);
}

TEST(BattleCatalogueTest, FreshMessagesWriteTheirEnumerationDefaults) {
  // The ones are defaults of fields nobody has set; a message that zeroed its enumerations would
  // fail here.
  EXPECT_EQ(Written(BattleMessage229()), (Bytes{0, 0, 0, 1, 1}));
  EXPECT_EQ(Written(BattleMessage461()), (Bytes{0, 1}));
  EXPECT_EQ(Written(BattleMessage113()), (Bytes{0x00, 0, 1}));
  EXPECT_EQ(Written(BattleMessage96()).back(), 0);
  EXPECT_EQ(Written(BattleMessage472()), Bytes(24, 0));
}

TEST(BattleCatalogueTest, ListsEmptyNestedAndThreeDeepReadBackWhole) {
  ExpectRoundTrip(BattleMessage102(), Concat({{0}, Bytes(12, 0), {0x00}}));
  ExpectRoundTrip(BattleMessage382(), {0x00});
  BattleMessage1101 m1101;
  m1101.Data.Field1.Add(BattleMessage1101Data{NetU32(7), {}});
  // Count 1, the number 7 in four bytes, then count 0 for the inner list: an empty list still
  // writes its count.
  ExpectRoundTrip(m1101, {0x01, 7, 0, 0, 0, 0x00});

  BattleMessage1115 m1115;
  m1115.Data.Field1.Add(NetIdPoseVector{});
  EXPECT_EQ(Written(m1115).size(), 1 + 48u);

  BattleMessage1107 m1107;
  BattleData36 object;
  object.Field1 = 3;
  object.Field2.Add(BattleData35{NetU8(1), NetArray<NetU8>{NetU8(9), NetU8(8)}});
  object.Field2.Add(BattleData35{NetU8(2), {}});
  m1107.Data.Field1.Add(object);
  m1107.Data.Field2.Add(NetU64(6));
  // Reads as one object, its Field1 of 3 in four bytes, and two inner records: 1 with the list 9,
  // 8, and 2 with an empty list. The last 0x01 counts the separate Field2 list, which holds the 6.
  ExpectRoundTrip(m1107, Concat({{0x01, 3, 0, 0, 0, 0x02, 1, 0x02, 9, 8, 2, 0x00, 0x01}, U64Bytes(6)}));

  // 345 carries the object record's layout inline, as 434 carries the record.
  BattleMessage345 inlined;
  inlined.Data.Field1 = NetU64(1);
  BattleMessage434 record;
  record.Data.Field1.ObjectId = NetU64(1);
  EXPECT_EQ(Written(inlined), Written(record));
}

TEST(BattleCatalogueTest, MessagesWithoutFieldsCompleteRightAfterTheirId) {
  for (uint32_t id : {452u, 1000017u, 2005u}) {
    const BattleMessageInfo* info = FindBattleMessage(id);
    ASSERT_NE(info, nullptr) << id;
    auto m = info->create();
    // With no body to read there is no reader, so code that handles messages must accept an empty
    // result here.
    EXPECT_FALSE(m->CreateReader()) << id;
    EXPECT_TRUE(Written(*m).empty()) << id;
  }
  Bytes id;
  NetWriter w;
  w.WriteVarUInt(1000017);
  // 1000017 is 0x0F4251. The bytes go out most significant first, and the first one is 0x0F with
  // 0xC0 added.
  EXPECT_EQ(w.CopyBytes(), (Bytes{0xCF, 0x42, 0x51}));
}

TEST(BattleCatalogueTest, EveryMessageIdIsKnownOnceForTheBattleConnection) {
  std::map<uint32_t, int> seen;
  int shared = 0;
  for (const BattleMessageInfo& info : BattleMessageTypes()) {
    // Counts each appearance of an id after its first, so another duplicate anywhere in the table
    // raises the total past 2.
    if (++seen[info.id] > 1) ++shared;
  }
  EXPECT_EQ(shared, 2);  // 1B and 2B share their ids with 1 and 2
  // For a shared id the lookup must give the plain message, not its B variant.
  EXPECT_STREQ(FindBattleMessage(1)->name, "BattleMessage1");
  EXPECT_STREQ(FindBattleMessage(2)->name, "BattleMessage2");
}

}  // namespace
}  // namespace kestrel::net::test
