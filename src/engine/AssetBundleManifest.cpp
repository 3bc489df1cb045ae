/*
 * Parses, writes and queries the bundle dependency graph. Parse first collects every bundle line
 * and then checks the dependencies, because a line may name a bundle listed further down. The
 * queries go through Find, a linear search of the stored list, and return copies. Cycles pass
 * Parse, so the recursive walk guards against them itself.
 */
#include "engine/AssetBundleManifest.h"

#include <functional>
#include <unordered_set>

namespace kestrel::engine {

namespace {
constexpr size_t kMaxBundles = 1u << 16;
constexpr size_t kMaxPathLength = 1024;

// Keeps empty parts: "a//b" gives "a", "" and "b", and an empty string gives one empty part, so
// callers may read element 0 unchecked. The parts are views into `s` and last only as long as its
// characters.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    parts.push_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) return parts;
    start = p + 1;
  }
}
}  // namespace

// Refusing control bytes also keeps tabs and newlines out of names, which the text formats use as
// separators. A trailing slash fails too: "a/" splits into "a" and an empty segment.
bool IsSafeBundlePath(std::string_view path) {
  if (path.empty() || path.size() > kMaxPathLength || path.front() == '/') return false;
  for (char ch : path) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') return false;
  }
  for (std::string_view seg : Split(path, '/')) {
    if (seg.empty() || seg == "." || seg == "..") return false;
  }
  return true;
}

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Parse(std::span<const uint8_t> bytes, std::string& error) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<std::string_view> lines = Split(text, '\n');
  auto trimCr = [](std::string_view l) { return !l.empty() && l.back() == '\r' ? l.substr(0, l.size() - 1) : l; };
  if (lines.empty() || trimCr(lines[0]) != kHeader) {
    error = "not a bundle manifest (bad header)";
    return nullptr;
  }
  Bundles bundles;
  std::unordered_set<std::string> names;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = trimCr(lines[i]);
    if (line.empty()) continue;
    if (bundles.size() >= kMaxBundles) {
      error = "too many bundles";
      return nullptr;
    }
    std::vector<std::string_view> fields = Split(line, '\t');
    // A trailing tab produces an empty field and so refuses the manifest.
    for (std::string_view f : fields) {
      if (!IsSafeBundlePath(f)) {
        error = "line " + std::to_string(i + 1) + ": unsafe or empty bundle name";
        return nullptr;
      }
    }
    std::string name(fields[0]);
    if (!names.insert(name).second) {
      error = "bundle listed twice: " + name;
      return nullptr;
    }
    std::vector<std::string> deps(fields.begin() + 1, fields.end());
    bundles.emplace_back(std::move(name), std::move(deps));
  }
  // Runs only once `names` is complete. A bundle that depends on itself passes, since its own name
  // is listed.
  for (const auto& [name, deps] : bundles) {
    std::unordered_set<std::string> seen;
    for (const std::string& d : deps) {
      if (!names.count(d)) {
        error = "bundle " + name + " depends on the unlisted bundle " + d;
        return nullptr;
      }
      if (!seen.insert(d).second) {
        error = "bundle " + name + " lists the dependency " + d + " twice";
        return nullptr;
      }
    }
  }
  return std::make_shared<AssetBundleManifest>(std::move(bundles));
}

std::string AssetBundleManifest::Write(const Bundles& bundles) {
  std::string out(kHeader);
  out.push_back('\n');
  for (const auto& [name, deps] : bundles) {
    out += name;
    for (const std::string& d : deps) {
      out.push_back('\t');
      out += d;
    }
    out.push_back('\n');
  }
  return out;
}

// Null means an unknown bundle, while a known one without dependencies gives a pointer to an empty
// list. The pointer refers into bundles_.
const std::vector<std::string>* AssetBundleManifest::Find(std::string_view bundle) const {
  for (const auto& [name, deps] : bundles_) {
    if (name == bundle) return &deps;
  }
  return nullptr;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> out;
  out.reserve(bundles_.size());
  for (const auto& b : bundles_) out.push_back(b.first);
  return out;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
  const auto* deps = Find(bundle);
  return deps ? *deps : std::vector<std::string>();
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
  std::vector<std::string> out;
  // Seeding with the bundle itself keeps it out of its own result when a cycle leads back to it.
  std::unordered_set<std::string> visited{std::string(bundle)};
  std::function<void(std::string_view)> visit = [&](std::string_view b) {
    const auto* deps = Find(b);
    if (!deps) return;
    for (const std::string& d : *deps) {
      if (!visited.insert(d).second) continue;
      visit(d);
      // Added after its own dependencies, so the result can serve as a load order. If a lists b
      // and c, and b lists c, the result for a is c, b.
      out.push_back(d);
    }
  };
  visit(bundle);
  return out;
}

}  // namespace kestrel::engine
