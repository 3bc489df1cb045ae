/*
 * Provides the script module for hashing, ciphers, key exchange and text encodings. The upper half
 * works on plain byte strings and reports failure through an empty optional and an error text; the
 * lower half wraps those functions for Lua, checking arguments and turning failures into Lua
 * errors. Eight-byte strings stand for 64-bit numbers, low byte first, because the scripts pass
 * them as strings. DES and RC4 depend on a separately loaded OpenSSL provider and report an error
 * without it, while the other functions work regardless.
 */
#include "platform/sdk/modules/CryptModule.h"

#include <array>
#include <cstring>
#include <mutex>

#include <lua.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include "platform/sdk/core/SdkBundle.h"

namespace kestrel::platform::sdk::crypt {

namespace {

// Registry name of the metatable that marks RC4 userdata; LRc4Crypt and LRc4Free recognise their
// argument by it.
constexpr const char* kRc4Meta = "vantelsdk_rc4_key";

// Assembles the value byte by byte, so neither host byte order nor alignment matters: 01 02 00 00
// gives 513.
uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Inverse of U64Of: the low half comes first, so 1 becomes the byte 01 followed by seven zero
// bytes.
std::string U64Bytes(uint64_t v) {
  std::string out;
  PutLe32(out, static_cast<uint32_t>(v));
  PutLe32(out, static_cast<uint32_t>(v >> 32));
  return out;
}

// Reads eight bytes without checking, so s must have at least that many; U64Arg verifies the
// length and HashKey always returns eight.
uint64_t U64Of(std::string_view s) {
  auto* p = reinterpret_cast<const unsigned char*>(s.data());
  return static_cast<uint64_t>(Le32(p)) | static_cast<uint64_t>(Le32(p + 4)) << 32;
}

// DES and RC4 live in OpenSSL's legacy provider, loaded into a library
// context of their own so the rest of the process keeps its default set.
struct Legacy {
  OSSL_LIB_CTX* ctx = nullptr;
  EVP_CIPHER* des = nullptr;
  EVP_CIPHER* rc4 = nullptr;
  Legacy() {
    ctx = OSSL_LIB_CTX_new();
    // On failure both ciphers stay null, which is what users of this structure test for.
    if (!ctx || !OSSL_PROVIDER_load(ctx, "legacy")) return;
    des = EVP_CIPHER_fetch(ctx, "DES-ECB", nullptr);
    rc4 = EVP_CIPHER_fetch(ctx, "RC4", nullptr);
  }
};

const Legacy& TheLegacy() {
  // The initialiser runs once even under concurrent first use, so a missing provider is logged a
  // single time. The object is never freed, and its cipher pointers stay valid for the process.
  static auto* legacy = [] {
    auto* l = new Legacy();
    if (!l->des || !l->rc4) SdkLogError("crypt: OpenSSL's legacy provider is missing: DES and RC4 are unavailable");
    return l;
  }();
  return *legacy;
}

constexpr const char* kNoLegacy = "DES and RC4 need OpenSSL's legacy provider, which could not be loaded";

// Runs DES in ECB mode over whole blocks. The key must be 8 bytes, because OpenSSL gets only a
// pointer to it, and error must not be null. With padding switched off no final call is needed,
// but data must be a multiple of 8 bytes; the length check below rejects a partial block.
std::optional<std::string> DesRun(std::string_view key, std::string_view data, bool encrypt, std::string* error) {
  const Legacy& l = TheLegacy();
  if (!l.des) {
    *error = kNoLegacy;
    return std::nullopt;
  }
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  std::string out(data.size(), '\0');
  int n = 0;
  bool ok = c && EVP_CipherInit_ex2(c, l.des, reinterpret_cast<const unsigned char*>(key.data()), nullptr, encrypt ? 1 : 0, nullptr) &&
            EVP_CIPHER_CTX_set_padding(c, 0) &&
            EVP_CipherUpdate(c, reinterpret_cast<unsigned char*>(out.data()), &n,
                             reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  // Accepts null, so this also covers a failed allocation.
  EVP_CIPHER_CTX_free(c);
  if (!ok || static_cast<size_t>(n) != data.size()) {
    *error = "DES failed";
    return std::nullopt;
  }
  return out;
}

std::string KeySizeError(size_t size) { return "Invalid key size " + std::to_string(size) + ", need 8 bytes"; }

// The MD5 compression function's 64 steps, without adding the start state.
constexpr std::array<uint32_t, 64> kSine = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// Four rotation amounts for each of the four rounds. Step 21 is in round 1 at position 1, so it
// uses entry 5, a rotation by 9.
constexpr std::array<int, 16> kShift = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

// s must lie between 1 and 31, since a shift by 32 is undefined; the table's values run from 4 to
// 23.
uint32_t Rotl(uint32_t v, int s) { return (v << s) | (v >> (32 - s)); }

}  // namespace

// Runs two independent 32-bit hashes over the text and joins them into eight bytes, h1 first.
// Arithmetic wraps modulo 2^32. For "a", h1 is 5381 * 33 + 97 = 177670. An empty text yields the
// two start values.
std::string HashKey(std::string_view text) {
  uint32_t h1 = 5381, h2 = 1315423911u;
  // Reading bytes as unsigned keeps values from 0x80 up positive, so the result does not depend on
  // the platform's char type.
  for (unsigned char b : text) {
    h1 = h1 * 33 + b;
    h2 ^= (h2 << 5) + b + (h2 >> 2);
  }
  std::string out;
  PutLe32(out, h1);
  PutLe32(out, h2);
  return out;
}

std::string RandomKey() {
  unsigned char b[8] = {};
  if (RAND_bytes(b, sizeof b) != 1) {
    // No entropy source at all: nothing safe to hand out, so fail loudly.
    throw std::runtime_error("no random bytes are available");
  }
  // A non-zero XOR of the eight bytes also means the key is not all zeros, so dhexchange, which
  // refuses 0, accepts every key made here.
  unsigned char x = 0;
  for (unsigned char c : b) x ^= c;
  // Flipping the low bit always makes the XOR non-zero; setting it would not
  // when it is already set.
  if (x == 0) b[0] ^= 1;
  return std::string(reinterpret_cast<char*>(b), sizeof b);
}

std::optional<std::string> DesEncode(std::string_view key, std::string_view text, std::string* error) {
  if (key.size() != 8) {
    *error = KeySizeError(key.size());
    return std::nullopt;
  }
  std::string padded(text);
  // The marker is always added, so the decoder can find the end of the text: 5 bytes become 8 (80
  // 00 00 appended), while 8 bytes grow to 16 and an empty text to 8.
  padded += '\x80';
  while (padded.size() % 8) padded += '\0';
  return DesRun(key, padded, true, error);
}

std::optional<std::string> DesDecode(std::string_view key, std::string_view data, std::string* error) {
  if (key.size() != 8) {
    *error = KeySizeError(key.size());
    return std::nullopt;
  }
  // DesEncode produces at least one block, so an empty input cannot be its output.
  if (data.empty() || data.size() % 8) {
    *error = "Invalid des crypt text length " + std::to_string(data.size());
    return std::nullopt;
  }
  std::optional<std::string> plain = DesRun(key, data, false, error);
  if (!plain) return std::nullopt;
  size_t end = plain->size();
  // The marker must lie in the last block, so the search goes back over zero bytes for at most 8
  // positions. For a block ending in 80 00 00, i stops just after the 80.
  size_t stop = end - 8;
  size_t i = end;
  while (i > stop && (*plain)[i - 1] == '\0') --i;
  // Either the whole block was zeros or the last non-zero byte is not the marker; a wrong key
  // usually ends up here too.
  if (i == stop || static_cast<unsigned char>((*plain)[i - 1]) != 0x80) {
    *error = "Invalid des crypt text";
    return std::nullopt;
  }
  // Cuts the marker and the zeros after it; zeros before the marker belong to the text and
  // survive.
  plain->resize(i - 1);
  return plain;
}

std::string HexEncode(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::optional<std::string> HexDecode(std::string_view text, std::string* error) {
  if (text.size() % 2) {
    *error = "Invalid hex text size " + std::to_string(text.size());
    return std::nullopt;
  }
  // Only lower-case digits count, matching HexEncode's output; "AB" is refused while "ab" gives
  // the byte 171.
  auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = value(text[i]), lo = value(text[i + 1]);
    if (hi < 0 || lo < 0) {
      *error = "Invalid hex text";
      return std::nullopt;
    }
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

std::string Base64Encode(std::string_view bytes) {
  // Four characters for every started group of three bytes: 5 bytes need 8. EVP_EncodeBlock also
  // writes a closing zero, which lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

// Decodes groups of four characters. Characters outside the alphabet are skipped, except after the
// last group, where they make the text invalid.
std::optional<std::string> Base64Decode(std::string_view text) {
  static const std::array<int, 256> table = [] {
    std::array<int, 256> t{};
    t.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = i;
    // 64 lies just beyond the 6-bit values, so padding can be told from data.
    t['='] = 64;
    return t;
  }();
  std::string out;
  int group[4];
  int count = 0;
  size_t groupEnd = 0;  // just after the last complete group
  for (size_t i = 0; i < text.size(); ++i) {
    int v = table[static_cast<unsigned char>(text[i])];
    if (v < 0) continue;
    group[count++] = v;
    if (count < 4) continue;
    count = 0;
    groupEnd = i + 1;
    bool pad2 = group[2] == 64, pad3 = group[3] == 64;
    // Padding may fill only the last place or the last two places of a group.
    if (group[0] == 64 || group[1] == 64 || (pad2 && !pad3)) return std::nullopt;
    uint32_t bits = static_cast<uint32_t>(group[0]) << 18 | static_cast<uint32_t>(group[1]) << 12;
    if (pad2) {
      // Two characters carry 12 bits for one byte, and the spare four must be zero. "QQ==" gives
      // "A", while "QR==" is refused, so one byte has just one accepted spelling.
      if (group[1] & 0x0F) return std::nullopt;
      out += static_cast<char>(bits >> 16);
    } else if (pad3) {
      // Here 18 bits carry two bytes, leaving two spare bits: "QUI=" gives "AB" and "QUJ=" is
      // refused.
      if (group[2] & 0x03) return std::nullopt;
      bits |= static_cast<uint32_t>(group[2]) << 6;
      out += static_cast<char>(bits >> 16);
      out += static_cast<char>((bits >> 8) & 0xFF);
    } else {
      bits |= static_cast<uint32_t>(group[2]) << 6 | static_cast<uint32_t>(group[3]);
      out += static_cast<char>(bits >> 16);
      out += static_cast<char>((bits >> 8) & 0xFF);
      out += static_cast<char>(bits & 0xFF);
    }
  }
  // Fails on an unfinished group and on anything left after the last complete one.
  if (count != 0 || groupEnd != text.size()) return std::nullopt;
  return out;
}

// Mixes two 64-bit numbers by running MD5's 64 steps over one block that repeats them four times,
// then folds the four state words into 64 bits. The arguments are not interchangeable, as they
// fill different words of the block. Despite the name, this is not the standard HMAC construction.
uint64_t Hmac64(uint64_t x, uint64_t y) {
  uint32_t x0 = static_cast<uint32_t>(x), x1 = static_cast<uint32_t>(x >> 32);
  uint32_t y0 = static_cast<uint32_t>(y), y1 = static_cast<uint32_t>(y >> 32);
  uint32_t w[16];
  for (int i = 0; i < 16; i += 4) {
    w[i] = x1;
    w[i + 1] = x0;
    w[i + 2] = y1;
    w[i + 3] = y0;
  }
  uint32_t a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (b & d) | (c & ~d);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // g picks the message word and the table index picks the rotation by round and by position
    // within it.
    uint32_t next = b + Rotl(a + f + kSine[static_cast<size_t>(i)] + w[g], kShift[static_cast<size_t>((i / 16) * 4 + i % 4)]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  return static_cast<uint64_t>(c ^ d) | static_cast<uint64_t>(a ^ b) << 32;
}

// Computes a to the power b modulo kDhPrime by squaring. For b = 5 the half is a^2, squaring gives
// a^4 and the odd bit multiplies in a once more. b must not be 0, because halving would never
// reach the base case; both script callers refuse 0 first.
uint64_t PowMod(uint64_t a, uint64_t b) {
  if (b == 1) return a;
  uint64_t half = PowMod(a, b >> 1);
  // The product of two 64-bit numbers needs 128 bits before it is reduced.
  auto r = static_cast<uint64_t>(static_cast<unsigned __int128>(half) * half % kDhPrime);
  if (b & 1) r = static_cast<uint64_t>(static_cast<unsigned __int128>(r) * a % kDhPrime);
  return r;
}

// Returns the 20 raw digest bytes, unlike Md5Hex, which returns 32 hex characters.
std::string Sha1(std::string_view text) {
  unsigned char md[20];
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), md, &n, EVP_sha1(), nullptr);
  return std::string(reinterpret_cast<char*>(md), n);
}

std::string HmacSha1(std::string_view key, std::string_view text) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
       text.size(), md, &n);
  return std::string(reinterpret_cast<char*>(md), n);
}

std::string Md5Hex(std::string_view text) {
  unsigned char md[16];
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), md, &n, EVP_md5(), nullptr);
  return HexEncode(std::string_view(reinterpret_cast<char*>(md), n));
}

bool LegacyCiphersAvailable() { return TheLegacy().des && TheLegacy().rc4; }

namespace {

// --- script functions -------------------------------------------------------------

std::string_view Arg(lua_State* L, int index) {
  // Lua strings may contain zero bytes, so the length comes from Lua. The view points into Lua's
  // memory and stays valid only while the argument remains on the stack. A value that is neither a
  // string nor a number raises a Lua error.
  size_t n = 0;
  const char* s = luaL_checklstring(L, index, &n);
  return {s, n};
}

int Push(lua_State* L, std::string_view bytes) {
  lua_pushlstring(L, bytes.data(), bytes.size());
  return 1;
}

/// Pushes the result, or raises the error (after every local is gone).
int PushOrRaise(lua_State* L, std::optional<std::string> result, const std::string& error) {
  if (result) return Push(L, *result);
  lua_pushstring(L, error.c_str());
  return lua_error(L);
}

uint64_t U64Arg(lua_State* L, int index, const char* message) {
  std::string_view s = Arg(L, index);
  if (s.size() != 8) luaL_error(L, "%s", message);
  return U64Of(s);
}

int LHashKey(lua_State* L) { return Push(L, HashKey(Arg(L, 1))); }
int LRandomKey(lua_State* L) {
  std::string key;
  // A C++ exception must not travel through Lua's C frames, so it is turned into a Lua error here.
  try {
    key = RandomKey();
  } catch (const std::exception& e) {
    lua_pushstring(L, e.what());
    return lua_error(L);
  }
  return Push(L, key);
}
int LDesEncode(lua_State* L) {
  std::string error;
  auto r = DesEncode(Arg(L, 1), Arg(L, 2), &error);
  return PushOrRaise(L, std::move(r), error);
}
int LDesDecode(lua_State* L) {
  std::string error;
  auto r = DesDecode(Arg(L, 1), Arg(L, 2), &error);
  return PushOrRaise(L, std::move(r), error);
}
int LHexEncode(lua_State* L) { return Push(L, HexEncode(Arg(L, 1))); }
int LHexDecode(lua_State* L) {
  std::string error;
  auto r = HexDecode(Arg(L, 1), &error);
  return PushOrRaise(L, std::move(r), error);
}
int LHmac64(lua_State* L) {
  uint64_t x = U64Arg(L, 1, "Invalid uint64 x");
  uint64_t y = U64Arg(L, 2, "Invalid uint64 y");
  return Push(L, U64Bytes(Hmac64(x, y)));
}
int LDhExchange(lua_State* L) {
  uint64_t x = U64Arg(L, 1, "Invalid dh uint64 key");
  if (x == 0) return luaL_error(L, "Can't be 0");
  // Gives the public half for the secret x. Two sides that exchange these and pass them to
  // dhsecret with their own secrets arrive at the same number.
  return Push(L, U64Bytes(PowMod(kDhGenerator, x)));
}
int LDhSecret(lua_State* L) {
  uint64_t p = U64Arg(L, 1, "Invalid uint64 x");
  uint64_t x = U64Arg(L, 2, "Invalid uint64 y");
  if (p == 0 || x == 0) return luaL_error(L, "Can't be 0");
  if (p > kDhPrime) p -= kDhPrime;
  return Push(L, U64Bytes(PowMod(p, x)));
}
int LBase64Encode(lua_State* L) { return Push(L, Base64Encode(Arg(L, 1))); }
int LBase64Decode(lua_State* L) { return PushOrRaise(L, Base64Decode(Arg(L, 1)), "Invalid base64 text"); }
int LSha1(lua_State* L) { return Push(L, Sha1(Arg(L, 1))); }
int LHmacSha1(lua_State* L) { return Push(L, HmacSha1(Arg(L, 1), Arg(L, 2))); }
int LHmacHash(lua_State* L) {
  uint64_t key = U64Arg(L, 1, "Invalid uint64 key");
  // The text is first reduced to 64 bits, and the key goes in as the second operand, the reverse
  // of the script's argument order.
  return Push(L, U64Bytes(Hmac64(U64Of(HashKey(Arg(L, 2))), key)));
}

// Content of a Lua userdata that owns its native cipher context; the metatable's __gc releases it.
struct Rc4Key {
  EVP_CIPHER_CTX* ctx;
};

int LRc4Key(lua_State* L) {
  std::string_view key = Arg(L, 1);
  if (key.empty()) return luaL_error(L, "Invalid rc4 key: empty");
  const Legacy& l = TheLegacy();
  if (!l.rc4) return luaL_error(L, "%s", kNoLegacy);
  auto* obj = static_cast<Rc4Key*>(lua_newuserdata(L, sizeof(Rc4Key)));
  // Nulled before the metatable is attached, so that a collection before the context exists finds
  // nothing to free.
  obj->ctx = nullptr;
  luaL_setmetatable(L, kRc4Meta);
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  obj->ctx = c;  // freed by the collector from here on
  // The cipher is selected without a key first, because the key length must be set before the key
  // is supplied; otherwise OpenSSL would assume its default length.
  bool ok = c && EVP_CipherInit_ex2(c, l.rc4, nullptr, nullptr, 1, nullptr) &&
            EVP_CIPHER_CTX_set_key_length(c, static_cast<int>(key.size())) > 0 &&
            EVP_CipherInit_ex2(c, nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr, 1, nullptr);
  if (!ok) return luaL_error(L, "rc4 key schedule failed");
  return 1;
}

// Serves both rc4_encrypt and rc4_decrypt, since RC4 XORs the text with a key stream either way.
// Each call advances the stream held in the key object: 3 bytes and then 5 come out as 8 bytes in
// one call would. Decrypting therefore needs a separate key object, made from the same key and
// used from the start.
int LRc4Crypt(lua_State* L) {
  std::string_view text = Arg(L, 1);
  auto* obj = static_cast<Rc4Key*>(luaL_testudata(L, 2, kRc4Meta));
  if (!obj || !obj->ctx) return luaL_argerror(L, 2, "'rc4_key' expected.");
  std::string out(text.size(), '\0');
  int n = 0;
  // An empty text skips the cipher, leaves the stream where it was and returns an empty string.
  if (!text.empty() && !EVP_CipherUpdate(obj->ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                                         reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()))) {
    return luaL_error(L, "rc4 failed");
  }
  return Push(L, out);
}

int LRc4Free(lua_State* L) {
  auto* obj = static_cast<Rc4Key*>(luaL_testudata(L, 1, kRc4Meta));
  if (obj && obj->ctx) {
    EVP_CIPHER_CTX_free(obj->ctx);
    // Makes a second run harmless and lets LRc4Crypt refuse the object afterwards. Scripts can
    // reach __gc by name, because the metatable is its own __index.
    obj->ctx = nullptr;
  }
  return 0;
}

// The whole text's digest (a text cut at its first zero byte would make all
// texts with one prefix collide).
int LMd5(lua_State* L) { return Push(L, Md5Hex(Arg(L, 1))); }

const luaL_Reg kFunctions[] = {
    {"hashkey", LHashKey},         {"randomkey", LRandomKey},       {"desencode", LDesEncode},
    {"desdecode", LDesDecode},     {"hexencode", LHexEncode},       {"hexdecode", LHexDecode},
    {"hmac64", LHmac64},           {"dhexchange", LDhExchange},     {"dhsecret", LDhSecret},
    {"base64encode", LBase64Encode}, {"base64decode", LBase64Decode}, {"sha1", LSha1},
    {"hmac_sha1", LHmacSha1},      {"hmac_hash", LHmacHash},        {"rc4_key", LRc4Key},
    {"rc4_encrypt", LRc4Crypt},    {"rc4_decrypt", LRc4Crypt},      {"md5", LMd5},
    {nullptr, nullptr}};

}  // namespace

}  // namespace kestrel::platform::sdk::crypt

extern "C" int luaopen__vantelsdk_crypt(lua_State* L) {
  using namespace kestrel::platform::sdk::crypt;
  luaL_checkversion(L);
  (void)LegacyCiphersAvailable();  // loads the provider once, logging when it is missing
  // The metatable is filled only when newly created, so opening the module again in the same state
  // reuses it. It is pushed in both cases, hence the pop below.
  if (luaL_newmetatable(L, kRc4Meta)) {
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, LRc4Free);  // the cipher state is native memory
    lua_setfield(L, -2, "__gc");
  }
  lua_pop(L, 1);
  luaL_newlib(L, kFunctions);
  return 1;
}
