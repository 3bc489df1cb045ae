// Arbitrary bytes as a stored script file: deciphering either gives a result or
// a CipherError, never a crash; enciphering them and deciphering gives them back.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/Debug.h"
#include "net/crypto/Cipher.h"

using namespace kestrel::net::crypto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool init = [] {
    kestrel::engine::Debug::SetLogEnabled(false);
    CipherFacade::Init(0);
    return true;
  }();
  (void)init;
  const Bytes input(data, data + size);
  try {
    Bytes plain = CipherFacade::Decrypt(input, "fuzz.module");
    // Valid padding leaves at most 16 bytes fewer.
    if (plain.size() > input.size() || input.size() - plain.size() > 16) std::abort();
  } catch (const CipherError&) {
  }
  if (CipherFacade::Decrypt(CipherFacade::Encrypt(input)) != input) std::abort();
  return 0;
}
