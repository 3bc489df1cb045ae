/*
 * Checks padded AES-CBC at three levels against NIST vectors and OpenSSL: CipherFacade, AesCipher
 * and CryptoUtil, along with the settings, Base64, MD5 and file helpers around them. Configure and
 * Init change state that static calls and new AesCipher objects read later, so a test that depends
 * on a key or mode sets it first. Failures differ by level: the facade logs and throws
 * CipherError, the AesCipher calls that take a key return an empty optional, and CryptoUtil logs
 * cipher failures and returns an empty result. File errors in EncryptFile throw instead.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>

#include "TestBytes.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "net/crypto/Cipher.h"
#include "net/crypto/CryptoUtil.h"

namespace kestrel::net::crypto {
namespace {

using testing::Ascii;
using testing::Hex;
using Buf = std::vector<uint8_t>;

// NIST SP 800-38A, F.2.1 / F.2.2 (CBC-AES128).
const Buf kNistKey = Hex("2b7e151628aed2a6abf7158809cf4f3c");
const Buf kNistIv = Hex("000102030405060708090a0b0c0d0e0f");
// Four blocks of 16 bytes, so the chaining from one block to the next is tested as well as the IV.
const Buf kNistPlain = Hex(
    "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710");
const Buf kNistCipher = Hex(
    "7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e22229516 3ff1caa1681fac09120eca307586e1a7");

// Replaces key and IV only; mode, mask and prefix marker keep their defaults.
CipherSettings NistSettings() {
  CipherSettings s;
  std::copy(kNistKey.begin(), kNistKey.end(), s.key.begin());
  std::copy(kNistIv.begin(), kNistIv.end(), s.iv.begin());
  return s;
}

// AES-CBC without padding from OpenSSL, for the padding block the NIST text has not.
Buf RawCbc(const Buf& key, const Buf& iv, const Buf& data) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data());
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  Buf out(data.size());
  int len = 0;
  // Callers add the padding themselves, so the length must be a multiple of 16. Whole blocks all
  // come out of this one call, leaving nothing for a final one.
  EVP_EncryptUpdate(ctx.get(), out.data(), &len, data.data(), int(data.size()));
  return out;
}

// NIST ciphertext followed by the PKCS#7 block that full padding adds.
Buf NistCipherPadded() {
  // The 64 bytes already fill whole blocks, so PKCS#7 adds a full block of sixteen 0x10 bytes, 80
  // in all.
  Buf padded = kNistPlain;
  padded.insert(padded.end(), 16, 0x10);
  Buf c = RawCbc(kNistKey, kNistIv, padded);
  EXPECT_EQ(Buf(c.begin(), c.begin() + 64), kNistCipher);  // checks the helper itself
  return c;
}

TEST(CipherFacadeTest, PassesThroughBeforeInitAndForNonZeroModes) {
  // Holds only while nothing earlier in the process has called Init with another mode.
  EXPECT_EQ(CipherFacade::GetMode(), CipherFacade::InitialMode);
  Buf data = Ascii("print('plain')");
  const uint8_t* storage = data.data();
  Buf out = CipherFacade::Decrypt(std::move(data));
  // Moving a vector hands over its storage, so an equal address shows that the bytes went in and
  // out without a new allocation.
  EXPECT_EQ(out.data(), storage);  // the same buffer, not a copy
  EXPECT_EQ(out, Ascii("print('plain')"));

  for (int32_t mode : {1, 10, -3}) {
    // Back to mode 0 on each pass, since enc has to be real ciphertext for the pass-through below
    // to prove anything.
    CipherFacade::Init(0);
    const Buf enc = CipherFacade::Encrypt(Ascii("abc"));
    EXPECT_NE(enc, Ascii("abc"));
    CipherFacade::Init(mode);
    EXPECT_EQ(CipherFacade::GetMode(), mode);
    Buf in = enc;
    const uint8_t* p = in.data();
    Buf back = CipherFacade::Decrypt(std::move(in), "boot.main");
    // Real ciphertext comes back untouched: a non-zero mode does not even try to decrypt it, and a
    // negative mode counts as non-zero.
    EXPECT_EQ(back.data(), p);
    EXPECT_EQ(CipherFacade::Encrypt(Ascii("abc")), Ascii("abc"));
  }
}

TEST(CipherFacadeTest, NistVectorsUnderConfiguredKey) {
  CipherFacade::Configure(NistSettings());
  CipherFacade::Init(0);
  const Buf padded = NistCipherPadded();
  EXPECT_EQ(CipherFacade::Encrypt(kNistPlain), padded);  // F.2.1, then one padding block
  EXPECT_EQ(CipherFacade::Decrypt(padded), kNistPlain);  // F.2.2
  // Takes its key and IV from the settings configured above.
  AesCipher aes;
  EXPECT_EQ(aes.Decrypt(padded), kNistPlain);
  // Only the key is passed, yet the result matches the NIST IV, so the IV still comes from the
  // configured settings.
  EXPECT_EQ(AesCipher::EncryptWithKey(kNistPlain, kNistKey), padded);
}

TEST(CipherFacadeTest, RoundTripsAndPaddedLengths) {
  // No Configure is needed, because a round trip must hold under whatever key and IV are current.
  CipherFacade::Init(0);
  for (size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 1000u}) {
    Buf data(n);
    for (size_t i = 0; i < n; ++i) data[i] = uint8_t(i * 7 + 1);
    const Buf enc = CipherFacade::Encrypt(data);
    // Padding adds 1 to 16 bytes: 15 gives 16, 16 gives 32, and empty input gives one block of
    // padding alone.
    EXPECT_EQ(enc.size(), 16 * (n / 16 + 1)) << n;
    EXPECT_EQ(CipherFacade::Decrypt(enc), data) << n;
  }
}

TEST(CipherFacadeTest, BadInputAndWrongKeyAreErrorsNamingTheSource) {
  CipherFacade::Init(0);
  // Nine bytes become one 16-byte block, so the first case below, which drops the last byte, has
  // 15.
  const Buf enc = CipherFacade::Encrypt(Ascii("return 42"));
  struct Case {
    const char* what;
    Buf data;
  };
  const Case cases[] = {
      {"length not a multiple of 16", Buf(enc.begin(), enc.end() - 1)},
      {"garbage with a bad padding", Buf(32, 0xEE)},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so that the count below covers this one failure alone.
    testing::LogCapture log;
    try {
      CipherFacade::Decrypt(c.data, "ui.login");
      ADD_FAILURE() << c.what << ": no error";
    } catch (const CipherError& e) {
      EXPECT_NE(std::string(e.what()).find("ui.login"), std::string::npos) << c.what;
    }
    EXPECT_EQ(log.Count(engine::LogType::Error, "ui.login"), 1u) << c.what << "\n" << log.Dump();
    // Comes after the log count, so nothing this call may log can disturb it.
    EXPECT_THROW(AesCipher().Decrypt(c.data), CipherError) << c.what;
  }
  // Another key: the padding does not check out, so no plaintext comes back.
  CipherSettings other;
  other.key[0] ^= 0x01;
  // Works on the next call: enc was made under the settings in force before this line and is now
  // decrypted with a different key.
  CipherFacade::Configure(other);
  testing::LogCapture log;
  EXPECT_THROW(CipherFacade::Decrypt(enc), CipherError);
  EXPECT_EQ(log.Errors(), 1u);
}

TEST(AesCipherTest, WrongKeySizeGivesNoResult) {
  const Buf data(16, 1);
  EXPECT_FALSE(AesCipher::EncryptWithKey(data, Buf(15)));
  EXPECT_FALSE(AesCipher::EncryptWithKey(data, Buf(32)));  // AES-128 only
  const auto enc = AesCipher::EncryptWithKey(data, Buf(16, 9));
  ASSERT_TRUE(enc);
  // Not the ciphertext handed back as if it were plaintext.
  EXPECT_FALSE(AesCipher::DecryptWithKey(*enc, Buf(15)));
  // An empty optional never equals a vector, so this fails as well when decryption gives nothing.
  EXPECT_EQ(AesCipher::DecryptWithKey(*enc, Buf(16, 9)), data);
}

TEST(CryptoUtilTest, CallerKeysOfEveryAesSize) {
  // The key length alone selects the AES variant here, while AesCipher takes 16-byte keys only.
  for (size_t keyLen : {16u, 24u, 32u}) {
    const Buf key(keyLen, 0x42), iv(16, 0x24), data = Ascii("some text for the toolbox");
    const auto enc = CryptoUtil::Encrypt(data, key, iv);
    ASSERT_TRUE(enc) << keyLen;
    EXPECT_EQ(CryptoUtil::Decrypt(*enc, key, iv), data) << keyLen;
  }
  EXPECT_EQ(CryptoUtil::Encrypt(kNistPlain, kNistKey, kNistIv), NistCipherPadded());
}

TEST(CryptoUtilTest, FailuresAreLoggedAndGiveNothing) {
  const Buf data(20, 3);
  struct Case {
    const char* what;
    Buf key, iv;
  };
  // Each case has one wrong size and one right size, so key and IV are checked independently.
  for (const Case& c : {Case{"key of 20 bytes", Buf(20), Buf(16)}, Case{"IV of 8 bytes", Buf(16), Buf(8)}}) {
    testing::LogCapture log;
    EXPECT_FALSE(CryptoUtil::Encrypt(data, c.key, c.iv)) << c.what;
    EXPECT_FALSE(CryptoUtil::Decrypt(Buf(32), c.key, c.iv)) << c.what;
    // One entry from Encrypt and one from Decrypt.
    EXPECT_EQ(log.Errors(), 2u) << c.what;
  }
  testing::LogCapture log;
  EXPECT_FALSE(CryptoUtil::Decrypt(Buf(17), Buf(16), Buf(16)));
  EXPECT_FALSE(CryptoUtil::Decrypt(Buf(32, 0xEE), Buf(16), Buf(16)));
  // The key text has 9 characters and so 9 bytes; text keys are neither filled up nor hashed to a
  // valid size.
  EXPECT_FALSE(CryptoUtil::EncryptText("x", "short key", "0123456789abcdef"));
  EXPECT_EQ(log.Errors(), 3u);
}

TEST(CryptoUtilTest, TextOperationsUseUtf8AndBase64) {
  const auto text = CryptoUtil::EncryptText("héllo", "0123456789abcdef", "fedcba9876543210");
  ASSERT_TRUE(text);
  const auto raw = CryptoUtil::Base64Decode(*text);
  ASSERT_TRUE(raw);
  // The key and IV texts are used as 16 raw bytes each, not read as hex digits, and the result is
  // the Base64 form of the plain ciphertext.
  EXPECT_EQ(CryptoUtil::Decrypt(*raw, Ascii("0123456789abcdef"), Ascii("fedcba9876543210")), Ascii("héllo"));

  const auto builtIn = CryptoUtil::EncryptTextBuiltIn("héllo wörld");
  ASSERT_TRUE(builtIn);
  EXPECT_EQ(CryptoUtil::DecryptTextBuiltIn(*builtIn), "héllo wörld");
  testing::LogCapture log;
  EXPECT_FALSE(CryptoUtil::DecryptTextBuiltIn("not base64!"));
  EXPECT_EQ(log.Errors(), 1u);
}

TEST(CryptoUtilTest, BuiltInPairDerivesTheIvFromKeyAndMask) {
  CipherSettings s;
  // Puts the facade on the same settings as the local s, from which the expected IV is worked out
  // below.
  CipherFacade::Configure(s);
  Buf iv(s.iv.begin(), s.iv.end());
  // Only the first 8 IV bytes are replaced by key XOR mask; the last 8 stay as configured.
  for (size_t i = 0; i < 8; ++i) iv[i] = uint8_t(s.key[i] ^ s.mask[i]);
  const Buf key(s.key.begin(), s.key.end());
  const Buf data = Ascii("built-in pair data, longer than one block");
  const auto enc = CryptoUtil::EncryptBuiltIn(data);
  ASSERT_TRUE(enc);
  // The expected padding is built by hand: 41 bytes leave 41 % 16 = 9, so 7 bytes of value 7 bring
  // the length to 48.
  EXPECT_EQ(*enc, RawCbc(key, iv, [&] {
              Buf p = data;
              p.insert(p.end(), 16 - data.size() % 16, uint8_t(16 - data.size() % 16));
              return p;
            }()));
  // AesCipher uses the configured IV as it stands, so data from one pair must not be given to the
  // other for decryption.
  EXPECT_NE(*enc, AesCipher().Encrypt(data));
  EXPECT_EQ(CryptoUtil::DecryptBuiltIn(*enc), data);
  EXPECT_EQ(CryptoUtil::DecryptToTextBuiltIn(*enc), "built-in pair data, longer than one block");
}

TEST(CryptoUtilTest, StripPrefix) {
  CipherSettings s;
  s.prefixMarker = {'A', 'B', 'C'};
  CipherFacade::Configure(s);
  const Buf marker3 = Ascii("ABC"), marker4 = Ascii("ABCx"), other = Ascii("ABDxy");
  // Input that is the marker and nothing more comes back whole; the marker is cut only when
  // something follows it. The result points into the caller's buffer, which must outlive it.
  EXPECT_EQ(CryptoUtil::StripPrefix(marker3).data(), marker3.data());
  EXPECT_EQ(CryptoUtil::StripPrefix(marker3).size(), 3u);
  auto rest = CryptoUtil::StripPrefix(marker4);
  EXPECT_EQ(Buf(rest.begin(), rest.end()), Ascii("x"));
  // Differs from the marker in the third byte, so a partial match removes nothing.
  EXPECT_EQ(CryptoUtil::StripPrefix(other).size(), other.size());
}

TEST(CryptoUtilTest, EncryptFileReplacesOnlyWhenComplete) {
  testing::TempDir dir;
  const Buf key(16, 5), iv(16, 6);
  const auto script = dir.Write("a/script.lua", "return { answer = 42 }\n");
  // In place: the source is read whole before anything is written.
  ASSERT_TRUE(CryptoUtil::EncryptFile(script, script, key, iv));
  const std::string stored = testing::TempDir::Read(script);
  EXPECT_EQ(CryptoUtil::Decrypt(Ascii(stored), key, iv), Ascii("return { answer = 42 }\n"));

  // A cipher failure leaves an existing destination as it was.
  const auto dest = dir.Write("out.bin", "previous");
  // A 7-byte key is a cipher failure and gives false, while the missing source and the missing
  // folder below throw runtime_error.
  EXPECT_FALSE(CryptoUtil::EncryptFile(script, dest, Buf(7), iv));
  EXPECT_EQ(testing::TempDir::Read(dest), "previous");
  EXPECT_THROW(CryptoUtil::EncryptFile(dir / "missing.lua", dest, key, iv), std::runtime_error);
  EXPECT_THROW(CryptoUtil::EncryptFile(script, dir / "no/such/folder/x", key, iv), std::runtime_error);
  EXPECT_EQ(testing::TempDir::Read(dest), "previous");

  ASSERT_TRUE(CryptoUtil::EncryptFileBuiltIn(script, dest));
  // The script was encrypted in place above, so this adds a second layer, and taking it off gives
  // the stored ciphertext rather than the Lua text.
  EXPECT_EQ(CryptoUtil::DecryptBuiltIn(Ascii(testing::TempDir::Read(dest))), Ascii(stored));
  // Only the destination itself is left behind, no temporary files.
  size_t files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) files += e.is_regular_file();
  // The script and out.bin.
  EXPECT_EQ(files, 2u);
}

TEST(CryptoUtilTest, Base64AndMd5Vectors) {
  // Lengths 0 to 6 cover each remainder modulo 3 and so each padding form: none, two signs and one
  // sign.
  const std::pair<const char*, const char*> base64[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : base64) {
    EXPECT_EQ(CryptoUtil::Base64Encode(Ascii(plain)), encoded);
    EXPECT_EQ(CryptoUtil::Base64Decode(encoded), Ascii(plain));
  }
  // The decoder is strict: it refuses short or misplaced padding, foreign characters, data after
  // the padding, and blanks or line ends that other decoders skip.
  for (const char* bad : {"Zg=", "Zg=a", "Z===", "Zm9v!A==", "Zg==Zg==", " Zg=", "Zm9vYmFy\n"}) {
    EXPECT_FALSE(CryptoUtil::Base64Decode(bad)) << bad;
  }
  EXPECT_EQ(CryptoUtil::Md5Hex({}), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(CryptoUtil::Md5Hex(Ascii("abc")), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(CipherSettingsTest, JsonOverridesAndErrorsNeverShowValues) {
  // The IV is written with upper-case digits and the key with lower-case ones, so both must be
  // accepted.
  auto s = CipherSettings::FromJson(
      R"({"key":"2b7e151628aed2a6abf7158809cf4f3c","iv":"000102030405060708090A0B0C0D0E0F","mode":3})");
  ASSERT_TRUE(s);
  EXPECT_EQ(Buf(s->key.begin(), s->key.end()), kNistKey);
  EXPECT_EQ(Buf(s->iv.begin(), s->iv.end()), kNistIv);
  EXPECT_EQ(s->mode, 3);
  // A field missing from the JSON keeps its default.
  EXPECT_EQ(s->mask, CipherSettings{}.mask);
  struct Case {
    const char* json;
    const char* reason;
  };
  // 4294967296 is 2^32, which would turn into mode 0 if cut to 32 bits, so the range has to be
  // checked before narrowing.
  for (const Case& c : {Case{R"({"key":"2b7e15"})", "\"key\""}, Case{R"({"iv":"zz0102030405060708090a0b0c0d0e0f"})", "\"iv\""},
                        Case{R"({"mode":"0"})", "\"mode\""}, Case{R"({"mode":4294967296})", "\"mode\""},
                        Case{"[1]", "object"}, Case{"{", "object"}}) {
    std::string error;
    EXPECT_FALSE(CipherSettings::FromJson(c.json, &error)) << c.json;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // The message names the field but must not repeat its value, since key material would then end
    // up in logs.
    EXPECT_EQ(error.find("2b7e15"), std::string::npos) << error;
  }
  testing::TempDir dir;
  std::string error;
  EXPECT_TRUE(CipherSettings::LoadFile(dir.Write("c.json", R"({"mode":0})")));
  EXPECT_FALSE(CipherSettings::LoadFile(dir / "none.json", &error));
  EXPECT_NE(error.find("none.json"), std::string::npos);
}

}  // namespace
}  // namespace kestrel::net::crypto
