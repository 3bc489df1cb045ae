#pragma once
// Symmetric toolbox: AES-CBC with PKCS#7 padding on byte arrays, texts (UTF-8
// in, Base64 out) and files, with a caller's key and IV or with the built-in
// pair (the configured key, and the configured IV whose first 8 bytes are
// key XOR mask). Also Base64 (RFC 4648, standard alphabet, padded) and MD5.
//
// Failures are logged and give none; nothing returns undeciphered input as if
// it had been deciphered.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "net/crypto/Bytes.h"

namespace kestrel::net::crypto {

class CryptoUtil {
 public:
  /// Key of 16, 24 or 32 bytes, IV of 16.
  static std::optional<Bytes> Encrypt(std::span<const uint8_t> data, std::span<const uint8_t> key,
                                      std::span<const uint8_t> iv);
  static std::optional<Bytes> Decrypt(std::span<const uint8_t> data, std::span<const uint8_t> key,
                                      std::span<const uint8_t> iv);
  /// Base64 of Encrypt(UTF-8 of text) with the UTF-8 bytes of the key and IV texts.
  static std::optional<std::string> EncryptText(std::string_view text, std::string_view keyText,
                                                std::string_view ivText);

  /// Enciphers the source file into the destination. The destination is
  /// replaced only once the result is complete, so a failure leaves it as it
  /// was and source and destination may be the same file. A cipher failure is
  /// logged and gives false; file failures throw std::runtime_error.
  static bool EncryptFile(const std::filesystem::path& source, const std::filesystem::path& destination,
                          std::span<const uint8_t> key, std::span<const uint8_t> iv);

  /// The data without a leading prefix marker (a view into it); data shorter
  /// than 4 bytes, or without the marker, comes back whole.
  static std::span<const uint8_t> StripPrefix(std::span<const uint8_t> data);

  static std::optional<Bytes> EncryptBuiltIn(std::span<const uint8_t> data);
  static std::optional<Bytes> DecryptBuiltIn(std::span<const uint8_t> data);
  /// Base64 of EncryptBuiltIn(UTF-8 of text).
  static std::optional<std::string> EncryptTextBuiltIn(std::string_view text);
  /// Inverse of EncryptTextBuiltIn: Base64 text to the deciphered UTF-8 text.
  static std::optional<std::string> DecryptTextBuiltIn(std::string_view base64Text);
  /// DecryptBuiltIn of the data, as UTF-8 text.
  static std::optional<std::string> DecryptToTextBuiltIn(std::span<const uint8_t> data);
  static bool EncryptFileBuiltIn(const std::filesystem::path& source, const std::filesystem::path& destination);

  static std::string Base64Encode(std::span<const uint8_t> data);
  /// None for text that is not padded standard Base64.
  static std::optional<Bytes> Base64Decode(std::string_view text);
  static std::array<uint8_t, 16> Md5(std::span<const uint8_t> data);
  static std::string Md5Hex(std::span<const uint8_t> data);
};

}  // namespace kestrel::net::crypto
