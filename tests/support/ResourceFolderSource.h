#pragma once
// The engine's resource folder (whatever Resources::SetRoot names) as the
// session's asset source, installed for a scope, so what the program loads
// through its asset provider (prefabs, materials, effects) comes from the
// same files the test's scenes read. The provider has no source again at the
// scope's end.
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Resources.h"
#include "session/AssetProvider.h"

namespace kestrel::testing {

class ResourceFolderSource final : public session::IAssetSource {
 public:
  engine::Ref<engine::Object> Load(const std::string& name, const std::type_info& type) override {
    return LoadResource(name, type);
  }
  bool IsLoaded(const std::string&, const std::type_info&) override { return false; }
  engine::Ref<engine::Object> LoadResource(const std::string& path, const std::type_info& type) override {
    // A path can name files of several types; the common ones are told apart, the rest
    // are left to the provider's cast.
    static const std::unordered_map<std::type_index, engine::Resources::TypeTest> tests = {
        {typeid(engine::GameObject), &engine::Resources::IsA<engine::GameObject>},
        {typeid(engine::Material), &engine::Resources::IsA<engine::Material>},
        {typeid(engine::Mesh), &engine::Resources::IsA<engine::Mesh>},
    };
    auto it = tests.find(std::type_index(type));
    return engine::Resources::Load(path, it == tests.end() ? nullptr : it->second);
  }
  void Record(const std::string&, const std::type_info&, engine::Ref<engine::Object>) override {}
};

class ResourceFolderScope {
 public:
  ResourceFolderScope() { session::AssetProvider::GetInstance().SetSource(std::make_shared<ResourceFolderSource>()); }
  ~ResourceFolderScope() { session::AssetProvider::GetInstance().SetSource(nullptr); }
  ResourceFolderScope(const ResourceFolderScope&) = delete;
  ResourceFolderScope& operator=(const ResourceFolderScope&) = delete;
};

}  // namespace kestrel::testing
