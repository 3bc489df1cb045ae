/*
 * Feeds hand-built byte arrays to the table decoding code and checks both the decoded values and
 * how far the stream moved. StreamReadUtil reads the primitives, such as varints, fixed-width
 * numbers and strings, and TableReader reads cells, arrays and the header. Reading and skipping
 * must consume the same bytes, or the next column would start in the wrong place. A value or
 * header that is cut short has to raise TableFormatError.
 */
#include "core/TableReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kestrel {
namespace {

using Bytes = std::vector<uint8_t>;

// The stream points into the vector, which must outlive it, so the tests name their byte arrays
// before wrapping them.
ByteStream Over(const Bytes& b) { return ByteStream(b.data(), b.size()); }
ByteStream Over(Bytes&&) = delete;  // the stream does not own its bytes

// The one bits at the top of the lead byte tell how many bytes follow, and the bits after the
// first zero are the high part of the value. {0xBF, 0xFF} has one such bit, so 0x3F * 256 + 0xFF =
// 16383. 0xF7 has four and leaves three value bits: 7 * 2^32 + 0xFFFFFFFF = 34359738367. 0xFE and
// 0xFF hold no value bits and are followed by seven and eight bytes.
TEST(StreamReadUtilTest, UnsignedVarints) {
  struct Case {
    Bytes bytes;
    uint64_t value;
  };
  const Case cases[] = {
      {{0x7F}, 127},
      {{0x80, 0x00}, 0},
      {{0x80, 0x05}, 5},
      {{0xBF, 0xFF}, 16383},
      {{0xC0, 0x01, 0x02}, 258},
      {{0xE0, 0x01, 0x02, 0x03}, 66051},
      {{0xF7, 0xFF, 0xFF, 0xFF, 0xFF}, 34359738367ull},
      {{0xFE, 0, 0, 0, 0, 0, 0, 0x01}, 1},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 18446744073709551615ull},
      {{0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 9223372036854775808ull},
  };
  for (const Case& c : cases) {
    ByteStream s = Over(c.bytes);
    EXPECT_EQ(StreamReadUtil::ReadVarint(s), c.value) << c.value;
    EXPECT_EQ(s.Position(), c.bytes.size()) << c.value;
  }
}

// The layout is the same, but the highest value bit is the sign. 0x40 has seven value bits, so 64
// - 128 = -64; {0xA0, 0x00} has fourteen, so 8192 - 16384 = -8192. {0xC0, 0x01, 0x02} has that bit
// clear and stays 258.
TEST(StreamReadUtilTest, SignedVarints) {
  struct Case {
    Bytes bytes;
    int64_t value;
  };
  const Case cases[] = {
      {{0x40}, -64},
      {{0x7F}, -1},
      {{0x3F}, 63},
      {{0xBF, 0xFF}, -1},
      {{0xA0, 0x00}, -8192},
      {{0xC0, 0x01, 0x02}, 258},
      {{0xFE, 0x80, 0, 0, 0, 0, 0, 0}, -(int64_t{1} << 55)},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {{0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, std::numeric_limits<int64_t>::min()},
  };
  for (const Case& c : cases) {
    ByteStream s = Over(c.bytes);
    EXPECT_EQ(StreamReadUtil::ReadSignedVarint(s), c.value) << c.value;
  }
}

TEST(StreamReadUtilTest, EndOfDataIsAFormatError) {
  // Each of these read zeros silently in older readers; a cut-short table must fail.
  const Bytes cases[] = {
      {},                  // varint with no lead byte
      {0x81},              // two-byte form with its second byte missing
      {0xFF, 0, 0, 0},     // nine-byte form cut short
  };
  for (const Bytes& b : cases) {
    ByteStream s = Over(b);
    EXPECT_THROW(StreamReadUtil::ReadVarint(s), TableFormatError) << b.size();
  }
  const Bytes intsBytes = {0x01, 0x02, 0x03};
  ByteStream ints = Over(intsBytes);
  EXPECT_THROW(StreamReadUtil::ReadInt32(ints), TableFormatError);
  // The length announces three bytes, but one follows.
  const Bytes strBytes = {0x03, 0x61};
  ByteStream str = Over(strBytes);
  EXPECT_THROW(StreamReadUtil::ReadString(str), TableFormatError);
  ByteStream none;
  EXPECT_THROW(StreamReadUtil::ReadBool(none), TableFormatError);
}

TEST(StreamReadUtilTest, FixedWidthAndStrings) {
  // Fixed-width values are little-endian: 0x2A comes first for 42, and 00 00 80 3F is 0x3F800000,
  // the float 1. Then come a zero-length string, a string of three bytes and two flags; 0x02 reads
  // as false, so a nonzero byte is not enough for true.
  const Bytes b = {0x2A, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F,
                   0x00, 0x03, 0x61, 0x62, 0x63, 0x01, 0x02};
  ByteStream s = Over(b);
  EXPECT_EQ(StreamReadUtil::ReadInt32(s), 42);
  EXPECT_EQ(StreamReadUtil::ReadUInt32(s), 0xFFFFFFFFu);
  EXPECT_EQ(StreamReadUtil::ReadFloat(s), 1.0f);
  EXPECT_EQ(StreamReadUtil::ReadString(s), "");
  EXPECT_EQ(StreamReadUtil::ReadString(s), "abc");
  EXPECT_TRUE(StreamReadUtil::ReadBool(s));
  EXPECT_FALSE(StreamReadUtil::ReadBool(s));
  EXPECT_TRUE(s.AtEnd());
}

TEST(StreamReadUtilTest, Utf8Decoding) {
  struct Case {
    std::string in, out;
  };
  // The UTF-8 form of U+FFFD, the replacement character.
  const std::string R = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80", "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},        // a byte-order mark stays
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"\x80x", R + "x"},                         // stray continuation
      {"\xC3", R},                                // cut-short sequence
      {"\xE2\x82x", R + "x"},                     // one replacement for the maximal subpart
      {"\xC0\xAF", R + R},                        // overlong lead never starts a sequence
      {"\xED\xA0\x80", R + R + R},                // surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},        // above U+10FFFF
      {"\xF0\x9F\x98", R},
      // ASCII runs are passed eight bytes at a time: faults after and across a run's words
      {"0123456789abcdef\x80x", "0123456789abcdef" + R + "x"},
      {"abcdefg\xE2\x82\xAC", "abcdefg\xE2\x82\xAC"},
      {"01234567\xC3\xA9" "abcdefgh\xC3", "01234567\xC3\xA9" "abcdefgh" + R},
      {std::string(40, 'a'), std::string(40, 'a')},
  };
  for (const Case& c : cases) {
    std::string out;
    StreamReadUtil::DecodeUtf8(c.in, out);
    EXPECT_EQ(out, c.out);
    // A string cell reads the same, whether all ASCII or not.
    Bytes cell = {static_cast<uint8_t>(c.in.size())};
    // The length in front is a single varint byte, which holds up to 127; the longest input here
    // has 40 bytes.
    cell.insert(cell.end(), c.in.begin(), c.in.end());
    ByteStream s = Over(cell);
    EXPECT_EQ(StreamReadUtil::ReadString(s), c.out);
    EXPECT_TRUE(s.AtEnd());
  }
}

TEST(TableReaderTest, NullableCells) {
  struct Case {
    Bytes bytes;
    int32_t value;
  };
  // The flag byte 0x01 means an empty cell, which reads as 0 and has no payload; after 0x00 or
  // 0x02 four value bytes follow. Skipping has to look at the flag too, since a cell is one or
  // five bytes long.
  const Case ints[] = {{{0x01}, 0}, {{0x00, 0x2A, 0, 0, 0}, 42}, {{0x02, 0xFF, 0xFF, 0xFF, 0xFF}, -1}};
  for (const Case& c : ints) {
    ByteStream s = Over(c.bytes);
    EXPECT_EQ(TableReader::ReadNullableInt(s), c.value);
    EXPECT_TRUE(s.AtEnd());
    ByteStream k = Over(c.bytes);
    TableReader::SkipNullableInt(k);
    EXPECT_TRUE(k.AtEnd());
  }
  // An empty cell before others, a value, an empty last cell.
  const Bytes fBytes = {0x01, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x01};
  ByteStream f = Over(fBytes);
  EXPECT_EQ(TableReader::ReadNullableFloat(f), 0.0f);
  EXPECT_EQ(f.Position(), 1u);
  EXPECT_EQ(TableReader::ReadNullableFloat(f), 1.0f);
  EXPECT_EQ(TableReader::ReadNullableFloat(f), 0.0f);
  EXPECT_TRUE(f.AtEnd());

  // The braced list keeps its elements alive for the whole loop, so a stream may point into cut.
  for (const Bytes& cut : {Bytes{}, Bytes{0x00, 0x2A}}) {
    ByteStream s = Over(cut);
    EXPECT_THROW(TableReader::ReadNullableInt(s), TableFormatError);
    ByteStream k = Over(cut);
    EXPECT_THROW(TableReader::SkipNullableFloat(k), TableFormatError);
  }
}

TEST(TableReaderTest, Arrays) {
  // A varint count comes before the elements: 0x00 is an empty array, 0x02 is followed by 1 and
  // -2, 0x01 by 00 00 20 40, which is 2.5f, and the last 0x02 by a one-letter string and an empty
  // one.
  const Bytes sBytes = {0x00, 0x02, 0x01, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0x20, 0x40,
                       0x02, 0x01, 0x61, 0x00};
  ByteStream s = Over(sBytes);
  EXPECT_TRUE(TableReader::ReadIntArray(s).empty());
  EXPECT_EQ(TableReader::ReadIntArray(s), (std::vector<int32_t>{1, -2}));
  EXPECT_EQ(TableReader::ReadFloatArray(s), (std::vector<float>{2.5f}));
  EXPECT_EQ(TableReader::ReadStringArray(s), (std::vector<std::string>{"a", ""}));
  EXPECT_TRUE(s.AtEnd());

  const Bytes skipBytes = {0x02, 0x01, 0x61, 0x00, 0x02, 1, 0, 0, 0, 2, 0, 0, 0};
  ByteStream skip = Over(skipBytes);
  TableReader::SkipStringArray(skip);
  // The count, length 1, the letter and length 0 make four bytes.
  EXPECT_EQ(skip.Position(), 4u);
  TableReader::SkipIntArray(skip);
  EXPECT_TRUE(skip.AtEnd());
}

TEST(TableReaderTest, OversizedCountsFailWithoutAllocating) {
  // Counts of 2^31 - 1 or negative ones (low 32 bits), with almost nothing behind them.
  const Bytes huge = {0xF0, 0x7F, 0xFF, 0xFF, 0xFF, 0x00};
  const Bytes negative = {0xF0, 0xFF, 0xFF, 0xFF, 0xFF};
  // A count of 5 with two bytes left: even five empty strings need five length bytes.
  const Bytes manyStrings = {0x05, 0x00, 0x00};
  using Reader = void (*)(ByteStream&);
  const Reader readers[] = {
      [](ByteStream& s) { TableReader::ReadIntArray(s); },    [](ByteStream& s) { TableReader::ReadFloatArray(s); },
      [](ByteStream& s) { TableReader::ReadStringArray(s); }, [](ByteStream& s) { TableReader::SkipIntArray(s); },
      [](ByteStream& s) { TableReader::SkipStringArray(s); }, [](ByteStream& s) { StreamReadUtil::ReadString(s); },
      [](ByteStream& s) { StreamReadUtil::SkipString(s); },   [](ByteStream& s) { TableReader::ReadHeader(s); },
  };
  for (const Bytes* b : {&huge, &negative, &manyStrings}) {
    for (Reader r : readers) {
      ByteStream s = Over(*b);
      EXPECT_THROW(r(s), TableFormatError);
    }
  }
}

TEST(TableReaderTest, Header) {
  // Two columns: key int "id", string array "tags".
  const Bytes b = {0x02, 0x81, 0x43, 0xAA, 0xBB, 0xCC, 0xDD, 0x02, 'i', 'd', 0x04, 't', 'a', 'g', 's', 0x09};
  // The column count 2 is followed by one type byte per column, four reserved bytes and then the
  // names. The 0x09 behind them must be left for the next read.
  ByteStream s = Over(b);
  auto cols = TableReader::ReadHeader(s);
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(cols[0].Type, 0x81);
  EXPECT_EQ(cols[0].Name, "id");
  EXPECT_TRUE(TableReader::IsKeyColumn(cols[0].Type));
  EXPECT_EQ(TableReader::GetBaseType(cols[0].Type), 1);
  EXPECT_EQ(cols[1].Name, "tags");
  EXPECT_FALSE(TableReader::IsKeyColumn(cols[1].Type));
  EXPECT_EQ(cols[0].Skip, &TableReader::SkipNullableInt);
  EXPECT_EQ(cols[1].Skip, &TableReader::SkipStringArray);
  EXPECT_EQ(StreamReadUtil::ReadVarint(s), 9u);

  // The top bit marks a key and the lower seven are the type: 0xC3 is 0x80 + 0x43.
  EXPECT_TRUE(TableReader::IsKeyColumn(0xC3));
  EXPECT_EQ(TableReader::GetBaseType(0xC3), 0x43);

  const Bytes emptyBytes = {0x00, 1, 2, 3, 4, 0x07};
  ByteStream empty = Over(emptyBytes);
  EXPECT_TRUE(TableReader::ReadHeader(empty).empty());
  // Without columns the reserved bytes are still consumed: one count byte plus four.
  EXPECT_EQ(empty.Position(), 5u);

  for (uint8_t bad : {0x04, 0x44, 0x80, 0x00, 0x7F}) {
    const Bytes hBytes = {0x01, bad, 0, 0, 0, 0, 0x01, 'x'};
    ByteStream h = Over(hBytes);
    try {
      TableReader::ReadHeader(h);
      ADD_FAILURE() << int(bad);
    } catch (const InvalidColumnTypeError& e) {
      // The code is reported without the key bit, so 0x80 and 0x00 both give 0.
      EXPECT_EQ(e.code(), bad & 0x7F);
    }
  }
  // Cut short in the type list, in the reserved bytes and in the names.
  for (const Bytes& cut : {Bytes{0x02, 0x01}, Bytes{0x01, 0x01, 0, 0}, Bytes{0x01, 0x01, 0, 0, 0, 0, 0x02, 'x'}}) {
    ByteStream h = Over(cut);
    EXPECT_THROW(TableReader::ReadHeader(h), TableFormatError);
  }
}

TEST(TableReaderTest, CheckMagic) {
  const Bytes goodBytes = {0x54, 0x42, 0x4C, 0x00, 0x05};
  ByteStream good = Over(goodBytes);
  // True means a mismatch, so the right four bytes return false.
  EXPECT_FALSE(TableReader::CheckMagic(good));
  EXPECT_EQ(good.Position(), 4u);
  for (const Bytes& b : {Bytes{0x54, 0x42, 0x4C, 0x01}, Bytes{0x54, 0x42, 0x4C}, Bytes{0x54, 0x42, 0x4D, 0x00},
                         Bytes{0x00, 0x42, 0x4C, 0x00}, Bytes{}}) {
    ByteStream s = Over(b);
    EXPECT_TRUE(TableReader::CheckMagic(s));
  }
  // It stops at the first byte that differs.
  const Bytes earlyBytes = {0x54, 0x00, 0x4C, 0x00};
  ByteStream early = Over(earlyBytes);
  EXPECT_TRUE(TableReader::CheckMagic(early));
  // The differing byte is itself consumed, so the position is 2 and not 1.
  EXPECT_EQ(early.Position(), 2u);
}

TEST(TableReaderTest, SkipBytesAndCreateSkipper) {
  const Bytes sBytes = {1, 2, 3};
  ByteStream s = Over(sBytes);
  TableReader::SkipBytes(s, 2);
  EXPECT_EQ(s.Position(), 2u);
  // One byte is left after the first skip, too few for two more.
  EXPECT_THROW(TableReader::SkipBytes(s, 2), TableFormatError);
  EXPECT_EQ(TableReader::CreateColumnSkipper(3), &TableReader::SkipString);
  EXPECT_EQ(TableReader::CreateColumnSkipper(0x42), &TableReader::SkipFloatArray);
  EXPECT_THROW(TableReader::CreateColumnSkipper(0x45), InvalidColumnTypeError);
}

}  // namespace
}  // namespace kestrel
