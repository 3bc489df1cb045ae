/*
 * Checks the packing that shortens messages by leaving out zero bytes. Input is padded to 8-byte
 * groups, and each group becomes a bitmap byte, with bit i set if byte i is non-zero, followed by
 * the non-zero bytes. A full group instead starts a run: 0xFF, the number of further groups, then
 * all bytes of the run unchanged. Unpacking restores the padded length, so results are compared
 * with Padded(input) and not with the input itself.
 */
#include <gtest/gtest.h>

#include <random>

#include "net/lobby/TaggedFormat.h"
#include "net/lobby/ZeroPacker.h"
#include "support/LogCapture.h"

namespace kestrel::net {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Filled(size_t n, uint8_t start = 1) {
  Bytes b(n);
  // With the default start the values run from 1 to 250, so no byte is zero and every complete
  // group is full.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(start + i % 250);
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Padded(Bytes b) {
  b.resize((b.size() + 7) / 8 * 8, 0);
  return b;
}

TEST(ZeroPackerTest, PacksTheDocumentedExamples) {
  Bytes full = Filled(8);
  Bytes seven = {1, 2, 3, 4, 5, 6, 7, 0};
  Bytes oneZero = {1, 2, 3, 0, 5, 6, 7, 8};
  // Five non-zero bytes are too few to continue a run, while groups with six or seven join it.
  // Bits 0, 2, 4, 6 and 7 give the bitmap 0xD5.
  Bytes five = {1, 0, 2, 0, 3, 0, 4, 5};
  // 2056 bytes are 257 groups. A run holds at most 256, its first group plus a count of 255, so
  // the last group starts a run of its own.
  Bytes long2056 = Filled(2056);
  Bytes tail(long2056.begin() + 2048, long2056.end());
  const std::pair<Bytes, Bytes> cases[] = {
      {Bytes(8, 0), {0x00}},
      {{1, 0, 2}, {0x05, 1, 2}},
      {full, Cat({{0xFF, 0x00}, full})},
      {Cat({full, oneZero}), Cat({{0xFF, 0x01}, full, oneZero})},
      {seven, {0x7F, 1, 2, 3, 4, 5, 6, 7}},
      {{1, 2, 3, 4, 5, 6, 7}, {0x7F, 1, 2, 3, 4, 5, 6, 7}},
      {Cat({full, five}), Cat({{0xFF, 0x00}, full, {0xD5, 1, 2, 3, 4, 5}})},
      {Filled(2048), Cat({{0xFF, 0xFF}, Filled(2048)})},
      {long2056, Cat({{0xFF, 0xFF}, Filled(2048), {0xFF, 0x00}, tail})},
      {{}, {}},
  };
  ZeroPacker packer;
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(packer.Pack(input), expected) << "input of " << input.size() << " bytes";
    EXPECT_EQ(packer.Unpack(expected), Padded(input));
  }
}

TEST(ZeroPackerTest, RunThatEndsInThePaddedGroupKeepsItsZeros) {
  // 255 full groups, then a 7-byte tail with 6 non-zero bytes joins the run as
  // its 256th group and closes it; the padding byte is written as zero.
  Bytes input = Cat({Filled(255 * 8), {1, 2, 0, 4, 5, 6, 7}});
  ZeroPacker packer;
  Bytes packed = packer.Pack(input);
  EXPECT_EQ(packed, Cat({{0xFF, 0xFF}, input, {0}}));
  EXPECT_EQ(packer.Unpack(packed), Padded(input));
}

TEST(ZeroPackerTest, RefusesTruncatedInput) {
  // Each case ends before its announced bytes: a run one byte short, a run without its count, two
  // bitmap bits with one byte, 15 bytes where two groups need 16, and a run after a good zero
  // group.
  const Bytes cases[] = {
      Cat({{0xFF, 0x00}, Filled(7)}),
      {0xFF},
      {0x03, 0x01},
      Cat({{0xFF, 0x01}, Filled(15)}),
      {0x00, 0xFF, 0x00},
  };
  ZeroPacker packer;
  for (const Bytes& c : cases) EXPECT_THROW(packer.Unpack(c), TaggedFormatError);
}

TEST(ZeroPackerTest, RoundTripsRandomInputWithinTheBound) {
  std::mt19937 rng(1234);
  ZeroPacker packer;
  for (int round = 0; round < 600; ++round) {
    // The first 300 rounds stay below 64 bytes to favour partial groups, and the later ones are
    // long enough for full runs of 256 groups.
    size_t n = rng() % (round < 300 ? 64 : 5000);
    int zeroPercent = static_cast<int>(rng() % 101);
    Bytes input(n);
    for (auto& b : input) b = static_cast<int>(rng() % 100) < zeroPercent ? 0 : static_cast<uint8_t>(1 + rng() % 255);
    int packedLength = -1;
    // The result stays inside the packer and only its length comes back; CopyPacked then fetches
    // the bytes, so the target can be sized exactly.
    packer.PackRetained(input, packedLength);
    ASSERT_LE(packedLength, ZeroPacker::PackedBound(static_cast<int64_t>(n)));
    Bytes packed(static_cast<size_t>(packedLength));
    packer.CopyPacked(packed, 0, packedLength);
    int unpackedLength = -1;
    packer.UnpackRetained(packed, unpackedLength);
    Bytes unpacked(static_cast<size_t>(unpackedLength));
    packer.CopyUnpacked(unpacked, unpackedLength);
    ASSERT_EQ(unpacked, Padded(input)) << "round " << round;
  }
}

TEST(ZeroPackerTest, LengthArgumentSelectsAPrefix) {
  Bytes input = {1, 0, 2, 9, 9, 9};
  ZeroPacker packer;
  EXPECT_EQ(packer.Pack(input, 3), (Bytes{0x05, 1, 2}));
  // The fourth byte would open a run without a count, so reading past the given length of 3 would
  // throw.
  EXPECT_EQ(packer.Unpack(Bytes{0x05, 1, 2, 0xFF}, 3), (Bytes{1, 0, 2, 0, 0, 0, 0, 0}));
  EXPECT_THROW(packer.Pack(input, 7), std::out_of_range);
}

TEST(ZeroPackerTest, CopiesBehindAnOffsetAndChecksTheTarget) {
  ZeroPacker packer;
  int length = 0;
  packer.PackRetained(Bytes{1, 0, 2}, length);
  ASSERT_EQ(length, 3);
  Bytes frame(5, 0xEE);
  // Offset 2 plus 3 bytes exactly fills the 5-byte frame; offset 3 would need 6. Asking for more
  // bytes than were packed is refused too.
  packer.CopyPacked(frame, 2, length);
  EXPECT_EQ(frame, (Bytes{0xEE, 0xEE, 0x05, 1, 2}));
  EXPECT_THROW(packer.CopyPacked(frame, 3, length), std::out_of_range);
  EXPECT_THROW(packer.CopyPacked(frame, 0, length + 1), std::out_of_range);
  packer.CopyPacked({}, 0, length);  // no target: nothing happens
}

TEST(ZeroPackerTest, PackIntoNotesLargePackets) {
  kestrel::testing::LogCapture log;
  ZeroPacker packer;
  Bytes target(2100);
  int length = 0;
  // 900 bytes pack to 903, a run of 112 groups (2 + 896) plus a bitmap and 4 bytes, and are not
  // logged. 2000 bytes form one run of 250 groups, hence 2002.
  packer.PackInto(Filled(900), target, length);
  EXPECT_EQ(log.Count("packed to"), 0u);
  packer.PackInto(Filled(2000), target, length);
  EXPECT_EQ(length, 2002);
  EXPECT_EQ(log.Count("2002"), 1u);
  EXPECT_EQ(Bytes(target.begin() + 2, target.begin() + 2002), Filled(2000));
}

TEST(ZeroPackerTest, UnpackingStopsAtTheStreamLimit) {
  // Every zero bitmap byte unpacks to eight zero bytes.
  ZeroPacker packer;
  // The limit itself is still accepted; one more bitmap byte would exceed it by eight.
  Bytes atLimit(ZeroPacker::MaxUnpackedSize / 8, 0);
  EXPECT_EQ(packer.Unpack(atLimit).size(), static_cast<size_t>(ZeroPacker::MaxUnpackedSize));
  atLimit.push_back(0);
  EXPECT_THROW(packer.Unpack(atLimit), TaggedFormatError);
}

}  // namespace
}  // namespace kestrel::net
