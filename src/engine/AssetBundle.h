#pragma once
// Asset bundles: one file per bundle holding named, typed assets.
//
// Container layout (little-endian):
//   "KBND" | u16 version (1) | u16 flags (0) | u32 entry count
//   | u16 length + bundle name
//   | per entry: u16 length + asset name, u16 length + type name, u64 offset, u64 size
//   | data area (entry offsets count from its start)
// The reader checks every length and range against the bytes present and
// refuses duplicate (name, type) pairs, so a damaged or hostile file gives a
// logged error and no bundle, never an out-of-range read.
//
// An asset is decoded on first load by the decoder registered for its type
// name; the engine decodes bundle manifests and prefabs ("GameObject": a
// prefab file, loaded as a prefab asset, see GameObject.h) itself, and a type
// without a decoder loads as a RawAsset holding the stored bytes. Loaded assets belong to the
// bundle: Unload(true) destroys them (every handle reads null), Unload(false)
// leaves them alive until UnloadDetachedAssets.
//
// Asynchronous loads run over engine frames: a request started in frame f is
// done from frame f + AsyncFrames() on, with progress growing by equal steps
// in between. Requests are polled (isDone, progress, keepWaiting), never
// pushed, so they advance with whichever frame loop reads them. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Object.h"

namespace kestrel::engine {

/// An asset whose type has no registered decoder: its bytes as stored.
class RawAsset : public Object {
 public:
  RawAsset(std::string name, std::string typeName, std::vector<uint8_t> bytes)
      : Object(std::move(name)), typeName_(std::move(typeName)), bytes_(std::move(bytes)) {}
  const std::string& typeName() const { return typeName_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::string_view text() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

 private:
  std::string typeName_;
  std::vector<uint8_t> bytes_;
};

/// One asset of a container as the reader found it.
struct AssetBundleEntry {
  std::string name;
  std::string typeName;
  uint64_t offset = 0;  ///< from the start of the data area
  uint64_t size = 0;
};

/// A parsed container: the bundle name, its entries and its data area.
struct AssetBundleContents {
  std::string bundleName;
  std::vector<AssetBundleEntry> entries;
  std::vector<uint8_t> bytes;  ///< the whole file
  size_t dataStart = 0;
};

class AssetBundleCreateRequest;
class AssetBundleRequest;

class AssetBundle final : public Object, public std::enable_shared_from_this<AssetBundle> {
 public:
  static constexpr uint16_t kFormatVersion = 1;
  static constexpr size_t kMaxNameLength = 1024;
  static constexpr size_t kMaxTypeNameLength = 255;
  static constexpr uint32_t kMaxEntries = 1u << 20;
  /// Type name under which scenes are stored.
  static constexpr std::string_view kSceneTypeName = "Scene";
  /// Type name under which prefabs are stored.
  static constexpr std::string_view kPrefabTypeName = "GameObject";

  /// Makes an engine object from an asset's bytes; null when the bytes are not valid.
  using Decoder = std::function<std::shared_ptr<Object>(const std::string& name, std::span<const uint8_t> bytes)>;
  /// Sets the decoder of a type name; a null decoder puts back the engine's
  /// own (manifests, prefabs) or removes it.
  static void RegisterDecoder(std::string typeName, Decoder decoder);

  /// Parses container bytes; on failure returns false with the reason in `error`.
  static bool Parse(std::vector<uint8_t> bytes, AssetBundleContents& out, std::string& error);

  /// Loads a bundle file; null with a logged error when the file is missing or
  /// damaged, or when a bundle of the same name is already loaded.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
  static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<uint8_t> bytes, const std::string& source = "memory");
  /// Starts an asynchronous load; the file is read when the request completes.
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);

  /// Bundles loaded and not unloaded, in load order.
  static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
  /// The bytes of a scene by name from any loaded bundle (for the scene manager).
  static bool FindLoadedScene(std::string_view sceneName, std::vector<uint8_t>& bytes, std::string* bundleName = nullptr);

  /// Frames an asynchronous load takes (at least 1; default 1).
  static int AsyncFrames();
  static void SetAsyncFrames(int frames);

  /// Destroys the assets that unloaded bundles left alive.
  static void UnloadDetachedAssets();
  /// Destroys those of them that `unused` accepts; returns how many.
  static int UnloadDetachedAssets(const std::function<bool(const Object&)>& unused);

  ~AssetBundle() override;

  const std::string& bundleName() const { return contents_.bundleName; }
  bool isUnloaded() const { return unloaded_; }
  bool Contains(std::string_view assetName) const;
  std::vector<std::string> GetAllAssetNames() const;
  /// Names of the scenes in the bundle.
  std::vector<std::string> GetAllScenePaths() const;
  const std::vector<AssetBundleEntry>& entries() const { return contents_.entries; }

  /// The asset of a name and type name; null when the bundle has none or it fails to decode.
  Ref<Object> LoadAsset(std::string_view assetName, std::string_view typeName);
  std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view assetName, std::string_view typeName);
  /// The stored bytes of an asset, or null.
  std::span<const uint8_t> GetBytes(std::string_view assetName, std::string_view typeName) const;

  /// Unloads the bundle; with true, also destroys every asset loaded from it.
  void Unload(bool unloadAllLoadedObjects);

 private:
  explicit AssetBundle(AssetBundleContents contents);
  const AssetBundleEntry* Find(std::string_view assetName, std::string_view typeName) const;

  AssetBundleContents contents_;
  std::unordered_map<std::string, std::shared_ptr<Object>> loaded_;  // key: name NUL type
  bool unloaded_ = false;
};

/// Base of the frame-driven asynchronous requests.
class AssetBundleAsyncRequest : public CustomYieldInstruction {
 public:
  bool isDone();
  float progress();
  bool keepWaiting() override { return !isDone(); }

 protected:
  AssetBundleAsyncRequest();
  /// Does the work once, when the request first reads as done.
  virtual void Complete() = 0;

 private:
  int startFrame_;
  int frames_;
  bool completed_ = false;
};

class AssetBundleCreateRequest final : public AssetBundleAsyncRequest {
 public:
  explicit AssetBundleCreateRequest(std::string path) : path_(std::move(path)) {}
  /// The bundle once done (null when the load failed).
  std::shared_ptr<AssetBundle> assetBundle();

 private:
  void Complete() override;
  std::string path_;
  std::shared_ptr<AssetBundle> bundle_;
};

class AssetBundleRequest final : public AssetBundleAsyncRequest {
 public:
  AssetBundleRequest(std::weak_ptr<AssetBundle> bundle, std::string name, std::string typeName)
      : bundle_(std::move(bundle)), name_(std::move(name)), typeName_(std::move(typeName)) {}
  /// The asset once done (null when missing or the bundle was unloaded).
  Ref<Object> asset();

 private:
  void Complete() override;
  std::weak_ptr<AssetBundle> bundle_;
  std::string name_;
  std::string typeName_;
  Ref<Object> asset_;
};

}  // namespace kestrel::engine
