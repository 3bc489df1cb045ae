#pragma once
// The session layer's asset source over the resource manager. Its loads are
// kept in one resource holder, so each (path, type) pair holds exactly one
// resource-manager reference until Release, whether it was loaded by name, by
// path or recorded after a preload.
//
// The session code names types by type_info; AssetTypeFor maps one to the
// resource layer's type: GameObject and Component as themselves, registered
// components and settings-asset types by their registered names, anything
// else by its unqualified class name. Main thread only.

#include <memory>
#include <string>
#include <typeinfo>

#include "app/resources/AssetType.h"
#include "session/AssetProvider.h"

namespace kestrel::app {

class ResourceHolder;

/// The resource layer's type of an engine object type.
const AssetType& AssetTypeFor(const std::type_info& type);

class ResourceAssetSource final : public session::IAssetSource {
 public:
  ResourceAssetSource();
  ~ResourceAssetSource() override;

  engine::Ref<engine::Object> Load(const std::string& name, const std::type_info& type) override;
  bool IsLoaded(const std::string& name, const std::type_info& type) override;
  engine::Ref<engine::Object> LoadResource(const std::string& path, const std::type_info& type) override;
  /// Through the resource manager's asynchronous load; a pair held already is handed over next frame.
  std::shared_ptr<engine::ResourceRequest> LoadResourceAsync(const std::string& path,
                                                             const std::type_info& type) override;
  /// A pair this source loaded already keeps its one reference; any other is
  /// taken over with the caller's reference.
  void Record(const std::string& path, const std::type_info& type, engine::Ref<engine::Object> asset) override;
  /// Forgets the pair and gives its one reference back; nothing when it is not held.
  void Unload(const std::string& path, const std::type_info& type) override;
  /// A ledger of its own over the resource manager (a resource holder).
  std::unique_ptr<session::IAssetHolder> CreateHolder() override;

  /// Gives every reference back.
  void Release();
  /// Recorded pairs (diagnostics, tests).
  int Count() const;

 private:
  std::unique_ptr<ResourceHolder> holder_;
};

}  // namespace kestrel::app
