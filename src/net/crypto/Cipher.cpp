/*
 * Enciphers and deciphers whole buffers with AES under settings kept for the whole process. The
 * facade passes a buffer to the current cipher or hands it back unchanged when there is none,
 * which is also the state before Init. Settings, mode and current cipher share one mutex, held
 * only while they are read or replaced, so the cipher work itself runs on copies outside the lock.
 * The calls that use the configured key and those given a key meet in RunAes, which does the
 * logging and throwing.
 */
#include "net/crypto/Cipher.h"

#include <memory>
#include <mutex>
#include <string>

#include "core/Log.h"
#include "net/crypto/detail/Aes.h"
#include "net/crypto/detail/SettingsStore.h"

namespace kestrel::net::crypto {

namespace {

constexpr std::string_view kEncipherFailed = "Script cipher could not encipher";
constexpr std::string_view kDecipherFailed = "Script cipher could not decipher";
constexpr const char* kCipherFailure = "script data is damaged or was enciphered under another key";

// This and the slots below are function-local statics, built on first use, so code running during
// static initialization can call them too.
std::mutex& StateMutex() {
  static std::mutex m;
  return m;
}
CipherSettings& SettingsSlot() {
  static CipherSettings s;
  return s;
}
std::shared_ptr<ICipher>& CipherSlot() {
  static std::shared_ptr<ICipher> c;
  return c;
}
int32_t& ModeSlot() {
  static int32_t mode = CipherFacade::InitialMode;
  return mode;
}

// Runs AES under the configured IV; logs and throws on a platform failure.
std::optional<Bytes> RunAes(bool encrypt, std::span<const uint8_t> data, std::span<const uint8_t> key,
                            std::string_view source) {
  // A wrong key size is reported by an empty result, with no log entry and no exception, unlike a
  // failure of the cipher itself.
  if (key.size() != 16) return std::nullopt;
  CipherSettings settings = detail::CurrentSettings();
  std::string reason;
  std::optional<Bytes> out = detail::AesCbc(encrypt, data, key, settings.iv, reason);
  // Wiped before the result is looked at, so this copy is cleared whether the function returns or
  // throws below.
  SecureWipe(settings.key);
  SecureWipe(settings.iv);
  if (out) return out;
  // For source "a.lua" the log reads "Script cipher could not decipher a.lua: " and then the
  // reason. The exception carries the source and a fixed text; the detailed reason goes only to
  // the log.
  std::string text(encrypt ? kEncipherFailed : kDecipherFailed);
  if (!source.empty()) text.append(" ").append(source);
  text.append(": ").append(reason);
  Log::Error(text);
  if (source.empty()) throw CipherError(kCipherFailure);
  throw CipherError(std::string(source) + ": " + kCipherFailure);
}

Bytes RunWithClassKey(bool encrypt, std::span<const uint8_t> data, std::string_view source) {
  CipherSettings settings = detail::CurrentSettings();
  std::optional<Bytes> out = RunAes(encrypt, data, settings.key, source);
  SecureWipe(settings.key);
  SecureWipe(settings.iv);
  // RunAes leaves the result empty only for a key of another size, and a cipher failure has thrown
  // by now.
  return std::move(*out);  // the class key is always 16 bytes
}

}  // namespace

namespace detail {

CipherSettings CurrentSettings() {
  std::lock_guard lock(StateMutex());
  // Returned by value, so the copy is complete before the lock is released and a later Configure
  // does not alter it.
  return SettingsSlot();
}

void SetCurrentSettings(const CipherSettings& settings) {
  std::lock_guard lock(StateMutex());
  SettingsSlot() = settings;
}

}  // namespace detail

Bytes AesCipher::Encrypt(std::span<const uint8_t> data) { return RunWithClassKey(true, data, {}); }
Bytes AesCipher::Decrypt(std::span<const uint8_t> data) { return RunWithClassKey(false, data, {}); }

std::optional<Bytes> AesCipher::EncryptWithKey(std::span<const uint8_t> data, std::span<const uint8_t> key) {
  return RunAes(true, data, key, {});
}

std::optional<Bytes> AesCipher::DecryptWithKey(std::span<const uint8_t> data, std::span<const uint8_t> key) {
  return RunAes(false, data, key, {});
}

void CipherFacade::Configure(const CipherSettings& settings) { detail::SetCurrentSettings(settings); }

void CipherFacade::Init(int32_t mode) {
  std::lock_guard lock(StateMutex());
  ModeSlot() = mode;
  // Replaced under the same lock as the mode. A call already running keeps the old cipher alive
  // through its own shared pointer.
  CipherSlot() = mode == 0 ? std::make_shared<AesCipher>() : nullptr;
}

int32_t CipherFacade::GetMode() {
  std::lock_guard lock(StateMutex());
  return ModeSlot();
}

namespace {
std::shared_ptr<ICipher> CurrentCipher() {
  std::lock_guard lock(StateMutex());
  return CipherSlot();
}
}  // namespace

Bytes CipherFacade::Encrypt(Bytes data) {
  std::shared_ptr<ICipher> cipher = CurrentCipher();
  // With no cipher the input counts as plain bytes, and no error tells the caller that nothing was
  // deciphered.
  if (!cipher) return data;
  return cipher->Encrypt(data);
}

Bytes CipherFacade::Decrypt(Bytes data) {
  std::shared_ptr<ICipher> cipher = CurrentCipher();
  if (!cipher) return data;
  return cipher->Decrypt(data);
}

Bytes CipherFacade::Decrypt(Bytes data, std::string_view source) {
  std::shared_ptr<ICipher> cipher = CurrentCipher();
  if (!cipher) return data;
  // The facade's own cipher is AES; name the source in what it reports.
  if (dynamic_cast<AesCipher*>(cipher.get())) return RunWithClassKey(false, data, source);
  // ICipher has no parameter for a source, so another kind of cipher reports its errors without
  // the name.
  return cipher->Decrypt(data);
}

}  // namespace kestrel::net::crypto
