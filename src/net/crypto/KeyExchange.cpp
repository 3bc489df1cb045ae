#include "net/crypto/KeyExchange.h"

#include <algorithm>
#include <stdexcept>

#include "net/crypto/Bytes.h"

namespace kestrel::net::crypto {

namespace {
constexpr size_t kLen = KeyExchange::KeyLength;

UInt128 Load(std::span<const uint8_t> bytes) { return UInt128::FromBytes(bytes.first<16>()); }
}  // namespace

void KeyExchange::MakeKeyPair(std::span<uint8_t> publicOut, std::span<uint8_t> privateOut) {
  if (publicOut.size() != kLen || privateOut.size() != kLen) return;
  KeyBytes fresh;
  SecureRandom(fresh);
  UInt128 pub = UInt128::ModPow(Generator, UInt128::FromBytes(fresh));
  std::copy(fresh.begin(), fresh.end(), privateOut.begin());
  UInt128::ToBytes(pub, publicOut.first<16>());
  SecureWipe(fresh);
}

std::optional<KeyBytes> KeyExchange::ComputeSharedKey(std::span<const uint8_t> privateValue,
                                                      std::span<const uint8_t> peerPublic) {
  if (privateValue.size() != kLen || peerPublic.size() != kLen) return std::nullopt;
  KeyBytes out;
  UInt128::ToBytes(UInt128::ModPow(Load(peerPublic), Load(privateValue)), out);
  return out;
}

std::optional<KeyBytes> KeyExchange::PublicFromPrivate(std::span<const uint8_t> privateValue) {
  if (privateValue.size() != kLen) return std::nullopt;
  KeyBytes out;
  UInt128::ToBytes(UInt128::ModPow(Generator, Load(privateValue)), out);
  return out;
}

bool KeyExchange::IsAcceptablePeerPublic(std::span<const uint8_t> peerPublic) {
  if (peerPublic.size() != kLen) return false;
  const UInt128 v = Load(peerPublic);
  const UInt128 pMinus1 = UInt128::Subtract(Prime, UInt128::FromUInt64(1));
  return UInt128::Compare(v, UInt128::FromUInt64(1)) > 0 && UInt128::Compare(v, pMinus1) < 0;
}

KeySession::KeySession() {
  AllocateBuffers();
  GenerateKeyPair();
}

KeySession::~KeySession() {
  SecureWipe(privateValue_);
  SecureWipe(streamKey_);
}

void KeySession::AllocateBuffers() {
  privateValue_.fill(0);
  publicValue_.fill(0);
  streamKey_.fill(0);
}

void KeySession::GenerateKeyPair() { KeyExchange::MakeKeyPair(publicValue_, privateValue_); }

void KeySession::DeriveStreamKey(std::span<const uint8_t> peerPublic) {
  if (peerPublic.size() != kLen) throw std::invalid_argument("peer public value must be 16 bytes");
  // Texts name the fault only, never the value.
  if (!KeyExchange::IsAcceptablePeerPublic(peerPublic)) {
    throw std::invalid_argument("peer public value is degenerate or out of range");
  }
  std::optional<KeyBytes> shared = KeyExchange::ComputeSharedKey(privateValue_, peerPublic);
  if (!shared) throw std::invalid_argument("peer public value must be 16 bytes");
  std::copy(shared->begin(), shared->end(), streamKey_.begin());
  std::copy(shared->begin(), shared->end(), streamKey_.begin() + kLen);
  SecureWipe(*shared);
}

std::string KeySession::ToHex(std::span<const uint8_t> bytes) { return ToHexLower(bytes); }

}  // namespace kestrel::net::crypto
