/*
 * Collects assets in memory and lays them out as one container. Add enforces the name rules and
 * Build relies on them, writing the header, the entry table and then the data in the order of
 * adding. Build changes no state, so it can be called again after more assets are added.
 */
#include "engine/AssetBundleWriter.h"

#include "engine/AssetBundle.h"

namespace kestrel::engine {

namespace {
// Low byte first, whatever the host's byte order: 0x0102 is written as 02 01.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The length must fit 16 bits. Add limits asset and type names, and Build cuts the bundle name.
void PutString(std::vector<uint8_t>& out, const std::string& s) {
  PutU16(out, static_cast<uint16_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}
}  // namespace

bool AssetBundleWriter::Add(std::string name, std::string typeName, std::vector<uint8_t> bytes, std::string* error) {
  // NUL is refused because AssetBundle joins name and type with one to key its loaded assets.
  if (name.empty() || name.size() > AssetBundle::kMaxNameLength || name.find('\0') != std::string::npos) {
    return Fail(error, "asset name is empty, too long or holds a NUL: '" + name + "'");
  }
  if (typeName.empty() || typeName.size() > AssetBundle::kMaxTypeNameLength ||
      typeName.find('\0') != std::string::npos) {
    return Fail(error, "type name is empty, too long or holds a NUL: '" + typeName + "'");
  }
  for (const Asset& a : assets_) {
    if (a.name == name && a.typeName == typeName) return Fail(error, "asset added twice: " + name + " (" + typeName + ")");
  }
  assets_.push_back({std::move(name), std::move(typeName), std::move(bytes)});
  return true;
}

std::vector<uint8_t> AssetBundleWriter::Build() const {
  std::vector<uint8_t> out = {'K', 'B', 'N', 'D'};
  PutU16(out, AssetBundle::kFormatVersion);
  PutU16(out, 0);
  PutU32(out, static_cast<uint32_t>(assets_.size()));
  PutString(out, bundleName_.substr(0, AssetBundle::kMaxNameLength));
  uint64_t offset = 0;
  for (const Asset& a : assets_) {
    PutString(out, a.name);
    PutString(out, a.typeName);
    PutU64(out, offset);
    PutU64(out, a.bytes.size());
    // Sizes 10, 20 and 5 give offsets 0, 10 and 30.
    offset += a.bytes.size();
  }
  // Must keep the table's order and add no padding, or the offsets would point at the wrong bytes.
  for (const Asset& a : assets_) out.insert(out.end(), a.bytes.begin(), a.bytes.end());
  return out;
}

}  // namespace kestrel::engine
