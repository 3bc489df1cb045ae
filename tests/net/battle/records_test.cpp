/*
 * Pins the byte layout of the battle records and checks that their two ways of reading agree: the
 * direct one, which needs all bytes at hand, and the resumable one, which can stop and go on. The
 * first tests compare exact bytes for masks, nested records and lists, and check the text forms.
 * The last one runs each type in the catalogue on random bytes. There the direct read decides what
 * is valid, the resumable read must agree with it in several slicings, and the record must survive
 * being written and read again.
 */
#include <gtest/gtest.h>

#include <random>

#include "BattleTestUtil.h"
#include "net/battle/messages/catalog.gen.h"
#include "net/battle/messages/data.gen.h"

namespace kestrel::net::test {
namespace {

using Outcome = CoroutineDecoder::Outcome;

NetVector3 Vec(float x, float y, float z) { return NetVector3{x, y, z}; }
Bytes VecBytes(float x, float y, float z) { return Concat({F32Bytes(x), F32Bytes(y), F32Bytes(z)}); }

TEST(BattleRecordsTest, FixedRecordsHaveTheirWireSizes) {
  // Seven floats: four for the rotation, which comes first on the wire, and three for the
  // position.
  EXPECT_EQ(NetPose::WireSize, 28u);
  EXPECT_EQ(BattleData10::WireSize, 4u);
  EXPECT_EQ(SceneObjectSpawnData::WireSize, 40u);
  EXPECT_EQ(BattleMessage2031Data::WireSize, 44u);
  EXPECT_EQ(BattleData31::WireSize, 44u);
  EXPECT_EQ(BattleData28::WireSize, 24u);
  NetPose pose;
  pose.Rotation = NetQuaternion{0, 0, 0, 1};
  pose.Position = Vec(1, 2, 3);
  ExpectRoundTrip(pose, Concat({F32Bytes(0), F32Bytes(0), F32Bytes(0), F32Bytes(1), VecBytes(1, 2, 3)}));
  SceneObjectSpawnData spawn;
  spawn.ObjectId = 0x0102030405060708ull;
  spawn.Field3 = 9;
  EXPECT_EQ(Written(spawn).size(), 40u);
  // The expected bytes are the record's own output, so this checks reading against writing and not
  // the layout itself.
  ExpectRoundTrip(spawn, Written(spawn));
}

TEST(BattleRecordsTest, PoseDeltaHasATwoByteMaskForItsTenParts) {
  NetPoseDelta empty;
  empty.Field1 = 0.5f;
  ExpectRoundTrip(empty, Concat({{0x00, 0x00}, F32Bytes(0.5f)}));
  NetPoseDelta last = empty;
  // Field1 is required and has no mask bit, so Field2 is bit 0 and Field11 is bit 9, which is 0x02
  // in the second byte.
  last.Field11 = NetQuaternion{1, 2, 3, 4};
  ExpectRoundTrip(last, Concat({{0x00, 0x02}, F32Bytes(0.5f), F32Bytes(1), F32Bytes(2), F32Bytes(3), F32Bytes(4)}));
  NetPoseDelta some = empty;
  some.Field2 = Vec(1, 1, 1);
  some.Field10 = Vec(2, 2, 2);
  // Field2 is bit 0 and Field10 is bit 8, so each mask byte is 0x01.
  ExpectRoundTrip(some, Concat({{0x01, 0x01}, F32Bytes(0.5f), VecBytes(1, 1, 1), VecBytes(2, 2, 2)}));
  // Bits that name no part are ignored.
  NetPoseDelta back;
  // 0xFC sets bits 10 to 15 and the record still completes after its one float, so those bits call
  // for no bytes.
  EXPECT_EQ(Feed(back, Concat({{0x00, 0xFC}, F32Bytes(0.5f)})).outcome, Outcome::Complete);
  EXPECT_TRUE(back == empty);
}

TEST(BattleRecordsTest, AnOptionalFieldStandsAtItsPlaceBetweenRequiredOnes) {
  BattleData7 without;
  without.Field3 = Vec(4, 5, 6);
  // The first byte is the mask and the second is Field1, which starts as 1. Setting Field2 below
  // changes the mask alone and puts its 12 bytes ahead of Field3.
  ExpectRoundTrip(without, Concat({{0x00, 0x01}, VecBytes(4, 5, 6)}));
  BattleData7 with = without;
  with.Field2 = Vec(1, 2, 3);
  ExpectRoundTrip(with, Concat({{0x01, 0x01}, VecBytes(1, 2, 3), VecBytes(4, 5, 6)}));

  BattleData11 entry;
  entry.Field3 = 7;
  const Bytes absent = Written(entry);
  EXPECT_EQ(absent[0], 0x00);
  EXPECT_EQ(absent[1], 7);  // Field3 right after the mask
  ExpectRoundTrip(entry, absent);
  entry.Field14 = NetU32(0x11223344);
  entry.Field15 = NetBool(true);
  const Bytes both = Written(entry);
  // Field14 and Field15 are bits 3 and 4 of the mask, 0x08 and 0x10.
  EXPECT_EQ(both[0], 0x18);
  // Field13's four zero bytes, then Field14, Field15 and last Field16.
  EXPECT_EQ(Bytes(both.end() - 10, both.end()), (Bytes{0, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0x01, 0x00}));
  ExpectRoundTrip(entry, both);
}

TEST(BattleRecordsTest, ShotRaysCarryTheirHitAndDistanceOnlyWhenTheyStruck) {
  NetShotRay miss;
  miss.Ray.Field2 = Vec(0, 0, 1);
  const Bytes missBytes = Written(miss);
  // One mask byte and 24 bytes of ray; an absent hit and distance take no room.
  EXPECT_EQ(missBytes.size(), 25u);
  EXPECT_EQ(missBytes[0], 0x00);
  ExpectRoundTrip(miss, missBytes);
  NetShotRay hit = miss;
  hit.Hit.emplace();
  hit.Hit->LocalNormal = Vec(0, 1, 0);
  hit.Distance = NetF32(12.5f);
  const Bytes hitBytes = Written(hit);
  // Hit is bit 0 and Distance is bit 1. The hit's own bytes start at offset 25, right behind the
  // mask and the ray.
  EXPECT_EQ(hitBytes[0], 0x03);
  // The hit record's own mask: only its normal (bit 1), after its three bytes.
  EXPECT_EQ(Bytes(hitBytes.begin() + 25, hitBytes.begin() + 29), (Bytes{0x02, 0x00, 0x01, 0x00}));
  ExpectRoundTrip(hit, hitBytes);
  NetShotHit whole;
  EXPECT_EQ(Written(whole).size(), 24u + 4u + 4u);  // no mask of its own; the hit's mask and three bytes
}

TEST(BattleRecordsTest, RecordsOfOptionalFieldsOnlyStartEmpty) {
  ExpectRoundTrip(BattleData5(), {0x00});
  ExpectRoundTrip(NetArgLists(), {0x00});
  NetArgLists ints;
  ints.IntArgs.emplace().Add(NetU64(0x0807060504030201ull));
  // The first 0x01 is the mask bit of IntArgs and the second is the list's count; the value
  // follows, low byte first.
  ExpectRoundTrip(ints, {0x01, 0x01, 1, 2, 3, 4, 5, 6, 7, 8});
  BattleData22 value;
  value.Field1 = 3;
  // Field1 is required, so its four bytes follow a mask that is empty.
  ExpectRoundTrip(value, {0x00, 3, 0, 0, 0});
}

TEST(BattleRecordsTest, CharacterStateMasksAreIndependentOfTheNestedOnes) {
  CharacterStateData state;
  const Bytes neither = Written(state);
  EXPECT_EQ(neither.front(), 0x00);
  EXPECT_EQ(neither.back(), 0x00);  // the empty Field34 count
  ExpectRoundTrip(state, neither);

  CharacterStateData one = state;
  one.Field33.emplace();
  one.Field33->Field1 = 0x0A0B0C0D;
  one.Field33->Field2 = true;
  const Bytes oneBytes = Written(one);
  EXPECT_EQ(oneBytes.front(), 0x02);
  // The mask byte was there before, so Field33 adds just its own five: four for the number and one
  // for the bool.
  ASSERT_EQ(oneBytes.size(), neither.size() + 5);
  // The trailing zero is still the empty Field34 count, which comes after Field33.
  EXPECT_EQ(Bytes(oneBytes.end() - 6, oneBytes.end()), (Bytes{0x0D, 0x0C, 0x0B, 0x0A, 0x01, 0x00}));
  ExpectRoundTrip(one, oneBytes);

  CharacterStateData both = one;
  both.Field32.emplace();
  both.Field14.Field3.Field3 = NetU32(5);  // the nested BattleData8 sets its own mask bit
  BattleData18 item;
  item.Field1 = 1;
  item.Field3 = NetU64(2);
  both.Field34.Add(item);
  const Bytes bothBytes = Written(both);
  // Field32 and Field33 are bits 0 and 1. The bit set inside the nested record went into that
  // record's own mask and does not show here.
  EXPECT_EQ(bothBytes.front(), 0x03);
  // These 14 bytes are Field34: a count of one, the item's mask with bit 1 for its Field3, four
  // bytes of Field1 and eight of Field3.
  EXPECT_EQ(Bytes(bothBytes.end() - 14, bothBytes.end()), (Bytes{0x01, 0x02, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
  ExpectRoundTrip(both, bothBytes);
  EXPECT_EQ(state.Field28.value, 1);
  EXPECT_EQ(state.Field30.value, 1);
  EXPECT_EQ(state.Field5.value, 0);
}

TEST(BattleRecordsTest, ListsOfListsAndRecordsOfOneLayoutKeepTheirDeclaredTypes) {
  BattleData30 object;
  object.Field1 = 1;
  ExpectRoundTrip(object, {1, 0, 0, 0, 0, 0x00});
  BattleData34 world;
  world.Field1 = 2;
  world.Field2.Add(BattleData33{NetU8(9), {}});
  // Four bytes of Field1, a count of one, then the element: its 9 and the zero count of its own
  // empty list.
  const Bytes bytes{2, 0, 0, 0, 0x01, 9, 0x00};
  ExpectRoundTrip(world, bytes);
  BattleData36 same;
  // BattleData36 is laid out like BattleData34, so it reads the same bytes, but its elements must
  // remain BattleData35.
  ASSERT_EQ(Feed(same, bytes).outcome, Outcome::Complete);
  static_assert(std::is_same_v<decltype(same.Field2.GetItem(0)), BattleData35&>);
  EXPECT_EQ(same.Field2.GetItem(0).Field1.value, 9);
  BattleData11 entry;
  entry.Field10.Field3.Add(BattleData22{NetU32(4), NetU32(5)});
  entry.Field9.Add(NetU32(6));
  ExpectRoundTrip(entry, Written(entry));
}

TEST(BattleRecordsTest, AHalfReadRecordWaitsAndAMalformedOneFails) {
  CharacterStateData state;
  state.Field34.Add(BattleData18{});
  Bytes bytes = Written(state);
  CharacterStateData back;
  const FeedResult partial = Feed(back, Bytes(bytes.begin(), bytes.end() - 1));
  // One missing byte is a reason to wait and not an error.
  EXPECT_EQ(partial.outcome, Outcome::NeedMoreBytes);
  // Byte 0 is the mask, so byte 1 is Field1, and a bool of 2 is malformed.
  bytes[1] = 0x02;  // Field1 is a NetBool
  EXPECT_EQ(Feed(back, bytes).outcome, Outcome::FormatError);
  const Bytes head(bytes.begin(), bytes.begin() + 10);
  DirectReader direct(head);
  EXPECT_FALSE(back.ReadDirect(direct));
}

// A list's elements that arrive whole are read at once, the rest resumably:
// every cut through an element gives the same list, and a malformed element
// that arrived whole still fails with its reader named on the stack.
TEST(BattleRecordsTest, AListReadsTheSameWhereverItsBytesAreCutAndAMalformedElementFailsInPlace) {
  NetArray<CharacterStateData> list;
  for (int i = 0; i < 5; ++i) {
    CharacterStateData c;
    c.Field2 = NetU64(uint64_t(i) + 1);
    // Element i gets a text of 40 times i characters and i nested items, and the odd ones get
    // Field33, so the sizes differ and cuts land in many different fields.
    c.Field4 = NetString(std::string(size_t(i) * 40, 'p'));
    if (i % 2) c.Field33.emplace();
    for (int k = 0; k < i; ++k) c.Field34.Add(BattleData18{NetU32(uint32_t(k)), NetU32(1), {}});
    list.Add(c);
  }
  const Bytes bytes = Written(list);
  // Element 0 has no text and no items. With the list's one-byte count in front, a slice of
  // element + 1 ends exactly where that element does, and element - 1 ends two bytes short of it.
  const size_t element = Written(list.GetItem(0)).size();
  for (size_t slice : {size_t{1}, size_t{3}, element - 1, element + 1, size_t{97}, size_t{0}}) {
    NetArray<CharacterStateData> back;
    const FeedResult r = Feed(back, bytes, slice);
    ASSERT_EQ(r.outcome, Outcome::Complete) << "slice " << slice;
    EXPECT_EQ(r.leftover, 0u) << "slice " << slice;
    EXPECT_TRUE(back == list) << "slice " << slice;
  }

  Bytes bad = bytes;
  // The index skips the list's count, the whole first element and the second element's mask byte.
  bad[1 + element + 1] = 0x02;  // the second element's Field1 is a NetBool
  NetByteQueue queue;
  CoroutineDecoder decoder;
  NetArray<CharacterStateData> back;
  decoder.Start(back.CreateReader(), queue);
  queue.Append(bad.data(), bad.size());
  EXPECT_EQ(decoder.Step(), Outcome::FormatError);
  EXPECT_EQ(decoder.Depth(), 2u);  // the list and its second element
  EXPECT_EQ(decoder.LastError(), kNetBoolError);
  // The second element joins the list before it has been read in full, so it is counted, and the
  // first one stays intact.
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_TRUE(back.GetItem(0) == list.GetItem(0));
}

TEST(BattleRecordsTest, TextFormsNameTheFieldsAndHideSecrets) {
  BattleData7 r;
  r.Field3 = Vec(1, 0.5f, -2);
  // An absent optional field prints as null rather than being left out.
  EXPECT_EQ(r.ToString(), "BattleData7{Field1=1, Field2=null, Field3=NetVector3{X=1, Y=0.5, Z=-2}}");
  BattleMessage1005Data login;
  login.Field2 = NetString("token");
  // The record as a whole is replaced by stars, so not even its field names appear beside the
  // token.
  EXPECT_EQ(login.ToString(), "BattleMessage1005Data{***}");
}

// Random bytes, mostly small so that counts stay short and bools valid.
Bytes RandomBytes(std::mt19937& rng, size_t n) {
  Bytes out(n);
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_int_distribution<int> byte(0, 255);
  // Seven draws in ten give 0 or 1, equally often because the second pick is a new draw; the other
  // three give any byte value.
  for (auto& b : out) b = uint8_t(pick(rng) < 7 ? pick(rng) % 2 : byte(rng));
  return out;
}

// For every record type: whatever the reader accepts, in any slicing, equals the
// direct read of the same bytes, and writing it gives bytes that read back equal.
TEST(BattleRecordsTest, EveryRecordTypeReadsTheSameResumablyAndDirectlyAndRoundTrips) {
  // The seed is fixed, so a failing case comes back on the next run.
  std::mt19937 rng(1234);
  size_t accepted = 0;
  for (const BattleRecordInfo& info : BattleRecordTypes()) {
    for (int trial = 0; trial < 40; ++trial) {
      // A record that would need more than 600 bytes is refused by the direct read and goes down
      // the refused path.
      const Bytes bytes = RandomBytes(rng, 600);
      auto direct = info.create();
      DirectReader reader(bytes);
      const bool ok = direct->ReadDirect(reader);
      // Feeding no more than the direct read used makes a leftover of zero prove that both took
      // the same length.
      const Bytes used(bytes.begin(), bytes.begin() + reader.Position());
      for (size_t slice : {size_t{1}, size_t{7}, size_t{0}}) {
        auto resumable = info.create();
        const FeedResult r = Feed(*resumable, ok ? used : bytes, slice);
        if (ok) {
          ASSERT_EQ(r.outcome, Outcome::Complete) << info.name << " slice " << slice;
          EXPECT_EQ(r.leftover, 0u) << info.name;
          EXPECT_TRUE(resumable->Equals(*direct)) << info.name << "\n" << resumable->ToString() << "\n"
                                                  << direct->ToString();
        } else {
          // The direct read does not tell short input from malformed input, so either outcome will
          // do here as long as the value does not complete.
          EXPECT_NE(r.outcome, Outcome::Complete) << info.name << " slice " << slice;
        }
      }
      if (!ok) continue;
      ++accepted;
      NetWriter w;
      direct->Write(w);
      auto again = info.create();
      // These bytes may differ from the ones first read, since mask bits that name no part are
      // ignored on reading. Records are therefore compared, not bytes.
      const Bytes rewritten = w.CopyBytes();
      DirectReader second(rewritten);
      ASSERT_TRUE(again->ReadDirect(second)) << info.name;
      EXPECT_TRUE(again->Equals(*direct)) << info.name;
    }
  }
  // Without this the test could pass with almost every input refused. Of the 40 trials a type
  // gets, more than a quarter have to be accepted on average.
  EXPECT_GT(accepted, BattleRecordTypes().size() * 10);
}

}  // namespace
}  // namespace kestrel::net::test
