#include "session/AssetProvider.h"

#include "core/Log.h"
#include "core/TypeName.h"

namespace kestrel::session {

engine::Ref<engine::Object> AssetProvider::Load(const std::string& name, const std::type_info& type) {
  if (!source_) {
    Log::ErrorConcat(kNoSource, name + " (" + TypeName(type) + ")");
    return nullptr;
  }
  return source_->Load(name, type);
}

bool AssetProvider::IsLoaded(const std::string& name, const std::type_info& type) {
  return source_ && source_->IsLoaded(name, type);
}

engine::Ref<engine::Object> AssetProvider::LoadResource(const std::string& path, const std::type_info& type) {
  if (!source_) {
    Log::ErrorConcat(kNoSource, path + " (" + TypeName(type) + ")");
    return nullptr;
  }
  return source_->LoadResource(path, type);
}

void AssetProvider::Record(const std::string& path, const std::type_info& type, engine::Ref<engine::Object> asset) {
  if (!asset) return;
  if (!source_) {
    Log::ErrorConcat(kNoSource, path + " (" + TypeName(type) + ")");
    return;
  }
  source_->Record(path, type, std::move(asset));
}

}  // namespace kestrel::session
