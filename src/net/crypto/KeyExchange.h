#pragma once
// Diffie-Hellman key agreement with the battle server in the group of integers
// modulo a 128-bit prime. The group size, generator and key layout are what the
// server speaks. A 128-bit group whose order has only small factors, with no
// authentication and the shared value used directly as the stream key, gives
// obfuscation of the battle stream, not secrecy. Nothing here logs a key, a
// private value or a shared value.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "net/crypto/UInt128.h"

namespace kestrel::net::crypto {

using KeyBytes = std::array<uint8_t, 16>;

class KeyExchange {
 public:
  static constexpr int KeyLength = 16;
  /// P = 2^128 - 159.
  static constexpr UInt128 Prime{0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFF61ull};
  /// 2^128 - P: adding it modulo 2^128 subtracts P.
  static constexpr uint64_t PrimeComplement = 0x9F;
  static constexpr UInt128 Generator{0, 5};

  /// Fills `privateOut` from the secure random source and `publicOut` with
  /// G^private mod P. Leaves both untouched unless each is exactly 16 bytes.
  static void MakeKeyPair(std::span<uint8_t> publicOut, std::span<uint8_t> privateOut);
  /// peerPublic^private mod P (a peer value of P or more is reduced); none
  /// unless both arguments are 16 bytes.
  static std::optional<KeyBytes> ComputeSharedKey(std::span<const uint8_t> privateValue,
                                                  std::span<const uint8_t> peerPublic);
  /// G^private mod P; none unless the argument is 16 bytes.
  static std::optional<KeyBytes> PublicFromPrivate(std::span<const uint8_t> privateValue);

  /// False for values an honest peer never sends: not 16 bytes, 0, 1, P - 1,
  /// or P and above. 0 and 1 force a known shared value, P - 1 one of two.
  static bool IsAcceptablePeerPublic(std::span<const uint8_t> peerPublic);
};

/// The client side of one key agreement: a fresh key pair at construction and,
/// once the server's public value is known, the 32-byte stream key.
class KeySession {
 public:
  KeySession();
  ~KeySession();
  KeySession(const KeySession&) = delete;
  KeySession& operator=(const KeySession&) = delete;

  std::span<const uint8_t, 16> PublicKey() const { return publicValue_; }
  /// All zero until DeriveStreamKey; then the shared value twice, back to back.
  std::span<const uint8_t, 32> StreamKey() const { return streamKey_; }

  /// Computes the shared value with the peer's public value and fills the stream
  /// key with it twice. Throws std::invalid_argument, leaving the stream key
  /// unchanged, when the peer value is not 16 bytes or is degenerate (see
  /// KeyExchange::IsAcceptablePeerPublic).
  void DeriveStreamKey(std::span<const uint8_t> peerPublic);

  /// Two lower-case hex characters per byte; the empty text for no bytes.
  static std::string ToHex(std::span<const uint8_t> bytes);

 private:
  void AllocateBuffers();
  void GenerateKeyPair();

  KeyBytes privateValue_;
  KeyBytes publicValue_;
  std::array<uint8_t, 32> streamKey_;
};

}  // namespace kestrel::net::crypto
