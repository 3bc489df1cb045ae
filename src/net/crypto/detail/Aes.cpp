#include "net/crypto/detail/Aes.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace kestrel::net::crypto::detail {

namespace {

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::string OpenSslReason(const char* fallback) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return fallback;
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
}

}  // namespace

std::optional<Bytes> AesCbc(bool encrypt, std::span<const uint8_t> data, std::span<const uint8_t> key,
                            std::span<const uint8_t> iv, std::string& error) {
  const EVP_CIPHER* cipher = nullptr;
  switch (key.size()) {
    case 16: cipher = EVP_aes_128_cbc(); break;
    case 24: cipher = EVP_aes_192_cbc(); break;
    case 32: cipher = EVP_aes_256_cbc(); break;
    default:
      error = "key of " + std::to_string(key.size()) + " bytes is not a valid AES key size";
      return std::nullopt;
  }
  if (iv.size() != 16) {
    error = "IV of " + std::to_string(iv.size()) + " bytes does not match the 16-byte block size";
    return std::nullopt;
  }
  ERR_clear_error();
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
    error = OpenSslReason("cipher set-up failed");
    return std::nullopt;
  }
  Bytes out(data.size() + 16);
  size_t written = 0;
  // EVP takes int lengths: feed large inputs in pieces.
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t done = 0; done < data.size();) {
    const size_t n = std::min(kPiece, data.size() - done);
    int len = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data() + written, &len, data.data() + done, static_cast<int>(n)) != 1) {
      error = OpenSslReason("cipher update failed");
      SecureWipe(out);
      return std::nullopt;
    }
    written += static_cast<size_t>(len);
    done += n;
  }
  int len = 0;
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &len) != 1) {
    error = OpenSslReason(encrypt ? "final block failed" : "bad padding or wrong final block length");
    // Whatever was deciphered before the failure is not handed out.
    SecureWipe(out);
    return std::nullopt;
  }
  written += static_cast<size_t>(len);
  out.resize(written);
  return out;
}

}  // namespace kestrel::net::crypto::detail
