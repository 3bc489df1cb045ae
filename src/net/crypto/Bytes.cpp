/*
 * Fills buffers with random bytes, wipes them and writes them as hex text, using OpenSSL for the
 * first two.
 */
#include "net/crypto/Bytes.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>

namespace kestrel::net::crypto {

void SecureRandom(std::span<uint8_t> out) {
  while (!out.empty()) {
    // RAND_bytes takes its length as an int, so larger buffers are filled in several calls.
    const size_t n = std::min<size_t>(out.size(), INT_MAX);
    if (RAND_bytes(out.data(), static_cast<int>(n)) != 1) {
      throw std::runtime_error("secure random source unavailable");
    }
    out = out.subspan(n);
  }
}

void SecureWipe(std::span<uint8_t> bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

std::string ToHexLower(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  s.reserve(32);
  for (uint8_t b : bytes) {
    // The high four bits come first: 0x3f gives "3f".
    s.push_back(kDigits[b >> 4]);
    s.push_back(kDigits[b & 15]);
  }
  return s;
}

}  // namespace kestrel::net::crypto
