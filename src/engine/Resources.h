#pragma once
// Built-in resources and text assets from a folder (by default
// "<dataPath>/Resources"). Assets are named by their path below the folder
// without the extension, with '/' between folders ("settings/ClientSettings").
// The extension decides the asset: ".prefab" is a prefab asset (the root
// GameObject of a template in no scene, see GameObject.h), ".asset" a
// settings asset (ScriptableObject), ".mat" a Material, ".mesh" a Mesh,
// ".video" a VideoClip, an extension with a registered reader what that
// reader makes, anything else a TextAsset. Loads are cached: loading a path again gives the
// same object until UnloadAsset.
// A missing asset, a path that leaves the folder (absolute, "..") and a file
// that cannot be read give null; the last two are logged as errors. Main thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Coroutine.h"
#include "engine/Object.h"

namespace kestrel::engine {

class SerializedAsset;

/// The bytes of a file. `text` is the same bytes (no decoding).
class TextAsset final : public Object {
 public:
  TextAsset(std::string name, std::string bytes) : Object(std::move(name)), bytes_(std::move(bytes)) {}
  const std::string& text() const { return bytes_; }
  const std::string& bytes() const { return bytes_; }
  size_t dataSize() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

/// The result of an asynchronous load (Resources::LoadAsync and the asset
/// sources above the engine): done on a later frame, never inside the call
/// that made it. A load that found nothing is done with no asset and an
/// error text. Cancel ends it at once without its handlers or its asset; a
/// completion after that is ignored.
class ResourceRequest final : public AsyncOperation {
 public:
  ResourceRequest() = default;
  explicit ResourceRequest(std::string path) : path_(std::move(path)) {}

  Ref<Object> asset() const { return asset_; }
  const std::string& path() const { return path_; }
  /// Empty unless the load is done without an asset.
  const std::string& error() const { return error_; }
  bool cancelled() const { return cancelled_; }
  void Cancel();

  /// For the owner of the work: stores the asset and completes (nothing once done or cancelled).
  void Finish(Ref<Object> asset);
  /// Finish at the start of the next frame (an asset destroyed meanwhile arrives as none).
  static void FinishNextFrame(const std::shared_ptr<ResourceRequest>& request, Ref<Object> asset);

 private:
  std::string path_;
  std::string error_;
  Ref<Object> asset_;
  bool cancelled_ = false;
};

/// Keeps its asset through Resources::UnloadUnusedAssets while it holds it;
/// otherwise a plain handle (null once the asset is gone by other means).
class AssetHold {
 public:
  AssetHold() = default;
  AssetHold(Ref<Object> asset) { Set(asset); }  // NOLINT: a drop-in for a handle
  AssetHold(const AssetHold& other) { Set(other.asset_); }
  AssetHold& operator=(const AssetHold& other) {
    if (this != &other) Set(other.asset_);
    return *this;
  }
  AssetHold& operator=(Ref<Object> asset) {
    Set(asset);
    return *this;
  }
  ~AssetHold() { Set(nullptr); }

  Object* get() const { return asset_.get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator Ref<Object>() const { return asset_; }  // NOLINT
  Ref<Object> ref() const { return asset_; }

 private:
  void Set(Ref<Object> asset);
  Ref<Object> asset_;
  int id_ = 0;
};

class Resources {
 public:
  using TypeTest = bool (*)(const Object*);
  /// Makes the asset of a file's bytes; null (its reason logged) when they are not valid.
  using Reader = std::function<std::unique_ptr<Object>(const std::string& bytes, const std::string& name)>;

  /// Sets (or, with a null reader, removes) the reader of an extension such
  /// as ".model", for asset types beyond the engine's own.
  static void RegisterReader(std::string extension, Reader reader);

  static void SetRoot(std::filesystem::path folder);
  static std::filesystem::path Root();
  /// Changes whenever the cached assets are dropped or the root moves, so a
  /// caller that remembers a missing asset knows when to look again.
  static int Generation();

  /// The asset at `path` of any type, or of the type `test` accepts.
  static Ref<Object> Load(std::string_view path, TypeTest test = nullptr);
  template <class T>
  static Ref<T> Load(std::string_view path) {
    return Load(path, &IsA<T>).template As<T>();
  }
  static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view path, TypeTest test = nullptr);
  template <class T>
  static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view path) {
    return LoadAsync(path, &IsA<T>);
  }
  /// Frees a loaded asset; its handles read null afterwards.
  static void UnloadAsset(Ref<Object> asset);
  /// Frees every cached asset.
  static void UnloadAll();
  /// Frees the assets nothing uses: loaded resources and the assets that
  /// bundles unloaded without their objects left behind. An asset is in use
  /// while an AssetHold holds it or a live component refers to it (the
  /// materials of renderers, the clips of video players). Settings assets
  /// stay: their holders keep them for the whole run. Returns how many were
  /// freed; their handles read null.
  static int UnloadUnusedAssets();
  /// How many times UnloadUnusedAssets ran.
  static int UnloadUnusedRequests();

  template <class T>
  static bool IsA(const Object* o) {
    return dynamic_cast<const T*>(o) != nullptr;
  }
};

}  // namespace kestrel::engine
