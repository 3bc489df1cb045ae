#pragma once
// Named assets for the interface and lobby previews, kept apart from the
// battle's: everything loaded here is held by the provider's own holder and
// given back together when the scripts release the provider. The model
// loader's lobby source reads through it.

#include <string>
#include <typeinfo>

#include "core/Singleton.h"
#include "session/AssetProvider.h"

namespace kestrel::session {

class LobbyAssetProvider final : public Singleton<LobbyAssetProvider> {
 public:
  engine::Ref<engine::Object> Load(const std::string& path, const std::type_info& type) {
    return holder_.Load(path, type);
  }
  template <class T>
  engine::Ref<T> Load(const std::string& path) {
    return holder_.Load<T>(path);
  }
  /// Load<T> of AssetPath::Combine(folder, subfolder, file).
  template <class T>
  engine::Ref<T> LoadFromParts(const std::string& folder, const std::string& subfolder, const std::string& file) {
    return Load<T>(AssetPath::Combine(folder, subfolder, file));
  }
  bool IsLoaded(const std::string& path, const std::type_info& type) const { return holder_.Has(path, type); }
  /// Everything it loaded back at once.
  void Release() { holder_.ReleaseAll(); }
  int Count() const { return holder_.Count(); }

 private:
  friend class Singleton<LobbyAssetProvider>;
  LobbyAssetProvider() = default;
  AssetHolder holder_;
};

}  // namespace kestrel::session
