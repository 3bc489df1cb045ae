#include "net/crypto/CryptoUtil.h"

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/Log.h"
#include "net/crypto/detail/Aes.h"
#include "net/crypto/detail/SettingsStore.h"

namespace kestrel::net::crypto {

namespace {

constexpr std::string_view kEncryptFailed = "CryptoUtil could not encipher: {0}";
constexpr std::string_view kDecryptFailed = "CryptoUtil could not decipher: {0}";

std::span<const uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::optional<Bytes> Run(bool encrypt, std::span<const uint8_t> data, std::span<const uint8_t> key,
                         std::span<const uint8_t> iv) {
  std::string reason;
  std::optional<Bytes> out = detail::AesCbc(encrypt, data, key, iv, reason);
  if (!out) Log::ErrorFormat(encrypt ? kEncryptFailed : kDecryptFailed, reason);
  return out;
}

// The built-in pair, made afresh for each call and wiped afterwards.
class BuiltInPair {
 public:
  BuiltInPair() {
    CipherSettings s = detail::CurrentSettings();
    key_ = s.key;
    iv_ = s.iv;
    for (size_t i = 0; i < 8; ++i) iv_[i] = static_cast<uint8_t>(key_[i] ^ s.mask[i]);
    SecureWipe(s.key);
    SecureWipe(s.iv);
    SecureWipe(s.mask);
  }
  ~BuiltInPair() {
    SecureWipe(key_);
    SecureWipe(iv_);
  }
  BuiltInPair(const BuiltInPair&) = delete;
  BuiltInPair& operator=(const BuiltInPair&) = delete;

  std::span<const uint8_t> key() const { return key_; }
  std::span<const uint8_t> iv() const { return iv_; }

 private:
  std::array<uint8_t, 16> key_;
  std::array<uint8_t, 16> iv_;
};

Bytes ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string() + " for reading");
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

void WriteReplacing(const std::filesystem::path& destination, std::span<const uint8_t> bytes) {
  std::array<uint8_t, 8> tag;
  SecureRandom(tag);
  std::filesystem::path temp = destination;
  temp += ".tmp-" + ToHexLower(tag);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create " + temp.string());
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      throw std::runtime_error("cannot write " + temp.string());
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, destination, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw std::runtime_error("cannot replace " + destination.string() + ": " + ec.message());
  }
}

std::string ToText(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace

std::optional<Bytes> CryptoUtil::Encrypt(std::span<const uint8_t> data, std::span<const uint8_t> key,
                                         std::span<const uint8_t> iv) {
  return Run(true, data, key, iv);
}

std::optional<Bytes> CryptoUtil::Decrypt(std::span<const uint8_t> data, std::span<const uint8_t> key,
                                         std::span<const uint8_t> iv) {
  return Run(false, data, key, iv);
}

std::optional<std::string> CryptoUtil::EncryptText(std::string_view text, std::string_view keyText,
                                                   std::string_view ivText) {
  std::optional<Bytes> out = Encrypt(AsBytes(text), AsBytes(keyText), AsBytes(ivText));
  if (!out) return std::nullopt;
  return Base64Encode(*out);
}

bool CryptoUtil::EncryptFile(const std::filesystem::path& source, const std::filesystem::path& destination,
                             std::span<const uint8_t> key, std::span<const uint8_t> iv) {
  // Read whole first: with source == destination, truncating early would lose the data.
  Bytes plain = ReadWhole(source);
  std::optional<Bytes> out = Encrypt(plain, key, iv);
  if (!out) return false;
  WriteReplacing(destination, *out);
  return true;
}

std::span<const uint8_t> CryptoUtil::StripPrefix(std::span<const uint8_t> data) {
  if (data.size() < 4) return data;
  const std::array<uint8_t, 3> marker = detail::CurrentSettings().prefixMarker;
  if (data[0] == marker[0] && data[1] == marker[1] && data[2] == marker[2]) return data.subspan(3);
  return data;
}

std::optional<Bytes> CryptoUtil::EncryptBuiltIn(std::span<const uint8_t> data) {
  BuiltInPair pair;
  return Encrypt(data, pair.key(), pair.iv());
}

std::optional<Bytes> CryptoUtil::DecryptBuiltIn(std::span<const uint8_t> data) {
  BuiltInPair pair;
  return Decrypt(data, pair.key(), pair.iv());
}

std::optional<std::string> CryptoUtil::EncryptTextBuiltIn(std::string_view text) {
  std::optional<Bytes> out = EncryptBuiltIn(AsBytes(text));
  if (!out) return std::nullopt;
  return Base64Encode(*out);
}

std::optional<std::string> CryptoUtil::DecryptTextBuiltIn(std::string_view base64Text) {
  std::optional<Bytes> data = Base64Decode(base64Text);
  if (!data) {
    Log::ErrorFormat(kDecryptFailed, "text is not Base64");
    return std::nullopt;
  }
  return DecryptToTextBuiltIn(*data);
}

std::optional<std::string> CryptoUtil::DecryptToTextBuiltIn(std::span<const uint8_t> data) {
  std::optional<Bytes> out = DecryptBuiltIn(data);
  if (!out) return std::nullopt;
  std::string text = ToText(*out);
  SecureWipe(*out);
  return text;
}

bool CryptoUtil::EncryptFileBuiltIn(const std::filesystem::path& source, const std::filesystem::path& destination) {
  BuiltInPair pair;
  return EncryptFile(source, destination, pair.key(), pair.iv());
}

std::string CryptoUtil::Base64Encode(std::span<const uint8_t> data) {
  std::string out;
  // EVP_EncodeBlock takes int lengths; whole 3-byte groups keep pieces joinable.
  constexpr size_t kPiece = size_t{3} << 28;
  out.reserve((data.size() + 2) / 3 * 4);
  for (size_t done = 0; done < data.size();) {
    const size_t n = std::min(kPiece, data.size() - done);
    std::string piece((n + 2) / 3 * 4 + 1, '\0');
    const int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(piece.data()), data.data() + done,
                                    static_cast<int>(n));
    out.append(piece.data(), static_cast<size_t>(len));
    done += n;
  }
  return out;
}

std::optional<Bytes> CryptoUtil::Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0 || text.size() > (size_t{1} << 30)) return std::nullopt;
  // EVP_DecodeBlock skips surrounding blanks and does not check padding
  // placement; check the alphabet strictly here.
  size_t pad = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                       c == '/';
    if (c == '=') {
      if (i + 2 < text.size()) return std::nullopt;
      ++pad;
    } else if (!alpha || pad > 0) {
      return std::nullopt;
    }
  }
  if (text.empty()) return Bytes{};
  Bytes out(text.size() / 4 * 3);
  const int len = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
  if (len < 0) return std::nullopt;
  out.resize(static_cast<size_t>(len) - pad);
  return out;
}

std::array<uint8_t, 16> CryptoUtil::Md5(std::span<const uint8_t> data) {
  std::array<uint8_t, 16> digest{};
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &len, EVP_md5(), nullptr) != 1 || len != 16) {
    throw std::runtime_error("MD5 unavailable");
  }
  return digest;
}

std::string CryptoUtil::Md5Hex(std::span<const uint8_t> data) { return ToHexLower(Md5(data)); }

}  // namespace kestrel::net::crypto
