/*
 * Pins down the tagged wire format byte by byte and checks how its reader, writer, stream, cursor
 * and has-bits behave at their limits. A message is a little-endian 16-bit slot count, the slot
 * words, then a data part of length-prefixed entries. An odd word w skips (w + 1) / 2 tags, an
 * even non-zero word holds a small integer v as (v + 1) * 2, and zero means the value lies in the
 * data part. The tests encode Sink messages or write bytes by hand, decode them, and compare
 * values, presence and bytes consumed. Bad input must end in TaggedFormatError with no field left
 * present.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "SinkMessage.h"
#include "net/lobby/TaggedMessage.h"

namespace kestrel::net {
namespace {

using testing::Bare;
using testing::Sink;
using testing::SinkTail;
using Bytes = std::vector<uint8_t>;

Bytes Encode(TaggedMessage& m) { return m.EncodeToBytes(); }

// A Sink with every field present and nested content two levels deep.
std::shared_ptr<Sink> FullSink(int64_t seed) {
  auto s = std::make_shared<Sink>();
  s->i0 = seed;
  s->b1 = true;
  s->s2 = "text " + std::to_string(seed);
  // The zeros at both ends show that the length prefix, not a terminator, bounds the bytes.
  s->y3 = Bytes{0, 1, 2, 0};
  s->il4 = {-1, 5, int64_t{1} << 40};
  s->bl5 = {true, false, true};
  s->sl6 = {"a", "", "xyz"};
  s->yl7 = {Bytes{9}, Bytes{}};
  s->d8 = 2.5;
  s->dl9 = {0.25, -3.5};
  s->i13 = 40000;
  for (int t : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13}) s->Mark(t);
  // Only seeds below 2 get children. Seed 0 creates children with seeds 10, 20, 21, 7 and 9, all
  // of 2 or more, so the recursion ends there. A call with seed 5 gives a message without tags 10
  // to 12.
  if (seed < 2) {
    s->m10 = FullSink(seed + 10);
    s->ml11 = {FullSink(seed + 20), FullSink(seed + 21)};
    // The keys match the children's seeds because decoding rebuilds each key from the element's
    // i0.
    s->mm12 = {{7, FullSink(7)}, {9, FullSink(9)}};
    for (int t : {10, 11, 12}) s->Mark(t);
  }
  return s;
}

void ExpectSame(const Sink& a, const Sink& b) {
  for (int t = 0; t < Sink::FieldCount; ++t) EXPECT_EQ(a.Has(t), b.Has(t)) << "tag " << t;
  EXPECT_EQ(a.i0, b.i0);
  EXPECT_EQ(a.b1, b.b1);
  EXPECT_EQ(a.s2, b.s2);
  EXPECT_EQ(a.y3, b.y3);
  EXPECT_EQ(a.il4, b.il4);
  EXPECT_EQ(a.bl5, b.bl5);
  EXPECT_EQ(a.sl6, b.sl6);
  EXPECT_EQ(a.yl7, b.yl7);
  EXPECT_DOUBLE_EQ(a.d8, b.d8);
  EXPECT_EQ(a.dl9, b.dl9);
  EXPECT_EQ(a.i13, b.i13);
  // Both pointers must be null or both set before either is dereferenced; the size checks below
  // guard the indexing in the same way. A failed ASSERT leaves only this call of the helper, not
  // the test that called it.
  ASSERT_EQ(!a.m10, !b.m10);
  if (a.m10) ExpectSame(*a.m10, *b.m10);
  ASSERT_EQ(a.ml11.size(), b.ml11.size());
  for (size_t i = 0; i < a.ml11.size(); ++i) ExpectSame(*a.ml11[i], *b.ml11[i]);
  ASSERT_EQ(a.mm12.size(), b.mm12.size());
  for (const auto& [k, v] : a.mm12) ExpectSame(*v, *b.mm12.at(k));
}

TEST(TaggedCodec, EncodesTheDocumentedExampleByteForByte) {
  Sink s;
  s.i0 = 5;
  s.s2 = "hi";
  s.Mark(0);
  s.Mark(2);
  // Three slots: 0x0C is 5 as (5 + 1) * 2, 1 skips tag 1, and 0 sends the reader to the data part.
  // There the length 2 precedes the two letters, giving 2 + 6 + 4 + 2 = 14 bytes.
  Bytes expected = {0x03, 0x00, 0x0C, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x68, 0x69};
  Bytes bytes = Encode(s);
  EXPECT_EQ(bytes, expected);

  Sink back;
  EXPECT_EQ(back.DecodeFrom(bytes), 14);
  EXPECT_TRUE(back.Has(0) && back.Has(2));
  EXPECT_FALSE(back.Has(1));
  EXPECT_EQ(back.i0, 5);
  EXPECT_EQ(back.s2, "hi");
}

TEST(TaggedCodec, IntegersTakeTheNarrowestForm) {
  struct Case {
    int64_t value;
    Bytes expected;  // slot word then data entry, for the value at tag 0
  };
  // The inline form holds 0 to 32766, since (32766 + 1) * 2 = 65534 still fits a 16-bit word and
  // 32767 would need 65536. Negative values and larger ones go to the data part, in 4 bytes if
  // they fit a signed 32-bit integer and otherwise in 8. That is why 2^31 takes 8 bytes while
  // INT32_MIN takes 4.
  const Case cases[] = {
      {0, {0x01, 0x00, 0x02, 0x00}},
      {32766, {0x01, 0x00, 0xFE, 0xFF}},
      {32767, {0x01, 0x00, 0x00, 0x00, 0x04, 0, 0, 0, 0xFF, 0x7F, 0x00, 0x00}},
      {40000, {0x01, 0x00, 0x00, 0x00, 0x04, 0, 0, 0, 0x40, 0x9C, 0x00, 0x00}},
      {-1, {0x01, 0x00, 0x00, 0x00, 0x04, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {INT32_MIN, {0x01, 0x00, 0x00, 0x00, 0x04, 0, 0, 0, 0x00, 0x00, 0x00, 0x80}},
      {int64_t{1} << 31, {0x01, 0x00, 0x00, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0}},
      {INT64_MIN, {0x01, 0x00, 0x00, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
      {INT64_MAX, {0x01, 0x00, 0x00, 0x00, 0x08, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    Sink s;
    s.i0 = c.value;
    s.Mark(0);
    Bytes bytes = Encode(s);
    EXPECT_EQ(bytes, c.expected) << c.value;
    Sink back;
    back.DecodeFrom(bytes);
    EXPECT_EQ(back.i0, c.value);
  }
}

TEST(TaggedCodec, IntegerListWidthFollowsTheWidestElement) {
  Sink s;
  // One wide element sets the width for the whole list. The entry is a width byte plus two 8-byte
  // values, so its length is 1 + 2 * 8 = 17, or 0x11.
  s.il4 = {1, int64_t{1} << 33};
  s.Mark(4);
  Bytes bytes = Encode(s);
  // one skip for tags 0-3, the list's slot, then the documented data entry
  Bytes expected = {0x02, 0x00, 0x07, 0x00, 0x00, 0x00, 0x11, 0, 0, 0, 0x08, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
  EXPECT_EQ(bytes, expected);

  s.il4 = {-2, 3};
  bytes = Encode(s);
  // The count, the skip and the slot take the first 6 bytes. The length is now 1 + 2 * 4 = 9, with
  // the width byte 4 behind it.
  EXPECT_EQ(Bytes(bytes.begin() + 6, bytes.end()), (Bytes{0x09, 0, 0, 0, 0x04, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0}));
  // 2^32 forces width 8, so -2 has to be sign-extended to eight bytes. Byte 10 is the width, after
  // 6 header bytes and the 4-byte length.
  s.il4 = {-2, int64_t{1} << 32};
  bytes = Encode(s);
  Sink back;
  back.DecodeFrom(bytes);
  EXPECT_EQ(bytes[10], 8);
  EXPECT_EQ(Bytes(bytes.begin() + 11, bytes.begin() + 19), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(back.il4, s.il4);
}

TEST(TaggedCodec, EmptyMessagesAndEmptyListsWriteNothing) {
  Sink s;
  EXPECT_EQ(Encode(s), (Bytes{0, 0}));
  s.il4.clear();
  s.sl6.clear();
  s.ml11.clear();
  // Marked but empty lists get neither a slot nor a skip word, so the receiver sees them as
  // absent. Presence can't be used to tell an empty list from one that was not sent.
  for (int t : {4, 5, 6, 7, 9, 11, 12}) s.Mark(t);
  EXPECT_EQ(Encode(s), (Bytes{0, 0}));
  Bare bare;
  EXPECT_EQ(Encode(bare), (Bytes{0, 0}));

}

TEST(TaggedCodec, ZeroLengthListEntryGivesAnEmptyList) {
  Bytes wire = {0x02, 0x00, 0x07, 0x00, 0x00, 0x00, 0, 0, 0, 0};  // tag 4, length 0
  Sink back;
  // Old elements show that decoding replaces the list and does not append to it. A length of 0 is
  // accepted although the entry then has no width byte.
  back.il4 = {1, 2};
  EXPECT_EQ(back.DecodeFrom(wire), 10);
  EXPECT_TRUE(back.Has(4));
  EXPECT_TRUE(back.il4.empty());
}

TEST(TaggedCodec, EmptyTextIsWrittenAndReadBackPresent) {
  Sink s;
  // Unlike an empty list, a marked empty string keeps its slot and a zero length, so it arrives as
  // present and overwrites the old text.
  s.Mark(2);
  Bytes bytes = Encode(s);
  EXPECT_EQ(bytes, (Bytes{0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0, 0, 0, 0}));
  Sink back;
  back.s2 = "old";
  back.DecodeFrom(bytes);
  EXPECT_TRUE(back.Has(2));
  EXPECT_EQ(back.s2, "");
}

TEST(TaggedCodec, LargestSkipIsOneWordAndLargerGapsFail) {
  TaggedStream stream;
  TaggedWriter w(32770);
  w.Open(stream);
  // Reaching tag 32768 skips 32768 tags, and the skip word is 2 * 32768 - 1 = 65535, the largest
  // 16-bit value. One tag further would need 65537.
  w.WriteInteger(7, 32768);
  EXPECT_EQ(w.Close(), 6);
  EXPECT_EQ(Bytes(stream.Buffer(), stream.Buffer() + 6), (Bytes{0x02, 0x00, 0xFF, 0xFF, 0x10, 0x00}));

  TaggedStream other;
  w.Open(other);
  EXPECT_THROW(w.WriteInteger(7, 32769), TaggedFormatError);
}

TEST(TaggedCodec, WriterRefusesTagsItHasNoRoomFor) {
  TaggedStream stream;
  TaggedWriter w(2);
  w.Open(stream);
  w.WriteInteger(1, 1);
  EXPECT_THROW(w.WriteInteger(1, 0), TaggedFormatError);  // out of order
  // Opening again clears the state left by the refused write, so tag 1 can be written once more.
  w.Open(stream);
  w.WriteInteger(1, 1);                                   // skip + slot: the header is full
  EXPECT_THROW(w.WriteInteger(1, 3), TaggedFormatError);  // would overwrite the data part
}

TEST(TaggedCodec, FullMessageRoundTripsWithNestingListsAndMaps) {
  auto s = FullSink(0);
  Bytes bytes = Encode(*s);
  Sink back;
  EXPECT_EQ(back.DecodeFrom(bytes), static_cast<int>(bytes.size()));
  ExpectSame(*s, back);
  // The constructor form over the whole array reads the same.
  TaggedReader reader(bytes);
  // With every tag from 0 to 13 present no skip words are needed, so there is exactly one slot for
  // each field.
  EXPECT_EQ(reader.SlotCount(), 14);
}

TEST(TaggedCodec, UnknownTagsOfEveryKindAreSkipped) {
  auto s = FullSink(0);
  Bytes bytes = Encode(*s);
  SinkTail tail;
  EXPECT_EQ(tail.DecodeFrom(bytes), static_cast<int>(bytes.size()));
  EXPECT_TRUE(tail.HasBits().Get(0));
  // 40000 is too large for the inline form, so it lies in the data part behind the entries of the
  // other fields. It reads correctly only if each Skip moved past exactly the entry of its own
  // tag.
  EXPECT_EQ(tail.i13, 40000);

  Bare bare;
  EXPECT_EQ(bare.DecodeFrom(bytes), static_cast<int>(bytes.size()));
}

TEST(TaggedCodec, DecimalsAreScaledAndRoundedHalfAwayFromZero) {
  struct Case {
    double value;
    int64_t wire;
    double back;
  };
  // With a scale of 100, 0.125 becomes 12.5 and rounds to 13, and -0.125 rounds to -13. They come
  // back as 0.13 and -0.13, so decimals finer than the scale are not preserved.
  for (Case c : {Case{2.5, 250, 2.5}, Case{-1.5, -150, -1.5}, Case{0.125, 13, 0.13}, Case{-0.125, -13, -0.13}}) {
    Sink s;
    s.d8 = c.value;
    s.Mark(8);
    Bytes bytes = Encode(s);
    TaggedReader r(bytes);
    ASSERT_EQ(r.ReadTag(), 8);
    EXPECT_EQ(r.ReadInteger(), c.wire) << c.value;
    Sink back;
    back.DecodeFrom(bytes);
    EXPECT_DOUBLE_EQ(back.d8, c.back);
  }
  Sink bad;
  // Scaled by 100 this is far outside the range of int64_t, and the encode fails instead of
  // sending a wrapped value.
  bad.d8 = 1e300;
  bad.Mark(8);
  EXPECT_THROW(bad.EncodeToBytes(), TaggedFormatError);
}

TEST(TaggedCodec, BackToBackMessagesDecodeOneAfterTheOther) {
  TaggedStream stream;
  Sink a, b;
  a.i0 = 1;
  a.Mark(0);
  b.s2 = "second";
  b.Mark(2);
  int sa = a.Encode(stream);
  int sb = b.Encode(stream);
  EXPECT_EQ(stream.Position(), sa + sb);
  Bytes bytes(stream.Buffer(), stream.Buffer() + stream.Position());
  Sink x, y;
  // The three-argument form takes the length before the offset, whereas the two-argument form
  // below takes just an offset and runs to the end of the array.
  int used = x.DecodeFrom(bytes, sa, 0);
  EXPECT_EQ(used, sa);
  EXPECT_EQ(y.DecodeFrom(bytes, used), sb);
  EXPECT_EQ(x.i0, 1);
  EXPECT_EQ(y.s2, "second");
  EXPECT_FALSE(y.Has(0));
}

TEST(TaggedCodec, ClearKeepsValuesButDropsPresence) {
  // Clear drops only the has-bits, so code reading a cleared message must ask for presence before
  // trusting a value.
  auto s = FullSink(5);
  s->Clear();
  EXPECT_FALSE(s->HasBits().Any());
  EXPECT_EQ(s->i0, 5);
  EXPECT_EQ(Encode(*s), (Bytes{0, 0}));
}

TEST(TaggedCodec, ReleaseWipesTheWholeArrayTheDecodeReadFrom) {
  auto s = FullSink(0);
  Bytes bytes = Encode(*s);
  Bytes framed = bytes;
  framed.insert(framed.begin(), 0xAB);  // a header byte before the message's region
  framed.push_back(0xCD);               // and a byte after it
  Sink back;
  EXPECT_EQ(back.Cursor(), nullptr);
  // The message starts at index 1 and the last byte belongs to nobody: a region may be longer than
  // the message in it.
  back.DecodeFrom(framed, 1);
  ASSERT_NE(back.Cursor(), nullptr);
  // Release writes zeros over the caller's whole array, including the bytes outside the decoded
  // region. The array must still exist at this point, and its contents are gone afterwards.
  back.Release();
  EXPECT_EQ(back.Cursor(), nullptr);
  EXPECT_TRUE(std::all_of(framed.begin(), framed.end(), [](uint8_t b) { return b == 0; }));
  back.Release();  // nothing left to wipe
}

TEST(TaggedCodec, EveryTruncationFailsCleanly) {
  auto s = FullSink(0);
  Bytes bytes = Encode(*s);
  // Cut 0 counts as well: even an empty message needs its two-byte slot count. The full message
  // ends in the four data bytes of tag 13, so losing a single byte already leaves an entry
  // incomplete.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    // An exact-size copy, so that any read past the region is a read past the array.
    Bytes prefix(bytes.begin(), bytes.begin() + cut);
    Sink back;
    EXPECT_THROW(back.DecodeFrom(prefix), TaggedFormatError) << "cut at " << cut;
    EXPECT_FALSE(back.HasBits().Any()) << "a failed decode left fields present, cut at " << cut;
    // The same cut as a region of the whole array.
    Sink region;
    EXPECT_THROW(region.DecodeFrom(bytes, static_cast<int>(cut), 0), TaggedFormatError) << "cut at " << cut;
  }
}

TEST(TaggedCodec, MalformedValuesRaiseTheFormatError) {
  // In these bytes the skip words 0x03, 0x07, 0x0B, 0x13 and 0x15 lead to tags 2, 4, 6, 10 and 11.
  // For example, 0x0B skips (11 + 1) / 2 = 6 tags and so lands on the string list.
  const std::pair<const char*, Bytes> cases[] = {
      {"integer of size 5", {0x01, 0x00, 0x00, 0x00, 5, 0, 0, 0, 1, 2, 3, 4, 5}},
      {"boolean in the data part", {0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 4, 0, 0, 0, 1, 0, 0, 0}},
      {"string given inline", {0x02, 0x00, 0x03, 0x00, 0x04, 0x00}},
      {"integer list of width 3", {0x02, 0x00, 0x07, 0x00, 0x00, 0x00, 4, 0, 0, 0, 3, 1, 2, 3}},
      {"integer list with a remainder", {0x02, 0x00, 0x07, 0x00, 0x00, 0x00, 4, 0, 0, 0, 4, 1, 2, 3}},
      {"list longer than the message", {0x02, 0x00, 0x0B, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0}},
      {"string list element cut short", {0x02, 0x00, 0x0B, 0x00, 0x00, 0x00, 3, 0, 0, 0, 1, 0, 0}},
      {"string list element too long", {0x02, 0x00, 0x0B, 0x00, 0x00, 0x00, 5, 0, 0, 0, 9, 0, 0, 0, 65}},
      {"huge text length", {0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"nested message past its parent", {0x02, 0x00, 0x13, 0x00, 0x00, 0x00, 0x10, 0, 0, 0, 0, 0}},
      {"message list element too long", {0x02, 0x00, 0x15, 0x00, 0x00, 0x00, 6, 0, 0, 0, 3, 0, 0, 0, 0, 0}},
      {"nested message shorter than its slots", {0x02, 0x00, 0x13, 0x00, 0x00, 0x00, 2, 0, 0, 0, 5, 0}},
      {"slot count beyond the region", {0xFF, 0xFF, 0x02, 0x00}},
      {"map with a key twice",
       {0x02, 0x00, 0x17, 0x00, 0x00, 0x00, 12, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0x04, 0x00, 4, 0, 0, 0, 1, 0, 0x04, 0x00}},
  };
  for (const auto& [what, wire] : cases) {
    Bytes copy = wire;
    Sink s;
    EXPECT_THROW(s.DecodeFrom(copy), TaggedFormatError) << what;
  }
}

TEST(TaggedCodec, AbsentValuesOfPresentFieldsFailTheEncode) {
  // Marking a field that has no value is an error of the sender: the encode throws and doesn't
  // quietly leave the field out.
  Sink bytesField;
  bytesField.Mark(3);
  EXPECT_THROW(bytesField.EncodeToBytes(), TaggedFormatError);
  Sink nested;
  nested.Mark(10);
  EXPECT_THROW(nested.EncodeToBytes(), TaggedFormatError);
  Sink listElement;
  listElement.ml11 = {nullptr};
  listElement.Mark(11);
  EXPECT_THROW(listElement.EncodeToBytes(), TaggedFormatError);
  // The failed writer is reset by the next encode.
  listElement.ml11 = {std::make_shared<Sink>()};
  EXPECT_EQ(listElement.EncodeToBytes().size(), 16u);  // 2 + two slots + (4 + 4 + 2)
}

// Damaged copies of a good message, each in an array of exactly its size (so a
// read past the region is a read past the array, which ASan reports): a decode
// either fails with the format error and leaves no field present, or reads no
// more than it was given and yields a message that encodes and decodes alike.
TEST(TaggedCodec, DamagedBytesEitherFailCleanlyOrDecodeToAConsistentMessage) {
  // The fixed seed makes each run damage the same bytes, so a failing round named by the trace can
  // be repeated.
  std::mt19937 rng(7);
  Bytes good = Encode(*FullSink(0));
  int failed = 0, decoded = 0;
  for (int i = 0; i < 2000; ++i) {
    Bytes bytes = good;
    for (int k = 0; k < 4; ++k) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
    // The new size is anything from 0 to the full size inclusive, so some copies are damaged
    // without being shortened.
    bytes.resize(rng() % (bytes.size() + 1));
    SCOPED_TRACE(i);
    Sink s;
    int used = -1;
    try {
      used = s.DecodeFrom(bytes);
    } catch (const TaggedFormatError&) {
      ++failed;
      EXPECT_FALSE(s.HasBits().Any()) << "a failed decode left fields present";
      continue;
    }
    ++decoded;
    EXPECT_GE(used, 0);
    EXPECT_LE(static_cast<size_t>(used), bytes.size());
    // The second encoding is compared with the first and not with the damaged input, which may use
    // forms the writer doesn't choose, such as a small integer in the data part, or tags that the
    // reader skipped.
    Bytes again = Encode(s);
    Sink back;
    ASSERT_NO_THROW(back.DecodeFrom(again));
    EXPECT_EQ(Encode(back), again);
  }
  // Both outcomes occur, so each branch above was exercised.
  EXPECT_GT(failed, 0);
  EXPECT_GT(decoded, 0);
}

TEST(TaggedStreamTest, GrowsByDoublingUpToTheLimit) {
  TaggedStream s;
  EXPECT_EQ(s.Capacity(), 128);
  s.EnsureRoom(129);
  EXPECT_EQ(s.Capacity(), 256);
  // Seeking grows the array too: one byte below 8 MiB brings it to the limit. Two more bytes from
  // there would end one past it, so EnsureRoom throws and the capacity stays as it was.
  s.Seek(8 * 1024 * 1024 - 1, StreamOrigin::Start);
  EXPECT_EQ(s.Capacity(), 8 * 1024 * 1024);
  EXPECT_THROW(s.EnsureRoom(2), TaggedFormatError);
  EXPECT_EQ(s.Capacity(), 8 * 1024 * 1024);
  EXPECT_THROW(s.Seek(-1, StreamOrigin::Start), TaggedFormatError);
  // The end is that of the capacity, not of the bytes written; nothing has been written to this
  // stream.
  EXPECT_EQ(s.Seek(-8, StreamOrigin::End), 8 * 1024 * 1024 - 8);
}

TEST(TaggedStreamTest, ResetZeroesAndByteAccessIsChecked) {
  TaggedStream s;
  s.Seek(300, StreamOrigin::Start);
  s.WriteByte(7);
  s.Reset();
  EXPECT_EQ(s.Capacity(), 128);
  EXPECT_EQ(s.Position(), 0);
  // Growing past index 300 again shows that the 7 written before Reset doesn't reappear.
  s.EnsureRoom(400);
  EXPECT_EQ(s.GetByte(300), 0);
  EXPECT_THROW(s.GetByte(-1), TaggedFormatError);
  EXPECT_THROW(s.SetByte(s.Capacity(), 1), TaggedFormatError);

  const uint8_t data[] = {1, 2, 3, 4, 5};
  s.Reset();
  s.Write(data, 0, 5);
  // The bytes from index 3 up to the position 5 shift down by 2, and the position follows them
  // from 5 to 3.
  s.MoveDown(3, 2);  // bytes [3,5) to index 1
  EXPECT_EQ(s.Position(), 3);
  EXPECT_EQ(s.GetByte(1), 4);
  EXPECT_EQ(s.GetByte(2), 5);
  uint8_t out[2];
  s.Seek(1, StreamOrigin::Start);
  s.Read(out, 0, 2);
  EXPECT_EQ(out[1], 5);
}

TEST(FieldBitSetTest, BitsSpanWordsAndRangeIsChecked) {
  // 33 bits need two 32-bit words. Bit 32 is the lowest bit of word 1, and 64 is the first index
  // beyond both words.
  FieldBitSet bits(33);
  EXPECT_EQ(bits.WordCount(), 2);
  bits.Set(32, true);
  bits.Set(31, true);
  bits.Set(31, false);
  EXPECT_TRUE(bits.Get(32));
  EXPECT_FALSE(bits.Get(31));
  EXPECT_EQ(bits.Word(1), 1u);
  EXPECT_THROW(bits.Set(64, true), std::out_of_range);
  EXPECT_THROW(bits.Get(-1), std::out_of_range);
  bits.ClearAll();
  EXPECT_FALSE(bits.Any());
}

TEST(TaggedCursorTest, SingleByteReadAtTheEndFails) {
  Bytes bytes = {1, 2, 3};
  TaggedCursor c(bytes, 1, 1);
  EXPECT_EQ(c.ReadByte(), 2);
  EXPECT_THROW(c.ReadByte(), TaggedFormatError);
  // Constructing such a window succeeds; it is the read that fails.
  TaggedCursor past(bytes, 2, 5);  // the window claims more than the array holds
  EXPECT_THROW(past.ReadByte(), TaggedFormatError);
  EXPECT_THROW(c.Seek(-1), TaggedFormatError);
}

}  // namespace
}  // namespace kestrel::net
