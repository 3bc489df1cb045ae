#pragma once
// Byte buffers and the few platform services the ciphers share: the secure
// random source and wiping of secrets.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrel::net::crypto {

using Bytes = std::vector<uint8_t>;

/// Fills `out` from the operating system's secure random source; throws
/// std::runtime_error when the source is unavailable (never falls back to a weak one).
void SecureRandom(std::span<uint8_t> out);

/// Overwrites `bytes` with zeros in a way the compiler may not drop.
void SecureWipe(std::span<uint8_t> bytes);

/// Lower-case hexadecimal, two characters per byte.
std::string ToHexLower(std::span<const uint8_t> bytes);

}  // namespace kestrel::net::crypto
