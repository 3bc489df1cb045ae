/*
 * Runs four ChaCha20 implementations through one typed suite and compares them with fixed vectors
 * and with OpenSSL. Run builds a new object and sends a whole buffer through Apply, which hides
 * that ChaCha20Cipher returns its output while the other three work in place. The objects keep
 * their place in the keystream between calls, so a comparison from the start needs a fresh object
 * with the same key, counter and nonce. The tests after the typed suite cover scratch chunks,
 * bounds checks, copying and byte-wise keystream, which belong to single classes.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <numeric>
#include <random>

#include "TestBytes.h"
#include "net/crypto/ChaCha20.h"

namespace kestrel::net::crypto {
namespace {

using testing::Ascii;
using testing::Hex;
using Buf = std::vector<uint8_t>;

// OpenSSL's ChaCha20 takes a 16-byte IV: the little-endian counter, then the nonce.
Buf OpenSslChaCha(const Buf& key, uint32_t counter, const Buf& nonce, const Buf& data) {
  uint8_t iv[16];
  // Lowest byte first: 0x7ffffff0 becomes f0 ff ff 7f. The nonce must be 12 bytes, just the room
  // left behind these four.
  for (int i = 0; i < 4; ++i) iv[i] = uint8_t(counter >> (8 * i));
  std::copy(nonce.begin(), nonce.end(), iv + 4);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  Buf out(data.size());
  int len = 0;
  EXPECT_EQ(EVP_EncryptInit_ex(ctx.get(), EVP_chacha20(), nullptr, key.data(), iv), 1);
  // The data pointer of an empty vector may be null, so OpenSSL is not called and the result stays
  // empty.
  if (!data.empty()) {
    // A stream cipher gives one byte out for each byte in, so this call fills out and no final
    // call is needed.
    EXPECT_EQ(EVP_EncryptUpdate(ctx.get(), out.data(), &len, data.data(), int(data.size())), 1);
  }
  return out;
}

// One way to drive each class: XOR the keystream into `data`.
template <class C>
void Apply(C& c, Buf& data, size_t begin, size_t end) {
  std::span<uint8_t> part(data.data() + begin, end - begin);
  // Decided at compile time for each class; the branch not taken is never instantiated, so the two
  // forms of Process need not both compile for one C.
  if constexpr (std::is_same_v<C, ChaCha20Cipher>) {
    Buf out = c.Process(part);
    std::copy(out.begin(), out.end(), part.begin());
  } else {
    c.Process(part);
  }
}

// Takes data by value, so the caller's buffer stays as it was and can be compared or encrypted
// again.
template <class C>
Buf Run(const Buf& key, int32_t counter, const Buf& nonce, Buf data) {
  C c(key, counter, nonce);
  Apply(c, data, 0, data.size());
  return data;
}

const Buf kSeqKey = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

// Holds no state. It exists so that each typed test is built once for each class in
// Implementations.
template <class C>
class ChaCha20AllTest : public ::testing::Test {};
using Implementations = ::testing::Types<ChaCha20Array, ChaCha20Unsafe, ChaCha20Struct, ChaCha20Cipher>;
TYPED_TEST_SUITE(ChaCha20AllTest, Implementations);

// The words are updated in place by reference. The first step gives a = 0x11111111 + 0x01020304 =
// 0x12131415, then d = (d ^ a) rotated left by 16 = 0x51721330.
TYPED_TEST(ChaCha20AllTest, QuarterRoundVector) {
  uint32_t a = 0x11111111, b = 0x01020304, c = 0x9b8d6f43, d = 0x01234567;
  TypeParam::QuarterRound(a, b, c, d);
  EXPECT_EQ(a, 0xea2a92f4u);
  EXPECT_EQ(b, 0xcb1cf8ceu);
  EXPECT_EQ(c, 0x4581472eu);
  EXPECT_EQ(d, 0x5881c4bbu);
}

TYPED_TEST(ChaCha20AllTest, BlockFunctionVectors) {
  // The keystream of a block is what XOR leaves in zeros.
  EXPECT_EQ(Run<TypeParam>(kSeqKey, 1, Hex("000000090000004a00000000"), Buf(64)),
            Hex("10f1e7e4d13b5915500fdd1fa32071c4c7d1f4c733c068030422aa9ac3d46c4e"
                "d2826446079faa0914c2d705d98b02a2b5129cd1de164eb9cbd083e8a2503c4e"));
  EXPECT_EQ(Run<TypeParam>(Buf(32), 0, Buf(12), Buf(64)),
            Hex("76b8e0ada0f13d90405d6ae55386bd28bdd219b8a08ded1aa836efcc8b770dc7"
                "da41597c5157488d7724e03fb8d84a376a43b8f41518a11cc387b669b2ee6586"));
}

TYPED_TEST(ChaCha20AllTest, EncryptionVectorAndRoundTrip) {
  const Buf nonce = Hex("000000000000004a00000000");
  const Buf plain = Ascii(
      "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen "
      "would be it.");
  const Buf expected = Hex(
      "6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0b"
      "f91b65c5524733ab8f593dabcd62b3571639d624e65152ab8f530c359f0861d8"
      "07ca0dbf500d6a6156a38e088a22b65e52bc514d16ccf806818ce91ab7793736"
      "5af90bbf74a35be6b40b8eedf2785e42874d");
  // The text is 114 bytes, one full block and 50 bytes of a second, so the counter step and a
  // partial last block are both covered.
  const Buf cipher = Run<TypeParam>(kSeqKey, 1, nonce, plain);
  EXPECT_EQ(cipher, expected);
  // A second fresh instance with the same key, counter and nonce restores it.
  EXPECT_EQ(Run<TypeParam>(kSeqKey, 1, nonce, cipher), plain);
}

TYPED_TEST(ChaCha20AllTest, MatchesOpenSslAndEverySplitGivesOneCallOutput) {
  // The fixed seed gives the same bytes on every run, so a failing split can be repeated.
  std::mt19937 rng(1234);
  Buf key(32), nonce(12);
  for (auto& b : key) b = uint8_t(rng());
  for (auto& b : nonce) b = uint8_t(rng());
  // Past both scratch sizes (1024 and 4096) so every chunk edge is crossed.
  Buf data(4096 + 1024 + 77);
  for (auto& b : data) b = uint8_t(rng());
  // Byte 1024 begins the 17th block, whose counter is 0x7ffffff0 + 16 = 0x80000000, negative when
  // seen as int32_t.
  const uint32_t counter = 0x7ffffff0;  // also crosses 2^31 in the state word
  const Buf reference = OpenSslChaCha(key, counter, nonce, data);
  ASSERT_EQ(Run<TypeParam>(key, int32_t(counter), nonce, data), reference);
  // Each split needs a new object, since both calls together must start at the first block. A
  // split at 100 ends 36 bytes into block two, so the second call must first use the 28 bytes left
  // over.
  for (size_t split = 1; split < data.size(); ++split) {
    TypeParam c(key, int32_t(counter), nonce);
    Buf d = data;
    Apply(c, d, 0, split);
    Apply(c, d, split, d.size());
    ASSERT_EQ(d, reference) << "split at " << split;
  }
}

TYPED_TEST(ChaCha20AllTest, NextBlockSkipsToTheNextBlockWhateverWasMadeAhead) {
  // Short runs of a few blocks, each followed by a skip to the next block
  // boundary: every run must start at the block after the last one it touched.
  const Buf reference = OpenSslChaCha(kSeqKey, 5, Buf(12), Buf(64 * 64));
  for (size_t run : {size_t(1), size_t(63), size_t(64), size_t(65), size_t(200), size_t(300), size_t(700)}) {
    TypeParam c(kSeqKey, 5, Buf(12));
    size_t block = 0;
    for (int round = 0; round < 5; ++round) {
      Buf d(run);
      Apply(c, d, 0, d.size());
      ASSERT_EQ(d, Buf(reference.begin() + long(64 * block), reference.begin() + long(64 * block + run)))
          << "run " << run << ", round " << round;
      // Rounds up to whole blocks: 65 bytes touch 2, so the next run starts at byte 128. 64 bytes
      // touch just 1, so NextBlock on an exact boundary must not skip a further block.
      block += (run + 63) / 64;
      c.NextBlock();
    }
  }
}

TYPED_TEST(ChaCha20AllTest, EmptyInputUsesNoKeystreamAndCounterWraps) {
  // Counter -1 is 0xffffffff as a state word; the next block wraps to 0.
  TypeParam c(kSeqKey, -1, Buf(12));
  Buf empty;
  // If the empty call used up any keystream, the first 64 bytes below would no longer match
  // counter 0xffffffff.
  Apply(c, empty, 0, 0);
  Buf two(128);
  Apply(c, two, 0, two.size());
  EXPECT_EQ(Buf(two.begin(), two.begin() + 64), OpenSslChaCha(kSeqKey, 0xffffffffu, Buf(12), Buf(64)));
  EXPECT_EQ(Buf(two.begin() + 64, two.end()), Run<TypeParam>(kSeqKey, 0, Buf(12), Buf(64)));
}

TYPED_TEST(ChaCha20AllTest, ConstructorRejectsWrongSizesKeyFirst) {
  // Turns the outcome of construction into text. Only invalid_argument is caught, so another
  // exception type fails the test.
  auto message = [](const Buf& key, const Buf& nonce) {
    try {
      TypeParam c(key, 0, nonce);
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_NE(message(Buf(31), Buf(12)).find("'key'"), std::string::npos);
  // Both sizes are wrong here, and the message must name the key, which proves that it is checked
  // before the nonce.
  EXPECT_NE(message(Buf(33), Buf(11)).find("'key'"), std::string::npos);
  EXPECT_NE(message(Buf(32), Buf(13)).find("'nonce'"), std::string::npos);
  EXPECT_NE(message(Buf(), Buf()).find("'key'"), std::string::npos);
}

TEST(ChaCha20ArrayTest, LongInputIsWorkedInChunksOfTheScratch) {
  Buf data(2500);
  std::iota(data.begin(), data.end(), 0);
  Buf whole = data, pieces = data;
  ChaCha20Array one(kSeqKey, 3, Buf(12)), three(kSeqKey, 3, Buf(12));
  one.Process(whole);
  // 2500 = 1024 + 1024 + 452. The calls must follow in this order, because each goes on in the
  // keystream where the last one stopped.
  three.ProcessChunk(pieces, 0, 1024);
  three.ProcessChunk(pieces, 1024, 1024);
  three.ProcessChunk(pieces, 2048, 452);
  EXPECT_EQ(whole, pieces);
  EXPECT_EQ(whole, OpenSslChaCha(kSeqKey, 3, Buf(12), data));
}

TEST(ChaCha20ArrayTest, CountLimitsAndBadCountsChangeNothing) {
  ChaCha20Array c(kSeqKey, 0, Buf(12));
  Buf data(100, 0);
  c.Process(data, 0);
  c.Process(data, -5);
  EXPECT_EQ(data, Buf(100, 0));
  // A count past the end fails before any byte or keystream is used.
  EXPECT_THROW(c.Process(data, 101), std::out_of_range);
  EXPECT_THROW(c.ProcessChunk(data, 90, 11), std::out_of_range);
  EXPECT_THROW(c.ProcessChunk(data, -1, 4), std::out_of_range);
  Buf big(2000);
  // The buffer has 2000 bytes, so it is the 1024-byte chunk limit that refuses this count and not
  // the end of the data.
  EXPECT_THROW(c.ProcessChunk(big, 0, 1025), std::out_of_range);
  EXPECT_EQ(data, Buf(100, 0));
  // These 40 bytes must be the very start of the keystream, which shows that none of the refused
  // calls above moved the position.
  c.Process(data, 40);
  const Buf ks = OpenSslChaCha(kSeqKey, 0, Buf(12), Buf(100));
  EXPECT_EQ(Buf(data.begin(), data.begin() + 40), Buf(ks.begin(), ks.begin() + 40));
  EXPECT_EQ(Buf(data.begin() + 40, data.end()), Buf(60, 0));
  // Goes on at keystream byte 40 and puts the next 60 bytes at the front of the scratch.
  c.FillKeystream(60);
  EXPECT_TRUE(std::equal(ks.begin() + 40, ks.end(), c.Scratch().begin()));
  EXPECT_THROW(c.FillKeystream(1025), std::out_of_range);
}

TEST(ChaCha20ArrayTest, ReadUInt32LEChecksBounds) {
  // Five bytes make offset 1 the last valid one: 1 + 4 = 5 fits, 2 + 4 = 6 does not.
  const Buf b = Hex("0102030405");
  EXPECT_EQ(ChaCha20Array::ReadUInt32LE(b, 0), 0x04030201u);
  EXPECT_EQ(ChaCha20Cipher::ReadUInt32LE(b, 1), 0x05040302u);
  EXPECT_THROW(ChaCha20Array::ReadUInt32LE(b, 2), std::out_of_range);
  EXPECT_THROW(ChaCha20Cipher::ReadUInt32LE(b, -1), std::out_of_range);
  // This overload gets a bare pointer and no length, so the caller must see to it that four bytes
  // are there.
  EXPECT_EQ(ChaCha20Unsafe::ReadUInt32LE(b.data(), 1), 0x05040302u);
}

TEST(ChaCha20StructTest, CopyCarriesPositionAndCounter) {
  ChaCha20Struct a(kSeqKey, 7, Buf(12));
  Buf skip(100);
  a.Process(skip);  // mid-block
  // 100 bytes are one block and 36 bytes, so the copy must take along the 28 unused ones. With
  // shared state b would go on at byte 400 and y would differ from x.
  ChaCha20Struct b = a;
  Buf x(300), y(300);
  a.Process(x);
  b.Process(y);
  EXPECT_EQ(x, y);
  const Buf ks = OpenSslChaCha(kSeqKey, 7, Buf(12), Buf(400));
  EXPECT_EQ(x, Buf(ks.begin() + 100, ks.end()));
}

TEST(ChaCha20UnsafeTest, CopyUtilitiesRejectNegativeArguments) {
  uint32_t src[4] = {1, 2, 3, 4}, dst[4] = {};
  // Offsets and count are in elements: this copies src[1] to src[3] into dst[0] to dst[2].
  ChaCha20Unsafe::CopyWords(src, 1, dst, 0, 3);
  EXPECT_EQ(dst[0], 2u);
  EXPECT_EQ(dst[2], 4u);
  uint8_t bs[4] = {9, 8, 7, 6}, bd[4] = {};
  ChaCha20Struct::CopyBytes(bs, 0, bd, 2, 2);
  EXPECT_EQ(bd[2], 9);
  EXPECT_EQ(bd[3], 8);
  EXPECT_THROW(ChaCha20Unsafe::CopyWords(src, -1, dst, 0, 1), std::invalid_argument);
  EXPECT_THROW(ChaCha20Unsafe::CopyBytes(bs, 0, bd, -1, 1), std::invalid_argument);
  EXPECT_THROW(ChaCha20Struct::CopyWords(src, 0, dst, 0, -1), std::invalid_argument);
}

TEST(ChaCha20CipherTest, KeystreamByteByByteAndProcessLeavesInputAlone) {
  ChaCha20Cipher c(kSeqKey, 1, Buf(12));
  EXPECT_TRUE(c.GetKeystream(0).empty());
  EXPECT_THROW(c.GetKeystream(-1), std::invalid_argument);
  Buf bytes;
  // 70 single bytes cross the block edge at 64, and GetKeystream then goes on at byte 70. The
  // empty and the refused request above must have used nothing.
  for (int i = 0; i < 70; ++i) bytes.push_back(c.NextByte());
  Buf rest = c.GetKeystream(30);
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  EXPECT_EQ(bytes, OpenSslChaCha(kSeqKey, 1, Buf(12), Buf(100)));
  const Buf input(10, 0x5a);
  ChaCha20Cipher d(kSeqKey, 1, Buf(12));
  Buf out = d.Process(input);
  EXPECT_EQ(input, Buf(10, 0x5a));
  EXPECT_NE(out, input);
}

}  // namespace
}  // namespace kestrel::net::crypto
