#pragma once
// Built-in resources and text assets from a folder (by default
// "<dataPath>/Resources"). Assets are named by their path below the folder
// without the extension, with '/' between folders ("settings/RootSettings").
// The extension decides the asset: ".prefab" is a PrefabAsset, ".asset" a
// settings asset (ScriptableObject), ".mat" a Material, ".video" a VideoClip,
// anything else a TextAsset. Loads are cached: loading a path again gives the
// same object until UnloadAsset.
// A missing asset, a path that leaves the folder (absolute, "..") and a file
// that cannot be read give null; the last two are logged as errors. Main thread.

#include <filesystem>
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

/// A prefab file; Instantiate builds a fresh copy in the current scene.
class PrefabAsset final : public Object {
 public:
  PrefabAsset(std::string name, std::shared_ptr<const SerializedAsset> asset);
  /// The new root object (awake when active), or null when the prefab has none.
  Ref<GameObject> Instantiate(Ref<Transform> parent = nullptr) const;

 private:
  std::shared_ptr<const SerializedAsset> asset_;
};

/// The result of Resources::LoadAsync; done at the start of the next frame.
class ResourceRequest final : public AsyncOperation {
 public:
  Ref<Object> asset() const { return asset_; }

 private:
  friend class Resources;
  Ref<Object> asset_;
};

class Resources {
 public:
  using TypeTest = bool (*)(const Object*);

  static void SetRoot(std::filesystem::path folder);
  static std::filesystem::path Root();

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
  /// Asks to free assets nothing uses. Handles are weak here, so nothing tells
  /// a used asset from an unused one: the request is only counted.
  static void UnloadUnusedAssets();
  static int UnloadUnusedRequests();

  template <class T>
  static bool IsA(const Object* o) {
    return dynamic_cast<const T*>(o) != nullptr;
  }
};

}  // namespace kestrel::engine
