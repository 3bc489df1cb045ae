/*
 * Pins the byte form of the wire types by comparing written values with literal bytes and reading
 * them back. CoroutineDecoder takes bytes from a queue and can pause for more, while ReadDirect
 * works on a buffer handed over whole. The early tests cover the variable-length integers, whose
 * form also serves as the count in front of strings and lists. Later ones cover read limits,
 * decoder outcomes and the queue's cipher. One test changes the default read limits, which the
 * others rely on, and puts them back.
 */
#include <gtest/gtest.h>

#include <limits>

#include "BattleTestUtil.h"
#include "net/battle/runtime/NetTypes.h"
#include "net/crypto/ChaCha20.h"
#include "support/LogCapture.h"

namespace kestrel::net::test {
namespace {

using Outcome = CoroutineDecoder::Outcome;

// Nine bytes is the longest form: a 0xFF lead and eight value bytes. The encoder returns how many
// it wrote, which ends the copied range.
Bytes VarUInt(uint64_t v) {
  uint8_t b[9];
  return Bytes(b, b + EncodeVarUInt(v, b));
}
Bytes VarInt(int64_t v) {
  uint8_t b[9];
  return Bytes(b, b + EncodeVarInt(v, b));
}

// The leading 1 bits of the first byte tell how many bytes follow; the remaining bits hold the
// value, high byte first. 128 no longer fits in seven bits, so it becomes binary 10 plus 14 value
// bits: 0x80, 0x80. The cases sit on both sides of such length changes.
TEST(BattleVarintTest, UnsignedFormsAreTheShortestAndReadBack) {
  const struct {
    uint64_t value;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x80, 0x80}},
      {16383, {0xBF, 0xFF}},
      {16384, {0xC0, 0x40, 0x00}},
      {268435456, {0xF0, 0x10, 0x00, 0x00, 0x00}},
      {4294967295, {0xF0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {(uint64_t{1} << 49) - 1, {0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {uint64_t{1} << 49, {0xFE, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {uint64_t{1} << 56, {0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VarUInt(c.value), c.bytes) << c.value;
    uint64_t back = 0;
    // The result is the number of bytes used, not the value. BattlePeer advances by it and takes 0
    // to mean that the value is incomplete.
    EXPECT_EQ(ReadVarUInt(c.bytes, back), int(c.bytes.size()));
    EXPECT_EQ(back, c.value);
  }
}

// Values are two's complement cut to the payload width: -100 in 14 bits is 16384 - 100 = 0x3F9C,
// so 0xBF, 0x9C. The one-byte form is written only for -63 to 63, though the two-byte form does
// reach its lowest value, -8192.
TEST(BattleVarintTest, SignedFormsGoByRangeAndSignExtend) {
  const struct {
    int64_t value;
    Bytes bytes;
  } cases[] = {
      {-1, {0x7F}},
      {-63, {0x41}},
      {63, {0x3F}},
      {-64, {0xBF, 0xC0}},
      {64, {0x80, 0x40}},
      {-100, {0xBF, 0x9C}},
      {-8192, {0xA0, 0x00}},
      {8192, {0xC0, 0x20, 0x00}},
      {2147483647, {0xF0, 0x7F, 0xFF, 0xFF, 0xFF}},
      {-2147483648LL, {0xF7, 0x80, 0x00, 0x00, 0x00}},
      {std::numeric_limits<int64_t>::min(), {0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VarInt(c.value), c.bytes) << c.value;
    // The top payload bit is the sign: 0x41 holds 65 in seven bits, which reads as 65 - 128 = -63.
    EXPECT_EQ(DecodeVarIntPayload(c.bytes.data(), int(c.bytes.size())), c.value) << c.value;
  }
  // The one-byte 0x40 is never written but reads as -64.
  NetVarInt v;
  ExpectRoundTrip(NetVarInt(-64), {0xBF, 0xC0});
  ASSERT_EQ(Feed(v, {0x40}).outcome, Outcome::Complete);
  EXPECT_EQ(v.value, -64);
}

TEST(BattleVarintTest, ThirtyTwoBitValuesKeepTheLowBitsOfLongerForms) {
  NetVarUInt u;
  ASSERT_EQ(Feed(u, {0xFF, 0x11, 0x22, 0x33, 0x44, 0xDE, 0xAD, 0xBE, 0xEF}).outcome, Outcome::Complete);
  EXPECT_EQ(u.value, 0xDEADBEEFu);
  NetVarInt s;
  // The payload is 0x7FFFFFFFFF, a positive number in 42 bits. Its low 32 bits are all ones, so
  // the stored value is -1 and no error is raised.
  ASSERT_EQ(Feed(s, {0xF8, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}).outcome, Outcome::Complete);
  EXPECT_EQ(s.value, -1);
  // Neither writes more than five bytes.
  EXPECT_EQ(Written(NetVarUInt(0xFFFFFFFFu)).size(), 5u);
  ExpectRoundTrip(NetVarInt(std::numeric_limits<int32_t>::min()), {0xF7, 0x80, 0x00, 0x00, 0x00});
}

TEST(BattleWireTypesTest, FixedWidthValuesAreLittleEndian) {
  ExpectRoundTrip(NetU16(0x1234), {0x34, 0x12});
  ExpectRoundTrip(NetS16(-2), {0xFE, 0xFF});
  ExpectRoundTrip(NetU32(0x01020304), {0x04, 0x03, 0x02, 0x01});
  ExpectRoundTrip(NetS64(-1), Bytes(8, 0xFF));
  ExpectRoundTrip(NetU64(0x0102030405060708ull), {8, 7, 6, 5, 4, 3, 2, 1});
  // 1.0f is 0x3F800000, sent low byte first. The variable-length integers use the opposite order.
  ExpectRoundTrip(NetF32(1.0f), {0x00, 0x00, 0x80, 0x3F});
  ExpectRoundTrip(NetF64(-2.0), {0, 0, 0, 0, 0, 0, 0x00, 0xC0});
  ExpectRoundTrip(NetS8(-128), {0x80});
  ExpectRoundTrip(NetBool(true), {0x01});
  // Both numbers exceed the signed maximum of their width, so printing through a signed type would
  // show a negative.
  EXPECT_EQ(NetU32(4000000000u).ToString(), "4000000000");
  EXPECT_EQ(NetU64(18446744073709551615ull).ToString(), "18446744073709551615");
}

// SetValue does no range check: 0x12345 keeps 0x2345. Value is wider than 32 bits, so 0xFFFFFFFF
// comes back as 4294967295 and not as -1.
TEST(BattleWireTypesTest, IntegerViewWidensAndStoresTheLowBits) {
  NetS8 s8;
  s8.SetValue(-1);
  EXPECT_EQ(s8.Value(), -1);
  NetU16 u16;
  u16.SetValue(0x12345);
  EXPECT_EQ(u16.Value(), 0x2345);
  NetU32 u32(0xFFFFFFFFu);
  EXPECT_EQ(u32.Value(), 4294967295LL);
}

TEST(BattleWireTypesTest, ABoolOtherThanZeroOrOneIsAFormatErrorLeavingTheValue) {
  testing::LogCapture log;
  NetBool b(true);
  const FeedResult r = Feed(b, {0x02});
  EXPECT_EQ(r.outcome, Outcome::FormatError);
  EXPECT_TRUE(b.value);
  EXPECT_TRUE(log.Contains("NetBool"));
  // The direct path makes the same check but reports it as false instead of an outcome.
  NetBool d;
  const Bytes bad{0x02};
  DirectReader reader(bad);
  EXPECT_FALSE(d.ReadDirect(reader));
}

TEST(BattleWireTypesTest, EmptyTextAndEmptyListsAreTheCountZero) {
  ExpectRoundTrip(NetString(), {0x00});
  ExpectRoundTrip(NetString(""), {0x00});
  ExpectRoundTrip(NetArray<NetU32>(), {0x00});
  ExpectRoundTrip(NetArray<NetU32>(std::vector<NetU32>{}), {0x00});
  // A default list and one made from an empty vector write the same byte, so the reader cannot
  // tell them apart; it yields a list that is present and empty.
  NetArray<NetU32> back;
  ASSERT_EQ(Feed(back, {0x00}).outcome, Outcome::Complete);
  EXPECT_TRUE(back.HasArray());
  EXPECT_EQ(back.GetCount(), 0);
}

TEST(BattleWireTypesTest, TextIsUtf8WithItsByteCount) {
  ExpectRoundTrip(NetString("h\xC3\xA9"), {0x03, 'h', 0xC3, 0xA9});
  // Ill-formed text goes out and comes in repaired, never as raw bytes.
  EXPECT_EQ(Written(NetString("a\xFF")), (Bytes{0x04, 'a', 0xEF, 0xBF, 0xBD}));
  // 0xC3 opens a two-byte sequence that 'x' cannot finish, so it alone is replaced and 'x' is
  // kept. Two bytes on the wire become four in memory.
  NetString s;
  ASSERT_EQ(Feed(s, {0x02, 0xC3, 'x'}).outcome, Outcome::Complete);
  EXPECT_EQ(s.value, "\xEF\xBF\xBDx");
  const std::string longText(3000, 'z');
  // 3000 is 0x0BB8, so the count is 0x8B, 0xB8.
  Bytes bytes = Concat({{0x80 | (3000 >> 8), 3000 & 0xFF}, Bytes(longText.begin(), longText.end())});
  ExpectRoundTrip(NetString(longText), bytes);
}

TEST(BattleWireTypesTest, ListsCarryTheirCountAndEveryElement) {
  NetArray<NetU16> list{NetU16(1), NetU16(0x0203)};
  ExpectRoundTrip(list, {0x02, 0x01, 0x00, 0x03, 0x02});
  EXPECT_EQ(list.GetItem(1).value, 0x0203);
  EXPECT_THROW(list.GetItem(2), IndexOutOfRangeError);
  EXPECT_THROW(list.SetItem(-1, NetU16(0)), IndexOutOfRangeError);
  NetArray<NetString> texts{NetString("a"), NetString("")};
  ExpectRoundTrip(texts, {0x02, 0x01, 'a', 0x00});
  // The length is part of the type, so no count is written; elements not set go out as zero.
  NetFixedArray<NetU8, 3> fixed;
  fixed.SetItem(2, NetU8(9));
  ExpectRoundTrip(fixed, {0x00, 0x00, 0x09});
  EXPECT_THROW(fixed.GetItem(3), IndexOutOfRangeError);
}

TEST(BattleWireTypesTest, EnumerationsTravelAsTheirWireTypeCutToItsWidth) {
  // 300 - 256 = 44.
  EXPECT_EQ(Written(NetEnum<NetU8>(300)), (Bytes{44}));
  ExpectRoundTrip(NetEnum<NetU16>(101), {0x65, 0x00});
  ExpectRoundTrip(NetEnum<NetS8>(-3), {0xFD});
  NetEnum<NetU8> e;
  ASSERT_EQ(Feed(e, {0xFF}).outcome, Outcome::Complete);
  EXPECT_EQ(e.value, 255);
}

TEST(BattleWireTypesTest, CountsAndLengthsAboveTheLimitFailBeforeWaitingForTheirBytes) {
  testing::LogCapture log;
  const NetReadLimits defaults = NetReadLimits::Defaults();
  NetReadLimits small;
  small.maxArrayCount = 3;
  small.maxStringBytes = 4;
  // These defaults outlive the test, so they must be restored at the end. The checks in between
  // are EXPECT, which carries on after a failure and still reaches that line.
  NetReadLimits::SetDefaults(small);
  NetArray<NetU8> list;
  EXPECT_EQ(Feed(list, {0x04}).outcome, Outcome::FormatError);  // the elements never had to arrive
  // The limit itself is allowed: three elements pass with a maximum of 3.
  EXPECT_EQ(Feed(list, {0x03, 1, 2, 3}).outcome, Outcome::Complete);
  NetString text;
  EXPECT_EQ(Feed(text, {0x05}).outcome, Outcome::FormatError);
  // A huge count cut to its low 32 bits is still refused.
  EXPECT_EQ(Feed(text, {0xF0, 0xFF, 0xFF, 0xFF, 0xFF}).outcome, Outcome::FormatError);
  const Bytes tooMany{0x04, 1, 2, 3, 4};
  DirectReader reader(tooMany);
  NetArray<NetU8> direct;
  EXPECT_FALSE(direct.ReadDirect(reader));
  EXPECT_TRUE(log.Contains("above the limit"));
  NetReadLimits::SetDefaults(defaults);
}

TEST(BattleWireTypesTest, DecoderReportsEachOfItsOutcomes) {
  NetByteQueue queue;
  CoroutineDecoder decoder;
  EXPECT_EQ(decoder.Step(), Outcome::NothingToRun);
  NetU32 value;
  decoder.Start(value.CreateReader(), queue);
  queue.Append(Bytes{1, 2, 3});
  EXPECT_EQ(decoder.Step(), Outcome::NeedMoreBytes);
  queue.Append(Bytes{4, 5});
  EXPECT_EQ(decoder.Step(), Outcome::Complete);
  EXPECT_EQ(value.value, 0x04030201u);
  // NetU32 took four of the five bytes; the fifth stays for the next reader.
  EXPECT_EQ(queue.Count(), 1u);
  EXPECT_EQ(decoder.Step(), Outcome::NothingToRun);
  decoder.Start(NetReader{}, queue);  // nothing to read: complete at once
  EXPECT_EQ(decoder.Step(), Outcome::Complete);
  EXPECT_EQ(queue.Count(), 1u);
}

TEST(BattleWireTypesTest, ReadBytesRequestWaitsForItsCountAndChecksIndexes) {
  NetByteQueue queue;
  CoroutineDecoder decoder;
  ReadBuffer buffer;
  EXPECT_THROW(buffer.ByteAt(0), NullReferenceError);
  decoder.Start(ReadBytesRequest::Create(buffer, 2), queue);
  queue.Append(Bytes{7});
  EXPECT_EQ(decoder.Step(), Outcome::NeedMoreBytes);
  // A partial read is not exposed: the buffer stays null until both bytes are there.
  EXPECT_EQ(buffer.Bytes(), nullptr);
  queue.Append(Bytes{8, 9});
  EXPECT_EQ(decoder.Step(), Outcome::Complete);
  EXPECT_EQ(buffer.ByteAt(1), 8);
  EXPECT_THROW(buffer.ByteAt(2), IndexOutOfRangeError);
  EXPECT_EQ(queue.Read(1), (Bytes{9}));
  EXPECT_EQ(queue.Read(1), std::nullopt);
}

TEST(BattleWireTypesTest, QueueDeciphersWhatIsPushedAfterItsCipherIsSet) {
  const Bytes key(32, 0x11);
  const Bytes nonce(12, 0x22);
  NetByteQueue plain;
  plain.Append(Bytes{1, 2, 3});
  NetByteQueue queue;
  // Pushed before the cipher is set, so this byte must come out unchanged and use up no keystream.
  queue.Append(Bytes{0xAA});
  queue.SetCipher(key, 0, nonce);
  // One keystream across pushes: deciphering 3 + 2 bytes equals deciphering 5.
  crypto::ChaCha20Array sender(key, 0, nonce);
  Bytes data{10, 20, 30, 40, 50};
  // ChaCha20 XORs data with its keystream, so the same operation enciphers here and deciphers in
  // the queue. It works in place: data now holds the ciphertext.
  sender.Process(data);
  queue.Append(Bytes(data.begin(), data.begin() + 3));
  queue.Append(Bytes(data.begin() + 3, data.end()));
  EXPECT_EQ(queue.Read(6), (Bytes{0xAA, 10, 20, 30, 40, 50}));
  EXPECT_THROW(queue.SetCipher(Bytes(31, 0), 0, nonce), std::invalid_argument);
}

}  // namespace
}  // namespace kestrel::net::test
