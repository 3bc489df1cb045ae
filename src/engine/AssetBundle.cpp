/*
 * Reads asset bundles from a little-endian binary format and hands out their contents as decoded
 * objects. A load goes from file to bytes to Parse, which checks the whole entry table before a
 * bundle is created and listed in the shared registry. LoadAsset decodes an entry on first request
 * and caches it in the bundle. Unloading delists the bundle and either releases the cached assets
 * or moves them to the registry's detached list, which keeps them alive. Asynchronous requests do
 * the same work on the calling thread, when they are polled after enough frames.
 */
#include "engine/AssetBundle.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <unordered_map>

#include "engine/AssetBundleManifest.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SerializedAsset.h"
#include "engine/Time.h"

namespace kestrel::engine {

namespace {

// The loaded list holds plain pointers that own nothing: a bundle enters it in LoadFromMemory and
// leaves it in Unload, which the destructor also runs. The detached list does own its assets, left
// over from bundles unloaded without them.
struct Registry {
  std::unordered_map<std::string, AssetBundle::Decoder> decoders;
  std::vector<AssetBundle*> loaded;
  std::vector<std::shared_ptr<Object>> detached;
  int asyncFrames = 1;
};
/// The engine's own decoders: bundle manifests and prefabs.
AssetBundle::Decoder BuiltInDecoder(std::string_view typeName) {
  if (typeName == AssetBundleManifest::kTypeName) {
    return [](const std::string& name, std::span<const uint8_t> bytes) {
      std::string error;
      auto manifest = AssetBundleManifest::Parse(bytes, error);
      if (!manifest) Debug::LogError("Unable to read the bundle manifest " + name + ": " + error);
      // After a failed parse this is a null pointer, which LoadAsset takes as a failed decode.
      return std::shared_ptr<Object>(std::move(manifest));
    };
  }
  if (typeName == AssetBundle::kPrefabTypeName) {
    return [](const std::string& name, std::span<const uint8_t> bytes) -> std::shared_ptr<Object> {
      auto asset = SerializedAsset::Parse({reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                                          "bundle asset " + name);
      if (!asset) return nullptr;
      if (asset->kind() != SerializedAsset::Kind::Prefab) {
        Debug::LogError("The bundle asset " + name + " is stored as a GameObject but is not a prefab.");
        return nullptr;
      }
      return std::shared_ptr<Object>(asset->CreatePrefab());
    };
  }
  return nullptr;
}

Registry& Reg() {
  static auto* r = [] {
    auto* reg = new Registry();  // never freed: bundles may outlive statics
    for (std::string_view type : {AssetBundleManifest::kTypeName, AssetBundle::kPrefabTypeName}) {
      // Written straight into the new registry, because RegisterDecoder calls Reg() and would
      // enter this initializer again while it is still running.
      reg->decoders[std::string(type)] = BuiltInDecoder(type);
    }
    return reg;
  }();
  return *r;
}

// Bounds-checked reader over bytes it does not own. Each read compares its size with left() before
// moving, so the position never passes the end and left() can't wrap below zero.
class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t position() const { return pos_; }
  size_t left() const { return bytes_.size() - pos_; }
  bool U16(uint16_t& v) {
    if (left() < 2) return false;
    v = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool U32(uint32_t& v) {
    if (left() < 4) return false;
    v = 0;
    // Starts at the highest byte, so the lowest address ends up least significant: bytes 01 02 00
    // 00 give 0x0201, which is 513.
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[pos_ + i];
    pos_ += 4;
    return true;
  }
  bool U64(uint64_t& v) {
    if (left() < 8) return false;
    v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | bytes_[pos_ + i];
    pos_ += 8;
    return true;
  }
  // Reads a 16-bit length and then that many bytes, with no terminator. A length above maxLength
  // or beyond the remaining bytes fails before any text is copied.
  bool String(std::string& s, size_t maxLength) {
    uint16_t n = 0;
    if (!U16(n) || n > maxLength || left() < n) return false;
    s.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    // A NUL inside is refused because LoadedKey relies on it as the separator.
    return s.find('\0') == std::string::npos;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // An empty file counts as read; Parse then refuses it for its missing magic.
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool NameLoaded(const std::string& name) {
  for (AssetBundle* b : Reg().loaded) {
    if (b->bundleName() == name) return true;
  }
  return false;
}

// Names hold no NUL, so NUL joins a (name, type) pair into one key.
std::string LoadedKey(std::string_view name, std::string_view type) {
  // The separator keeps pairs apart that would otherwise join to the same text, such as ("a",
  // "bc") and ("ab", "c").
  std::string k;
  k.reserve(name.size() + type.size() + 1);
  k.append(name).push_back('\0');
  k.append(type);
  return k;
}

// Smallest entry: two one-byte names plus both lengths and the two u64 fields.
constexpr size_t kMinEntryBytes = 2 + 1 + 2 + 1 + 8 + 8;

}  // namespace

void AssetBundle::RegisterDecoder(std::string typeName, Decoder decoder) {
  // A null decoder means "back to the default": manifests and prefabs get their built-in decoder
  // again, while other types lose their entry and load as RawAsset from then on.
  if (!decoder) decoder = BuiltInDecoder(typeName);
  if (decoder) {
    Reg().decoders[std::move(typeName)] = std::move(decoder);
  } else {
    Reg().decoders.erase(typeName);
  }
}

// Works on a local result and assigns out only at the end, so a failed parse leaves the caller's
// contents untouched and sets error.
bool AssetBundle::Parse(std::vector<uint8_t> bytes, AssetBundleContents& out, std::string& error) {
  Cursor c(bytes);
  if (bytes.size() < 4 || bytes[0] != 'K' || bytes[1] != 'B' || bytes[2] != 'N' || bytes[3] != 'D') {
    error = "not an asset bundle (bad magic)";
    return false;
  }
  uint32_t skip = 0;
  // Steps over the four magic bytes; the size check above guarantees that this read succeeds.
  c.U32(skip);
  uint16_t version = 0, flags = 0;
  uint32_t count = 0;
  if (!c.U16(version) || !c.U16(flags) || !c.U32(count)) {
    error = "truncated header";
    return false;
  }
  if (version != kFormatVersion) {
    error = "unsupported format version " + std::to_string(version);
    return false;
  }
  AssetBundleContents result;
  if (!c.String(result.bundleName, kMaxNameLength) || result.bundleName.empty()) {
    error = "bad bundle name";
    return false;
  }
  // Checked before reserve, so a count from the file can't ask for more memory than the file could
  // justify. An entry takes at least 22 bytes, so with 100 bytes left a count of 5 is refused and
  // 4 may go on.
  if (count > kMaxEntries || count > c.left() / kMinEntryBytes) {
    error = "entry count " + std::to_string(count) + " does not fit the file";
    return false;
  }
  result.entries.reserve(count);
  std::set<std::pair<std::string, std::string>> seen;
  for (uint32_t i = 0; i < count; ++i) {
    AssetBundleEntry e;
    if (!c.String(e.name, kMaxNameLength) || e.name.empty() || !c.String(e.typeName, kMaxTypeNameLength) ||
        e.typeName.empty() || !c.U64(e.offset) || !c.U64(e.size)) {
      error = "bad entry " + std::to_string(i);
      return false;
    }
    // Only the pair must be unique; one name may appear under several types.
    if (!seen.insert({e.name, e.typeName}).second) {
      error = "duplicate asset " + e.name + " (" + e.typeName + ")";
      return false;
    }
    result.entries.push_back(std::move(e));
  }
  // Entry offsets count from here, the first byte after the table, and not from the start of the
  // file.
  result.dataStart = c.position();
  const uint64_t dataSize = bytes.size() - result.dataStart;
  for (const AssetBundleEntry& e : result.entries) {
    // Subtracts instead of adding, since offset + size could wrap. With 100 data bytes, offset 10
    // and size 2^64 - 5, the sum would wrap to 5 and pass, but the size is above 90 and is
    // refused.
    if (e.offset > dataSize || e.size > dataSize - e.offset) {
      error = "asset " + e.name + " lies outside the file";
      return false;
    }
  }
  // Moved only now, because the cursor reads through a view of this vector.
  result.bytes = std::move(bytes);
  out = std::move(result);
  return true;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<uint8_t> bytes, const std::string& source) {
  AssetBundleContents contents;
  std::string error;
  if (!Parse(std::move(bytes), contents, error)) {
    Debug::LogError("Unable to read asset bundle " + source + ": " + error);
    return nullptr;
  }
  // The name is stored inside the file, so a clash can only be found after parsing.
  if (NameLoaded(contents.bundleName)) {
    Debug::LogError("The asset bundle '" + contents.bundleName + "' (" + source +
                    ") can't be loaded because another bundle with the same name is already loaded.");
    return nullptr;
  }
  auto bundle = std::shared_ptr<AssetBundle>(new AssetBundle(std::move(contents)));
  // The returned pointer is the owner; when the last copy goes, the destructor takes the bundle
  // off this list.
  Reg().loaded.push_back(bundle.get());
  return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (path.empty() || !ReadFile(path, bytes)) {
    Debug::LogError("Unable to open asset bundle file: " + path);
    return nullptr;
  }
  return LoadFromMemory(std::move(bytes), path);
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
  // Nothing is read yet, so a missing file shows up only when the request completes, as a logged
  // error and a null bundle.
  return std::make_shared<AssetBundleCreateRequest>(path);
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() { return Reg().loaded; }

bool AssetBundle::FindLoadedScene(std::string_view sceneName, std::vector<uint8_t>& bytes, std::string* bundleName) {
  // Goes through bundles in load order, so the one loaded first wins when several hold the scene.
  for (AssetBundle* b : Reg().loaded) {
    std::span<const uint8_t> found = b->GetBytes(sceneName, kSceneTypeName);
    // Tests the pointer and not the length, so an empty scene still counts as found.
    if (found.data() == nullptr) continue;
    bytes.assign(found.begin(), found.end());
    if (bundleName) *bundleName = b->bundleName();
    return true;
  }
  return false;
}

int AssetBundle::AsyncFrames() { return Reg().asyncFrames; }
// At least 1, which also keeps progress() from dividing by zero. Requests copy the value when they
// are made, so pending ones keep their old count.
void AssetBundle::SetAsyncFrames(int frames) { Reg().asyncFrames = std::max(1, frames); }

void AssetBundle::UnloadDetachedAssets() { Reg().detached.clear(); }

// Drops the detached assets that the callback reports as unused and returns how many entries left
// the list. An asset that is still shared elsewhere survives its removal.
int AssetBundle::UnloadDetachedAssets(const std::function<bool(const Object&)>& unused) {
  auto& detached = Reg().detached;
  const size_t before = detached.size();
  detached.erase(std::remove_if(detached.begin(), detached.end(),
                                [&unused](const std::shared_ptr<Object>& o) { return !o || unused(*o); }),
                 detached.end());
  return static_cast<int>(before - detached.size());
}

// The base class is initialized before the members, so the name is read before contents is moved
// from.
AssetBundle::AssetBundle(AssetBundleContents contents) : Object(contents.bundleName), contents_(std::move(contents)) {}

AssetBundle::~AssetBundle() {
  // Passes false, so assets loaded from a bundle that is merely dropped live on in the detached
  // list.
  if (!unloaded_) Unload(false);
}

const AssetBundleEntry* AssetBundle::Find(std::string_view assetName, std::string_view typeName) const {
  for (const AssetBundleEntry& e : contents_.entries) {
    if (e.name == assetName && e.typeName == typeName) return &e;
  }
  return nullptr;
}

bool AssetBundle::Contains(std::string_view assetName) const {
  if (unloaded_) return false;
  // Matches the name under any type, scenes included.
  return std::any_of(contents_.entries.begin(), contents_.entries.end(),
                     [&](const AssetBundleEntry& e) { return e.name == assetName; });
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  if (unloaded_) return names;
  for (const AssetBundleEntry& e : contents_.entries) {
    // A name stored under two types is listed twice.
    if (e.typeName != kSceneTypeName) names.push_back(e.name);
  }
  return names;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
  std::vector<std::string> names;
  if (unloaded_) return names;
  for (const AssetBundleEntry& e : contents_.entries) {
    if (e.typeName == kSceneTypeName) names.push_back(e.name);
  }
  return names;
}

// The view points into the bundle's own bytes and is valid only until Unload clears them. A null
// data pointer means that the bundle is unloaded or has no such entry.
std::span<const uint8_t> AssetBundle::GetBytes(std::string_view assetName, std::string_view typeName) const {
  if (unloaded_) return {};
  const AssetBundleEntry* e = Find(assetName, typeName);
  if (!e) return {};
  // A zero-length asset still gets a non-null view, so callers can tell it from a missing one.
  static const uint8_t kEmpty = 0;
  if (e->size == 0) return {&kEmpty, 0};
  return {contents_.bytes.data() + contents_.dataStart + e->offset, static_cast<size_t>(e->size)};
}

Ref<Object> AssetBundle::LoadAsset(std::string_view assetName, std::string_view typeName) {
  if (unloaded_) {
    Debug::LogError("LoadAsset on the unloaded asset bundle " + bundleName());
    return nullptr;
  }
  std::string key = LoadedKey(assetName, typeName);
  auto it = loaded_.find(key);
  // Repeated loads give the same object, not a second decoded copy.
  if (it != loaded_.end()) return Ref<Object>(it->second.get());
  std::span<const uint8_t> bytes = GetBytes(assetName, typeName);
  if (bytes.data() == nullptr) return nullptr;
  std::shared_ptr<Object> asset;
  auto d = Reg().decoders.find(std::string(typeName));
  if (d != Reg().decoders.end()) {
    try {
      asset = d->second(std::string(assetName), bytes);
    } catch (const std::exception& e) {
      Debug::LogError("Asset " + std::string(assetName) + " of bundle " + bundleName() + " failed to decode: " + e.what());
    }
    // Failures are not cached, so the next call runs the decoder again.
    if (!asset) return nullptr;
  } else {
    // Without a decoder the bytes are copied into a RawAsset, which therefore doesn't depend on
    // the bundle's buffer.
    asset = std::make_shared<RawAsset>(std::string(assetName), std::string(typeName),
                                       std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  // Taken before the next line moves the pointer into the cache and leaves asset empty.
  Ref<Object> ref(asset.get());
  loaded_.emplace(std::move(key), std::move(asset));
  return ref;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view assetName, std::string_view typeName) {
  // Holds the bundle weakly, so a pending request doesn't keep it alive.
  return std::make_shared<AssetBundleRequest>(weak_from_this(), std::string(assetName), std::string(typeName));
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (unloaded_) return;
  // Set first, so a second call and the destructor's check both stop early, and lookups from here
  // on find nothing.
  unloaded_ = true;
  auto& loaded = Reg().loaded;
  loaded.erase(std::remove(loaded.begin(), loaded.end(), this), loaded.end());
  if (!unloadAllLoadedObjects) {
    // Only ownership moves; the objects stay where they are, so existing references remain good.
    for (auto& [key, asset] : loaded_) Reg().detached.push_back(std::move(asset));
  }
  loaded_.clear();  // with unloadAllLoadedObjects the assets die here and their handles read null
  contents_.bytes.clear();
  // clear() alone would keep the capacity; this asks for the memory to be released.
  contents_.bytes.shrink_to_fit();
}

// ---- asynchronous requests ----

AssetBundleAsyncRequest::AssetBundleAsyncRequest() : startFrame_(Time::frameCount()), frames_(AssetBundle::AsyncFrames()) {}

// Polling drives the request: the first call made after enough frames does the whole load before
// it returns. Started at frame 10 with a count of 2, it gives false at frame 11 and completes at
// 12.
bool AssetBundleAsyncRequest::isDone() {
  if (completed_) return true;
  if (Time::frameCount() - startFrame_ < frames_) return false;
  // Set before Complete, so a nested isDone call during the load returns true and doesn't start it
  // twice.
  completed_ = true;
  Complete();
  return true;
}

// May itself finish the load through isDone. Otherwise it gives the share of frames passed:
// started at frame 10 with a count of 4, frame 11 gives 0.25.
float AssetBundleAsyncRequest::progress() {
  if (isDone()) return 1.0f;
  int elapsed = std::max(0, Time::frameCount() - startFrame_);
  return static_cast<float>(elapsed) / static_cast<float>(frames_);
}

std::shared_ptr<AssetBundle> AssetBundleCreateRequest::assetBundle() {
  return isDone() ? bundle_ : nullptr;
}

// A failed load leaves the bundle null, yet the request still counts as done.
void AssetBundleCreateRequest::Complete() { bundle_ = AssetBundle::LoadFromFile(path_); }

Ref<Object> AssetBundleRequest::asset() { return isDone() ? asset_ : nullptr; }

void AssetBundleRequest::Complete() {
  // If the bundle is already gone, nothing is loaded and the request still ends as done.
  if (auto b = bundle_.lock()) asset_ = b->LoadAsset(name_, typeName_);
}

}  // namespace kestrel::engine
