#pragma once
// The script module "_vantelsdk_crypt": small keys, hashes, encodings and
// ciphers the scripts use for their own protocols. 64-bit values travel as
// 8-byte little-endian strings. DES and RC4 come from OpenSSL's legacy
// provider, loaded once into a library context of this module's own; they,
// the 64-bit group and hmac64 serve the scripts' existing protocols only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct lua_State;

extern "C" int luaopen__vantelsdk_crypt(lua_State* L);

namespace kestrel::platform::sdk::crypt {

std::string HashKey(std::string_view text);
/// 8 random bytes whose XOR is never 0.
std::string RandomKey();
/// Nothing and `error` set when the input is refused (the script error's text).
std::optional<std::string> DesEncode(std::string_view key, std::string_view text, std::string* error);
std::optional<std::string> DesDecode(std::string_view key, std::string_view data, std::string* error);
std::string HexEncode(std::string_view bytes);
std::optional<std::string> HexDecode(std::string_view text, std::string* error);
std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);
uint64_t Hmac64(uint64_t x, uint64_t y);
/// a^b mod 2^64 - 59, exact; b must not be 0.
uint64_t PowMod(uint64_t a, uint64_t b);
inline constexpr uint64_t kDhPrime = 0xFFFFFFFFFFFFFFC5ull;
inline constexpr uint64_t kDhGenerator = 5;
std::string Sha1(std::string_view text);
std::string HmacSha1(std::string_view key, std::string_view text);
/// The whole text's MD5 as 32 lower-case hex characters.
std::string Md5Hex(std::string_view text);
/// Whether the legacy ciphers (DES, RC4) could be loaded.
bool LegacyCiphersAvailable();

}  // namespace kestrel::platform::sdk::crypt
