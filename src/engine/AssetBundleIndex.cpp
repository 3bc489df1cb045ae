/*
 * Turns bundle index text into entries and writes entries back as text. Parse walks the buffer
 * line by line, splits each line at tabs, checks the fields and gathers the results in a local
 * list. The caller's list is replaced only after the last line passes, so a refused file leaves it
 * as it was.
 */
#include "engine/AssetBundleIndex.h"

#include <set>
#include <string_view>
#include <utility>

#include "engine/AssetBundleManifest.h"

namespace kestrel::engine {

namespace {
constexpr size_t kMaxEntries = 1u << 20;
constexpr size_t kMaxTypeName = 255;

// The cast to unsigned matters: with a signed char, bytes from 0x80 up would compare below 0x20
// and UTF-8 names would be refused.
bool SafeTypeName(std::string_view t) {
  if (t.empty() || t.size() > kMaxTypeName) return false;
  for (char ch : t) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}
}  // namespace

bool AssetBundleIndex::Parse(std::span<const uint8_t> bytes, std::vector<AssetBundleIndexEntry>& entries,
                             std::string& error) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<AssetBundleIndexEntry> out;
  // The views point into `bytes`, which outlives this set.
  std::set<std::pair<std::string_view, std::string_view>> keys;
  size_t lineNo = 0;
  size_t start = 0;
  bool headerSeen = false;
  // With <=, empty input still gives one empty line, which fails the header check.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!headerSeen) {
      if (line != kHeader) {
        error = "not a bundle index (bad header)";
        return false;
      }
      headerSeen = true;
      continue;
    }
    if (line.empty()) continue;
    std::string_view f[4];
    size_t n = 0, p = 0;
    for (;;) {
      size_t t = line.find('\t', p);
      // A fourth tab leads back here with n == 4, and 5 marks the surplus without writing past
      // f[3].
      if (n == 4) {
        n = 5;
        break;
      }
      f[n++] = line.substr(p, t == std::string_view::npos ? std::string_view::npos : t - p);
      if (t == std::string_view::npos) break;
      p = t + 1;
    }
    if (n != 4) {
      error = "line " + std::to_string(lineNo) + ": expected four fields";
      return false;
    }
    if (!IsSafeBundlePath(f[0]) || !IsSafeBundlePath(f[1]) || !IsSafeBundlePath(f[2]) || !SafeTypeName(f[3])) {
      error = "line " + std::to_string(lineNo) + ": unsafe or empty name";
      return false;
    }
    if (out.size() >= kMaxEntries) {
      error = "too many entries";
      return false;
    }
    // Bundle and asset name are outside the key, so two bundles cannot both supply one path key
    // and type.
    if (!keys.insert({f[2], f[3]}).second) {
      error = "line " + std::to_string(lineNo) + ": duplicate key " + std::string(f[2]) + " (" + std::string(f[3]) + ")";
      return false;
    }
    out.push_back({std::string(f[0]), std::string(f[1]), std::string(f[2]), std::string(f[3])});
  }
  if (!headerSeen) {
    error = "empty bundle index";
    return false;
  }
  entries = std::move(out);
  return true;
}

std::string AssetBundleIndex::Write(const std::vector<AssetBundleIndexEntry>& entries) {
  std::string out(kHeader);
  out.push_back('\n');
  for (const auto& e : entries) {
    out += e.bundleName + '\t' + e.assetName + '\t' + e.assetPathKey + '\t' + e.typeName + '\n';
  }
  return out;
}

}  // namespace kestrel::engine
