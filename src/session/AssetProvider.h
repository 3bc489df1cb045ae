#pragma once
// Named assets for the session and battle code. The provider does not load
// by itself: the application installs an asset source (its resource manager
// behind IAssetSource) at start-up. Without a source nothing is loaded:
// loads give null with an error, IsLoaded says false.
//
// Owners that load for themselves (views, panels, displays) keep an
// AssetHolder: a ledger of their own references, given back together by
// ReleaseAll or the holder's destructor.

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "core/Singleton.h"
#include "engine/Object.h"
#include "session/AssetPath.h"

namespace kestrel::engine {
class ResourceRequest;
}

namespace kestrel::session {

/// One owner's loads from an asset source; each loaded (path, type) pair holds
/// one reference of the source until ReleaseAll.
class IAssetHolder {
 public:
  virtual ~IAssetHolder() = default;
  /// The recorded asset, else a load that is recorded (also when nothing was found).
  virtual engine::Ref<engine::Object> Load(const std::string& path, const std::type_info& type) = 0;
  virtual bool Has(const std::string& path, const std::type_info& type) const = 0;
  using LoadedCallback = std::function<void(engine::Ref<engine::Object>)>;
  /// A load in the background: done gets the asset (recorded, as by Load) or null on a later
  /// frame, never inside the call. By default Load's result, handed over on the next frame.
  virtual void LoadAsync(const std::string& path, const std::type_info& type, LoadedCallback done);
  /// Gives every recorded pair back once and forgets them.
  virtual void ReleaseAll() = 0;
  virtual int Count() const = 0;
};

/// What the provider asks of the application's resources. Types are engine
/// object types, named by their type_info.
class IAssetSource {
 public:
  virtual ~IAssetSource() = default;
  /// The provider's asset of a type by name; null when there is none.
  virtual engine::Ref<engine::Object> Load(const std::string& name, const std::type_info& type) = 0;
  /// Whether an asset of the type with the name is loaded already.
  virtual bool IsLoaded(const std::string& name, const std::type_info& type) = 0;
  /// A synchronous load by resource path; null when nothing of the type is there.
  virtual engine::Ref<engine::Object> LoadResource(const std::string& path, const std::type_info& type) = 0;
  /// An asynchronous load by resource path, done on a later frame. By default
  /// LoadResource's result, handed over at the start of the next frame.
  virtual std::shared_ptr<engine::ResourceRequest> LoadResourceAsync(const std::string& path,
                                                                     const std::type_info& type);
  /// Enters an asset loaded elsewhere in the resource cache under (path, type).
  virtual void Record(const std::string& path, const std::type_info& type, engine::Ref<engine::Object> asset) = 0;
  /// Gives back the source's reference of (path, type), when it holds one.
  virtual void Unload(const std::string& /*path*/, const std::type_info& /*type*/) {}
  /// A new owner's ledger over these resources; null when the source keeps none.
  virtual std::unique_ptr<IAssetHolder> CreateHolder() { return nullptr; }
};

/// An owner's assets. The ledger comes from the provider's source at the
/// first load, so a holder made before the source is installed still works
/// once it is. Without a source loads give null with the provider's error.
class AssetHolder final {
 public:
  AssetHolder() = default;
  ~AssetHolder() { ReleaseAll(); }
  AssetHolder(const AssetHolder&) = delete;
  AssetHolder& operator=(const AssetHolder&) = delete;
  AssetHolder(AssetHolder&&) noexcept = default;
  AssetHolder& operator=(AssetHolder&& other) noexcept {
    if (this != &other) {
      ReleaseAll();
      ledger_ = std::move(other.ledger_);
    }
    return *this;
  }

  engine::Ref<engine::Object> Load(const std::string& path, const std::type_info& type);
  /// IAssetHolder::LoadAsync through the ledger; without a source done gets null on the next frame.
  void LoadAsync(const std::string& path, const std::type_info& type, IAssetHolder::LoadedCallback done);
  bool Has(const std::string& path, const std::type_info& type) const { return ledger_ && ledger_->Has(path, type); }
  /// Everything back at once; the holder can load again afterwards (from the source then installed).
  void ReleaseAll();
  int Count() const { return ledger_ ? ledger_->Count() : 0; }

  /// Soft: an asset of another type gives null (its reference is still held).
  template <class T>
  engine::Ref<T> Load(const std::string& path) {
    return Load(path, typeid(T)).template As<T>();
  }
  template <class T>
  bool Has(const std::string& path) const {
    return Has(path, typeid(T));
  }

 private:
  std::unique_ptr<IAssetHolder> ledger_;
  IAssetHolder* Ledger(const std::string& path, const std::type_info& type);
};

class AssetProvider final : public Singleton<AssetProvider> {
 public:
  static constexpr const char* kNoSource = "asset provider has no asset source: ";

  /// Replaces the source; null removes it.
  void SetSource(std::shared_ptr<IAssetSource> source) { source_ = std::move(source); }
  bool HasSource() const { return source_ != nullptr; }

  engine::Ref<engine::Object> Load(const std::string& name, const std::type_info& type);
  bool IsLoaded(const std::string& name, const std::type_info& type);
  engine::Ref<engine::Object> LoadResource(const std::string& path, const std::type_info& type);
  /// Done on a later frame; without a source (logged) it is done then with no asset.
  std::shared_ptr<engine::ResourceRequest> LoadResourceAsync(const std::string& path, const std::type_info& type);
  void Record(const std::string& path, const std::type_info& type, engine::Ref<engine::Object> asset);
  /// Gives back the source's reference of a pair loaded through the provider.
  void Unload(const std::string& path, const std::type_info& type);
  /// A ledger of the source's; null (with an error) without a source or when it keeps none.
  std::unique_ptr<IAssetHolder> CreateHolder();

  template <class T>
  void Unload(const std::string& path) {
    Unload(path, typeid(T));
  }

  /// Soft: an asset of another type gives null.
  template <class T>
  engine::Ref<T> Load(const std::string& name) {
    return Load(name, typeid(T)).template As<T>();
  }
  /// Load<T> of AssetPath::Combine(folder, subfolder, file).
  template <class T>
  engine::Ref<T> LoadFromParts(const std::string& folder, const std::string& subfolder, const std::string& file) {
    return Load<T>(AssetPath::Combine(folder, subfolder, file));
  }
  template <class T>
  bool IsLoaded(const std::string& name) {
    return IsLoaded(name, typeid(T));
  }
  template <class T>
  engine::Ref<T> LoadResource(const std::string& path) {
    return LoadResource(path, typeid(T)).template As<T>();
  }
  template <class T>
  std::shared_ptr<engine::ResourceRequest> LoadResourceAsync(const std::string& path) {
    return LoadResourceAsync(path, typeid(T));
  }

 private:
  friend class Singleton<AssetProvider>;
  AssetProvider() = default;
  std::shared_ptr<IAssetSource> source_;
};

}  // namespace kestrel::session
