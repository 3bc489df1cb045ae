/*
 * Checks the script crypto module against known vectors, against OpenSSL's own functions and by
 * round trips. Some checks call the C++ functions directly, while others go through the Lua table,
 * which also covers argument checks and error texts. The DES and RC4 tests skip themselves when
 * the legacy ciphers cannot be loaded.
 */
#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/md5.h>

#include <random>

#include "SdkFixture.h"
#include "platform/sdk/modules/CryptModule.h"

namespace kestrel::platform::sdk::testing {
namespace {

namespace c = crypt;

std::string Hex(const std::string& bytes) { return c::HexEncode(bytes); }
std::string Unhex(const std::string& text) {
  std::string error;
  // value() throws if decoding gave nothing, so a mistyped vector stops the test instead of
  // passing as empty bytes.
  return c::HexDecode(text, &error).value();
}

// Scripts are attached in the constructor, and GoogleTest builds a new fixture for each test, so
// every body starts with the module ready.
class CryptTest : public SdkTest {
 protected:
  CryptTest() { AttachScripts(); }
  /// The script error a chunk raises (empty when it raises none).
  std::string ErrorOf(const std::string& chunk) {
    // Only script errors are turned into text; any other exception escapes and fails the test. A
    // chunk that runs without error gives an empty string, in which the callers' find cannot
    // match.
    try {
      Run(chunk);
    } catch (const script::LuaError& e) {
      return e.what();
    }
    return {};
  }
  // The chunk must return at least one value, since the first result is read without checking.
  std::string Str(const std::string& chunk) { return Run(chunk)[0].AsString(); }
};

TEST_F(CryptTest, HashKeyRandomKeyAndHex) {
  EXPECT_EQ(Hex(Str("return _vantelsdk_crypt.hashkey('')")), "05150000a7c6674e");
  EXPECT_EQ(c::HashKey("a"), Str("return _vantelsdk_crypt.hashkey('a')"));
  // The XOR of eight random bytes is zero about once in 256 keys, so 2000 draws would meet that
  // case about eight times if the key were not corrected.
  for (int i = 0; i < 2000; ++i) {  // one key in 256 needs the fix-up
    std::string key = Str("return _vantelsdk_crypt.randomkey()");
    ASSERT_EQ(key.size(), 8u);
    unsigned char x = 0;
    for (unsigned char b : key) x ^= b;
    EXPECT_NE(x, 0);
  }
  // The doubled backslashes leave the escapes for Lua to read, giving the bytes 0, 255 and 'a'.
  EXPECT_EQ(Str("return _vantelsdk_crypt.hexencode('\\0\\255a')"), "00ff61");
  EXPECT_EQ(Str("return _vantelsdk_crypt.hexdecode('0a')"), "\x0a");
  // Only lower-case digits are accepted, so '0A' fails where '0a' passed.
  EXPECT_NE(ErrorOf("_vantelsdk_crypt.hexdecode('0A')").find("Invalid hex text"), std::string::npos);
  EXPECT_NE(ErrorOf("_vantelsdk_crypt.hexdecode('abc')").find("Invalid hex text size 3"), std::string::npos);
  EXPECT_NE(ErrorOf("_vantelsdk_crypt.hexdecode({})").find("bad argument #1"), std::string::npos);
}

TEST_F(CryptTest, DesWithItsPaddingAgainstPublishedVectors) {
  if (!c::LegacyCiphersAvailable()) GTEST_SKIP() << "OpenSSL's legacy provider is not installed";
  std::string error;
  // FIPS-style vectors: the first block of the padded output is the plain DES block.
  struct Vector {
    const char *key, *plain, *cipher;
  };
  for (const Vector& v : {Vector{"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
                          Vector{"0e329232ea6d0d73", "8787878787878787", "0000000000000000"}}) {
    std::string out = c::DesEncode(Unhex(v.key), Unhex(v.plain), &error).value();
    ASSERT_EQ(out.size(), 16u);  // a whole padding block follows 8 bytes
    // The second block is padding, so only the first can be compared with the vector.
    EXPECT_EQ(Hex(out.substr(0, 8)), v.cipher);
    EXPECT_EQ(c::DesDecode(Unhex(v.key), out, &error), Unhex(v.plain));
  }
  // The key is pushed with its length and stored as a global, which lets the chunks below use raw
  // bytes without escaping them.
  lua_pushlstring(L(), "\x13\x34\x57\x79\x9b\xbc\xdf\xf1", 8);
  lua_setglobal(L(), "key");
  // Padding is added even to empty text, so the result is one full block of 8 bytes and decodes
  // back to nothing.
  EXPECT_EQ(Run("local e = _vantelsdk_crypt.desencode(key, '') return #e, _vantelsdk_crypt.desdecode(key, e)"),
            (script::LuaArgs{int64_t{8}, ""}));
  EXPECT_EQ(Run("return _vantelsdk_crypt.desdecode(key, _vantelsdk_crypt.desencode(key, 'seven b'))")[0],
            script::LuaValue("seven b"));
  // The refusals.
  EXPECT_NE(ErrorOf("_vantelsdk_crypt.desencode('short', 'x')").find("Invalid key size 5, need 8 bytes"), std::string::npos);
  EXPECT_NE(ErrorOf("_vantelsdk_crypt.desdecode(key, '')").find("Invalid des crypt text length 0"), std::string::npos);
  EXPECT_NE(ErrorOf("_vantelsdk_crypt.desdecode(key, '123456789')").find("Invalid des crypt text length 9"), std::string::npos);
  // A last block decrypting to all zeros, or to garbage, has no padding.
  std::string zeros = c::DesEncode(Unhex("133457799bbcdff1"), std::string(7, '\0'), &error).value();
  // Eight zero bytes encrypt to two blocks. Cutting off the second removes the padding and leaves
  // a block that decrypts to zeros only.
  std::string allZero = c::DesEncode(Unhex("133457799bbcdff1"), std::string(8, '\0'), &error).value().substr(0, 8);
  EXPECT_FALSE(c::DesDecode(Unhex("133457799bbcdff1"), allZero, &error));
  EXPECT_EQ(error, "Invalid des crypt text");
  // Zero bytes that belong to the text must survive when the padding after them is removed.
  EXPECT_EQ(c::DesDecode(Unhex("133457799bbcdff1"), zeros, &error), std::string(7, '\0'));
}

TEST_F(CryptTest, Base64EncodingAndTheStrictDecoder) {
  EXPECT_EQ(Str("return _vantelsdk_crypt.base64encode('foobar')"), "Zm9vYmFy");
  EXPECT_EQ(Str("return _vantelsdk_crypt.base64encode('fo')"), "Zm8=");
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
  };
  // The low-bit rule by example: in "Zm8=" the '8' is 60, binary 111100, and its two unused bits
  // are zero. In "Zm9=" the '9' is 61, binary 111101, so a set bit would be lost and the text is
  // refused. With two padding signs four bits are unused, and the 'h' of "Zh==" is 33, binary
  // 100001.
  const Case cases[] = {
      {"", ""},
      {"Zm9v\nYmFy", "foobar"},  // a break between groups is skipped
      {"Zm9vYmFy\n", std::nullopt},  // but not after the last one
      {"Zg==Zg==", "ff"},           // padded groups in a row
      {"Zm8=", "fo"},
      {"Zm9", std::nullopt},        // a partial group
      {"Zh==", std::nullopt},       // low bits set under padding
      {"Zm9=", std::nullopt},
      {"Z===", std::nullopt},
      {"Zm=v", std::nullopt},
      {"=Zm9", std::nullopt},
  };
  for (const Case& k : cases) EXPECT_EQ(c::Base64Decode(k.text), k.bytes) << k.text;
  EXPECT_NE(ErrorOf("_vantelsdk_crypt.base64decode('Zm9')").find("Invalid base64 text"), std::string::npos);
}

TEST_F(CryptTest, DigestsAgainstTheirStandards) {
  EXPECT_EQ(Hex(Str("return _vantelsdk_crypt.sha1('abc')")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // RFC 2202, cases 1 and 2.
  EXPECT_EQ(Hex(c::HmacSha1(std::string(20, '\x0b'), "Hi There")), "b617318655057264e28bc0b6fb378c8ef146be00");
  EXPECT_EQ(Hex(Str("return _vantelsdk_crypt.hmac_sha1('Jefe', 'what do ya want for nothing?')")),
            "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
  // RFC 1321; the whole text counts, zero bytes included.
  EXPECT_EQ(Str("return _vantelsdk_crypt.md5('')"), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Str("return _vantelsdk_crypt.md5('message digest')"), "f96b697d7cb7938d525a2f31aaf161d0");
  // If hashing stopped at the zero byte, both texts would give the digest of 'abc'.
  EXPECT_NE(Str("return _vantelsdk_crypt.md5('abc\\0def')"), Str("return _vantelsdk_crypt.md5('abc')"));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// The compression function alone: OpenSSL's block transform less the start state it adds.
uint64_t Hmac64ByOpenSsl(uint64_t x, uint64_t y) {
  // Each 64-bit input is split with its high half first, giving four words.
  uint32_t w[4] = {static_cast<uint32_t>(x >> 32), static_cast<uint32_t>(x), static_cast<uint32_t>(y >> 32),
                   static_cast<uint32_t>(y)};
  unsigned char block[64];
  for (int i = 0; i < 16; ++i) {
    // The four words repeat four times to fill the 64-byte block. Bytes go in low end first,
    // because MD5 reads its words as little-endian.
    for (int b = 0; b < 4; ++b) block[i * 4 + b] = static_cast<unsigned char>(w[i % 4] >> (8 * b));
  }
  MD5_CTX ctx;
  MD5_Init(&ctx);
  MD5_Transform(&ctx, block);
  // MD5 adds the starting state to the result of each block. Subtracting the same constants, with
  // unsigned wrap-around, leaves the bare output of the rounds.
  uint32_t a = ctx.A - 0x67452301, bb = ctx.B - 0xefcdab89, cc = ctx.C - 0x98badcfe, d = ctx.D - 0x10325476;
  // Folds 128 bits into 64: c ^ d becomes the low half and a ^ b the high half.
  return static_cast<uint64_t>(cc ^ d) | static_cast<uint64_t>(a ^ bb) << 32;
}
#pragma GCC diagnostic pop

TEST_F(CryptTest, Hmac64IsOneBareMd5CompressionAndTheGroupIsAnExactPower) {
  // The fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937_64 rng(7);
  BN_CTX* bn = BN_CTX_new();
  BIGNUM *p = BN_new(), *a = BN_new(), *e = BN_new(), *r = BN_new();
  BN_set_word(p, c::kDhPrime);
  for (int i = 0; i < 50; ++i) {
    uint64_t x = rng(), y = rng();
    EXPECT_EQ(c::Hmac64(x, y), Hmac64ByOpenSsl(x, y));
    // The base lies between 1 and kDhPrime - 1, so it is never a multiple of the prime, and
    // setting the lowest bit keeps the exponent from being zero.
    uint64_t base = rng() % (c::kDhPrime - 1) + 1, exp = rng() | 1;
    BN_set_word(a, base);
    BN_set_word(e, exp);
    BN_mod_exp(r, a, e, p, bn);
    EXPECT_EQ(c::PowMod(base, exp), BN_get_word(r)) << base << "^" << exp;
  }
  BN_free(p);
  BN_free(a);
  BN_free(e);
  BN_free(r);
  BN_CTX_free(bn);
  // Both sides of an exchange agree; zero and wrong sizes are refused.
  Run("local k = _vantelsdk_crypt\n"
      "local a, b = k.randomkey(), k.randomkey()\n"
      "assert(k.dhsecret(k.dhexchange(a), b) == k.dhsecret(k.dhexchange(b), a))\n"
      "assert(#k.hmac_hash(a, 'text') == 8 and k.hmac_hash(a, 'text') == k.hmac64(k.hashkey('text'), a))");
  // Eight zero bytes have the right length, so this reaches the check on the value; the calls
  // below fail on length instead.
  EXPECT_NE(ErrorOf("_vantelsdk_crypt.dhexchange(string.rep('\\0', 8))").find("Can't be 0"), std::string::npos);
  EXPECT_NE(ErrorOf("_vantelsdk_crypt.dhexchange('x')").find("Invalid dh uint64 key"), std::string::npos);
  EXPECT_NE(ErrorOf("_vantelsdk_crypt.dhsecret('x', '12345678')").find("Invalid uint64 x"), std::string::npos);
  EXPECT_NE(ErrorOf("_vantelsdk_crypt.hmac64('12345678', 'y')").find("Invalid uint64 y"), std::string::npos);
  EXPECT_NE(ErrorOf("_vantelsdk_crypt.hmac_hash('k', 'y')").find("Invalid uint64 key"), std::string::npos);
  EXPECT_EQ(c::PowMod(5, 1), 5u);
}

TEST_F(CryptTest, Rc4AgainstPublishedVectorsAndOneKeystreamPerObject) {
  if (!c::LegacyCiphersAvailable()) GTEST_SKIP() << "OpenSSL's legacy provider is not installed";
  EXPECT_EQ(Hex(Str("return _vantelsdk_crypt.rc4_encrypt('Plaintext', _vantelsdk_crypt.rc4_key('Key'))")), "bbf316e8d940af0ad3");
  EXPECT_EQ(Hex(Str("return _vantelsdk_crypt.rc4_encrypt('pedia', _vantelsdk_crypt.rc4_key('Wiki'))")), "1021bf0420");
  // Successive calls continue the keystream; a second object from the key restores the text.
  EXPECT_EQ(Hex(Str("local k = _vantelsdk_crypt.rc4_key('Secret')\n"
                    "return _vantelsdk_crypt.rc4_encrypt('Attack', k) .. _vantelsdk_crypt.rc4_encrypt(' at dawn', k)")),
            "45a01f645fc35b383552544b9bf5");
  // Decryption needs a fresh key object, as the first has already advanced by 300 bytes. Both the
  // text and the 360-byte key are longer than RC4's 256-byte state.
  EXPECT_EQ(Str("local k = _vantelsdk_crypt\n"
                "local e = k.rc4_encrypt(string.rep('z', 300), k.rc4_key(string.rep('long key ', 40)))\n"
                "return k.rc4_decrypt(e, k.rc4_key(string.rep('long key ', 40)))"),
            std::string(300, 'z'));
  EXPECT_NE(ErrorOf("_vantelsdk_crypt.rc4_encrypt('x', {})").find("'rc4_key' expected."), std::string::npos);
  EXPECT_NE(ErrorOf("_vantelsdk_crypt.rc4_key('')").find("empty"), std::string::npos);
  // Separate key objects must share one method table.
  EXPECT_EQ(Run("return getmetatable(_vantelsdk_crypt.rc4_key('k')).__index == getmetatable(_vantelsdk_crypt.rc4_key('j'))")[0],
            script::LuaValue(true));
  // Collects the dropped key objects now, so that trouble in their cleanup shows up inside this
  // test.
  Run("collectgarbage()");
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
