#include "net/crypto/CipherSettings.h"

#include <climits>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace kestrel::net::crypto {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <size_t N>
bool ReadHexMember(const nlohmann::json& obj, const char* name, std::array<uint8_t, N>& out, std::string& error) {
  auto it = obj.find(name);
  if (it == obj.end()) return true;
  if (!it->is_string() || !CipherSettings::ParseHex(it->get_ref<const std::string&>(), out)) {
    // The value itself is secret material: only its name goes into the text.
    error = std::string("\"") + name + "\" must be " + std::to_string(2 * N) + " hex digits";
    return false;
  }
  return true;
}

}  // namespace

bool CipherSettings::ParseHex(std::string_view hex, std::span<uint8_t> out) {
  if (hex.size() != 2 * out.size()) return false;
  for (size_t i = 0; i < hex.size(); ++i) {
    if (HexDigit(hex[i]) < 0) return false;
  }
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<uint8_t>(HexDigit(hex[2 * i]) << 4 | HexDigit(hex[2 * i + 1]));
  }
  return true;
}

std::optional<CipherSettings> CipherSettings::FromJson(std::string_view text, std::string* error) {
  std::string reason;
  CipherSettings s;
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  // A settings asset ({"kind": "settings", ..., "fields": {...}}) keeps its members in "fields".
  if (doc.is_object()) {
    auto kind = doc.find("kind");
    if (kind != doc.end() && kind->is_string() && *kind == "settings") {
      auto fields = doc.find("fields");
      nlohmann::json inner = fields != doc.end() ? *fields : nlohmann::json::object();
      doc = std::move(inner);
    }
  }
  if (doc.is_discarded() || !doc.is_object()) {
    reason = "cipher settings must be a JSON object";
  } else if (ReadHexMember(doc, "key", s.key, reason) && ReadHexMember(doc, "iv", s.iv, reason) &&
             ReadHexMember(doc, "mask", s.mask, reason) &&
             ReadHexMember(doc, "prefixMarker", s.prefixMarker, reason)) {
    auto it = doc.find("mode");
    if (it != doc.end()) {
      if (it->is_number_integer() && it->get<int64_t>() >= INT32_MIN && it->get<int64_t>() <= INT32_MAX) {
        s.mode = static_cast<int32_t>(it->get<int64_t>());
      } else {
        reason = "\"mode\" must be a 32-bit integer";
      }
    }
  }
  if (!reason.empty()) {
    if (error) *error = reason;
    return std::nullopt;
  }
  return s;
}

std::optional<CipherSettings> CipherSettings::LoadFile(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read cipher settings " + path.string();
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string reason;
  auto s = FromJson(ss.str(), &reason);
  if (!s && error) *error = path.string() + ": " + reason;
  return s;
}

}  // namespace kestrel::net::crypto
