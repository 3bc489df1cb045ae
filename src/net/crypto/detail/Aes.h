#pragma once
// AES-CBC with PKCS#7 padding on OpenSSL. Internal to net_crypto.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "net/crypto/Bytes.h"

namespace kestrel::net::crypto::detail {

/// Key of 16, 24 or 32 bytes and a 16-byte IV. None, with the platform's
/// reason in `error`, on any failure (sizes, block length, padding).
std::optional<Bytes> AesCbc(bool encrypt, std::span<const uint8_t> data, std::span<const uint8_t> key,
                            std::span<const uint8_t> iv, std::string& error);

}  // namespace kestrel::net::crypto::detail
