/*
 * Connects the resource layer to the engine's resources folder and to its asset parsers. Install
 * sets both hooks: LoadBuiltin becomes the source of built-in loads, and one decoder per asset
 * type name turns bundle bytes into engine objects. A built-in load first finds the stored
 * spelling of the path by walking the folder, then asks engine::Resources with Matches as the type
 * test. The wanted type reaches Matches through a file-level pointer that LoadBuiltin sets around
 * the call.
 */
#include "app/resources/EngineAssets.h"

#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "app/resources/AssetLoader.h"
#include "engine/ui/SpriteFile.h"
#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Resources.h"
#include "engine/ScriptableObject.h"

namespace kestrel::app {

namespace {
namespace fs = std::filesystem;

// Folds only A to Z, whatever the locale; other bytes, such as those of UTF-8 letters, must match
// exactly.
bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Only the last dot cuts: "a.b.txt" gives "a.b". A name whose only dot comes first, such as ".x",
// is kept whole.
std::string StemOf(const fs::path& file) {
  std::string name = file.filename().string();
  auto dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

/// The entry of `folder` whose name (or stem, for the last part) matches `part`
/// without case; an exact match wins. Empty when none.
std::string MatchEntry(const fs::path& folder, const std::string& part, bool directory) {
  // The error_code overloads make a missing or unreadable folder end the loop instead of throwing.
  std::error_code ec;
  std::string found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    bool isDir = it->is_directory(ec);
    if (directory != isDir) continue;
    std::string name = directory ? it->path().filename().string() : StemOf(it->path());
    if (name == part) return name;
    // The scan goes on after a match that differs in case, since an exact one may still follow.
    // Directory order is unspecified, so among several such matches the one met first is kept.
    if (found.empty() && SameNoCase(name, part)) found = name;
  }
  return found;
}

/// The path as stored below the resources folder, or empty when it leaves the
/// folder or names nothing there.
std::string ResolveCase(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  // A leading, trailing or doubled separator leaves an empty part, which the loop below refuses:
  // "a//b" splits into "a", "" and "b".
  for (char c : path) {
    if (c == '/' || c == '\\') {
      parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  parts.push_back(part);
  fs::path folder = engine::Resources::Root();
  std::string resolved;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p.empty() || p == "." || p == "..") return {};
    // Each part but the last must be a directory; the last must be a file and is matched by stem.
    // With "Config/Items.txt" on disk, "config/items" resolves to "Config/Items", without the
    // extension.
    std::string match = MatchEntry(folder, p, i + 1 < parts.size());
    if (match.empty()) return {};
    if (!resolved.empty()) resolved.push_back('/');
    resolved += match;
    folder /= match;
  }
  return resolved;
}

// Resources takes a plain function as its type test; the type of the load in
// progress is passed beside it (main thread only).
const AssetType* g_wanted = nullptr;

bool Matches(const engine::Object* o) {
  const AssetType* type = g_wanted;
  if (!o || !type) return false;
  switch (type->kind()) {
    case AssetType::Kind::GameObject:
      return dynamic_cast<const engine::GameObject*>(o) != nullptr;
    case AssetType::Kind::ScriptableObjectBase:
      return dynamic_cast<const engine::ScriptableObject*>(o) != nullptr;
    default:
      break;
  }
  // Compared by name, so an AssetType that carries this name accepts an engine::TextAsset without
  // its own test being asked.
  if (type->name() == EngineAssets::kTextAssetTypeName) return dynamic_cast<const engine::TextAsset*>(o) != nullptr;
  return type->IsInstance(o);
}
}  // namespace

engine::Ref<engine::Object> EngineAssets::LoadBuiltin(const std::string& path, const AssetType& type) {
  if (path.empty() || path.front() == '/' || path.front() == '\\') return nullptr;
  std::string stored = ResolveCase(path);
  if (stored.empty()) return nullptr;
  // The outer type is kept and put back, so a load started from within Resources::Load tests
  // against its own type and the outer one then goes on with its own.
  const AssetType* outer = g_wanted;
  g_wanted = &type;
  engine::Ref<engine::Object> asset = engine::Resources::Load(stored, &Matches);
  g_wanted = outer;
  return asset;
}

void EngineAssets::UseBuiltinResources() { BuiltinResources::SetSource(&EngineAssets::LoadBuiltin); }

void EngineAssets::RegisterBundleDecoders() {
  engine::AssetBundle::RegisterDecoder(kTextAssetTypeName,
                                       [](const std::string& name, std::span<const uint8_t> bytes) {
                                         // The string is built from both ends of the span, so zero
                                         // bytes inside the data are kept.
                                         return std::make_shared<engine::TextAsset>(
                                             name, std::string(bytes.begin(), bytes.end()));
                                       });
  engine::AssetBundle::RegisterDecoder(std::string(engine::Mesh::kAssetTypeName),
                                       [](const std::string& name, std::span<const uint8_t> bytes) {
                                         // The parsers read text, so the bytes are viewed as chars
                                         // with an explicit length; nothing relies on a closing
                                         // zero.
                                         return std::shared_ptr<engine::Object>(engine::Mesh::Parse(
                                             {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, name));
                                       });
  engine::AssetBundle::RegisterDecoder(std::string(engine::Material::kAssetTypeName),
                                       [](const std::string& name, std::span<const uint8_t> bytes) {
                                         return std::shared_ptr<engine::Object>(engine::Material::Parse(
                                             {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, name));
                                       });
  engine::AssetBundle::RegisterDecoder(engine::SpriteFile::kAssetTypeName,
                                       [](const std::string& name, std::span<const uint8_t> bytes) {
                                         return std::shared_ptr<engine::Object>(engine::SpriteFile::Parse(
                                             {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, name));
                                       });
}

void EngineAssets::Install() {
  UseBuiltinResources();
  RegisterBundleDecoders();
}

}  // namespace kestrel::app
