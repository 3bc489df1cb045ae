#pragma once
// Key material of the script cipher and the symmetric toolbox. The values are
// settings: the defaults below are this project's own, and a deployment that
// enciphers its scripts with other values supplies them from a settings file.
// They must match the values the script files were enciphered with. Never log them.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrel::net::crypto {

struct CipherSettings {
  /// AES-128 key of the script cipher and of the toolbox's built-in pair.
  std::array<uint8_t, 16> key = {0xc3, 0x23, 0xa5, 0x10, 0x23, 0x4b, 0x83, 0x17,
                                 0x04, 0xc1, 0x4e, 0x46, 0x8a, 0x98, 0x41, 0xc6};
  /// CBC initialisation vector of the script cipher.
  std::array<uint8_t, 16> iv = {0xce, 0x86, 0x01, 0x7b, 0xe5, 0x39, 0xd9, 0x0c,
                                0x94, 0x4c, 0xcf, 0xd1, 0x62, 0xd3, 0xf9, 0x83};
  /// Mixed into the first 8 IV bytes of the toolbox's built-in pair.
  std::array<uint8_t, 16> mask = {0x72, 0x86, 0xe3, 0x27, 0x73, 0x6c, 0x0b, 0x0c,
                                  0x0d, 0xae, 0x2a, 0x7d, 0x4f, 0x25, 0x25, 0xf0};
  /// Leading marker that CryptoUtil::StripPrefix removes.
  std::array<uint8_t, 3> prefixMarker = {'K', 'S', 'C'};
  /// The script cipher mode scripts are enciphered with (0: AES-128-CBC, other:
  /// stored as they are). Build tools read it; the client takes its mode from
  /// its client settings.
  int32_t mode = 0;

  /// Reads a JSON object with any of "key", "iv", "mask" (32 hex digits each),
  /// "prefixMarker" (6 hex digits) and "mode" (integer); absent members keep
  /// their defaults. A settings asset (the client's "settings/ScriptCipher")
  /// is read from its "fields" object, so the build tools and the client share
  /// one file. None, with a reason in `error`, for malformed input.
  static std::optional<CipherSettings> FromJson(std::string_view text, std::string* error = nullptr);
  static std::optional<CipherSettings> LoadFile(const std::filesystem::path& path, std::string* error = nullptr);

  /// Exactly 2 * N hex digits into N bytes; false (out untouched) otherwise.
  static bool ParseHex(std::string_view hex, std::span<uint8_t> out);
};

}  // namespace kestrel::net::crypto
