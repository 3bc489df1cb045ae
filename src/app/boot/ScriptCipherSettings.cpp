/*
 * Loads the script cipher's settings asset and configures the cipher facade from it. Apply
 * registers the type, parses the asset's hex members into a scratch copy, and passes on either
 * that complete copy or the default settings. The local key and iv buffers are wiped once they are
 * no longer needed.
 */
#include "app/boot/ScriptCipherSettings.h"

#include <span>

#include "core/Log.h"
#include "engine/Resources.h"
#include "engine/SerializedFields.h"
#include "net/crypto/Bytes.h"
#include "net/crypto/Cipher.h"

namespace kestrel::app {

namespace {

template <size_t N>
bool ReadMember(const std::string& hex, const char* name, std::array<uint8_t, N>& out) {
  // Empty text leaves out untouched, so the value it was constructed with stays.
  if (hex.empty()) return true;
  if (net::crypto::CipherSettings::ParseHex(hex, out)) return true;
  // Each byte takes two digits, so a 16-byte member would need 32.
  Log::Error(std::string("script cipher settings: \"") + name + "\" must be " + std::to_string(2 * N) +
             " hex digits; the built-in key material is used");
  return false;
}

}  // namespace

void ScriptCipherSettings::Register() {
  if (engine::ScriptableObjectRegistry::Has(kTypeName)) return;
  engine::ScriptableObjectRegistry::Register<ScriptCipherSettings>(kTypeName);
  engine::SerializedFields::Of<ScriptCipherSettings>(kTypeName)
      .Field("key", &ScriptCipherSettings::key)
      .Field("iv", &ScriptCipherSettings::iv)
      .Field("mask", &ScriptCipherSettings::mask)
      .Field("prefixMarker", &ScriptCipherSettings::prefixMarker);
}

void ScriptCipherSettings::Apply() {
  Register();
  net::crypto::CipherSettings settings;
  engine::Ref<ScriptCipherSettings> asset = engine::Resources::Load<ScriptCipherSettings>(kResourcePath);
  if (asset) {
    net::crypto::CipherSettings read;
    // The chain stops at the first malformed member, so a later one is not reported in the same
    // run.
    if (ReadMember(asset->key, "key", read.key) && ReadMember(asset->iv, "iv", read.iv) &&
        ReadMember(asset->mask, "mask", read.mask) && ReadMember(asset->prefixMarker, "prefixMarker", read.prefixMarker)) {
      settings = read;
    }
    net::crypto::SecureWipe(read.key);
    net::crypto::SecureWipe(read.iv);
  }
  net::crypto::CipherFacade::Configure(settings);
  net::crypto::SecureWipe(settings.key);
  net::crypto::SecureWipe(settings.iv);
}

}  // namespace kestrel::app
