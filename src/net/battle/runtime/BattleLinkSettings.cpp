/*
 * Keeps one process-wide copy of the link settings behind a mutex: Configure checks the nonce
 * before it takes the lock and stores, and Current hands out a copy, so a later Configure leaves
 * that copy unchanged.
 */
#include "net/battle/runtime/BattleLinkSettings.h"

#include <mutex>

#include "core/Log.h"

namespace kestrel::net {

namespace {

std::mutex& SettingsMutex() {
  static std::mutex m;
  return m;
}
BattleLinkSettings& Stored() {
  static BattleLinkSettings s;
  return s;
}

}  // namespace

bool BattleLinkSettings::NonceBytes(std::array<uint8_t, NonceLength>& out) const {
  if (nonce.size() != NonceLength) return false;
  for (size_t i = 0; i < NonceLength; ++i) {
    const auto c = static_cast<unsigned char>(nonce[i]);
    // A false return can leave out partly written: with a bad character at index 5, bytes 0 to 4
    // are already set.
    if (c >= 0x80) return false;
    out[i] = c;
  }
  return true;
}

BattleLinkSettings BattleLinkSettings::Current() {
  std::lock_guard lock(SettingsMutex());
  return Stored();
}

bool BattleLinkSettings::Configure(const BattleLinkSettings& settings) {
  std::array<uint8_t, NonceLength> bytes;
  if (!settings.NonceBytes(bytes)) {
    Log::Error("Battle link settings: the nonce must be 12 ASCII characters; the settings are not used");
    return false;
  }
  std::lock_guard lock(SettingsMutex());
  Stored() = settings;
  return true;
}

}  // namespace kestrel::net
