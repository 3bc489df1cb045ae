#pragma once
// The process-wide cipher settings shared by AesCipher, CryptoUtil and the
// facade. Internal to net_crypto.
#include "net/crypto/CipherSettings.h"

namespace kestrel::net::crypto::detail {

CipherSettings CurrentSettings();
void SetCurrentSettings(const CipherSettings& settings);

}  // namespace kestrel::net::crypto::detail
