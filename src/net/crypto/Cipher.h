#pragma once
// The script cipher: a process-wide switch, set once at start-up, that decides
// whether script bytes are deciphered (mode 0: AES-128-CBC with PKCS#7 padding
// under the configured key and IV) or used as stored (any other mode).
//
// This keeps casual readers out of shipped scripts; it is not integrity
// protection (CBC is unauthenticated and the key ships with the client).
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

#include "net/crypto/Bytes.h"
#include "net/crypto/CipherSettings.h"

namespace kestrel::net::crypto {

/// A cipher failure: input of the wrong length, bad padding (which is how a
/// wrong key shows), or a key of the wrong size.
class CipherError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

/// A whole-buffer cipher.
class ICipher {
 public:
  virtual ~ICipher() = default;
  virtual Bytes Encrypt(std::span<const uint8_t> data) = 0;
  virtual Bytes Decrypt(std::span<const uint8_t> data) = 0;
};

/// AES-128-CBC with PKCS#7 padding under the class-wide key and IV (from
/// CipherFacade::Configure, else the CipherSettings defaults).
class AesCipher : public ICipher {
 public:
  /// Throw CipherError (after logging) on any failure.
  Bytes Encrypt(std::span<const uint8_t> data) override;
  Bytes Decrypt(std::span<const uint8_t> data) override;

  /// None for a key that is not 16 bytes; a platform failure is logged and
  /// thrown as CipherError. Never returns the input in place of a result.
  static std::optional<Bytes> EncryptWithKey(std::span<const uint8_t> data, std::span<const uint8_t> key);
  static std::optional<Bytes> DecryptWithKey(std::span<const uint8_t> data, std::span<const uint8_t> key);
};

class CipherFacade {
 public:
  static constexpr int32_t InitialMode = 10;

  /// Sets the key material used by AesCipher and CryptoUtil from now on.
  static void Configure(const CipherSettings& settings);
  /// Stores the mode and drops the current cipher; mode 0 makes an AesCipher current.
  static void Init(int32_t mode);
  /// InitialMode until Init runs.
  static int32_t GetMode();

  /// Without a current cipher the buffer itself comes back (moved, not
  /// copied); otherwise the cipher's result. Failures throw CipherError.
  static Bytes Encrypt(Bytes data);
  static Bytes Decrypt(Bytes data);
  /// As Decrypt, with `source` (a module or file name) named in the log entry
  /// and in the error.
  static Bytes Decrypt(Bytes data, std::string_view source);
};

}  // namespace kestrel::net::crypto
