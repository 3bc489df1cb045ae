#include "app/resources/AssetType.h"

#include <memory>
#include <unordered_map>

#include "engine/AssetBundle.h"

namespace kestrel::app {

namespace {
// A by-name type matches raw assets stored under its name, else objects whose
// engine type name it is.
bool NameTest(const engine::Object* o, const AssetType& type) {
  if (auto* raw = dynamic_cast<const engine::RawAsset*>(o)) return raw->typeName() == type.name();
  return o->TypeName() == type.name();
}

std::unordered_map<std::string, std::unique_ptr<AssetType>>& Types() {
  static auto* types = new std::unordered_map<std::string, std::unique_ptr<AssetType>>();
  return *types;
}
}  // namespace

const AssetType& AssetType::Named(std::string_view name) { return Declare(name, Kind::Plain, nullptr); }

const AssetType& AssetType::Declare(std::string_view name, Kind kind, InstanceTest test) {
  auto& types = Types();
  auto it = types.find(std::string(name));
  if (it != types.end()) {
    // A typed declaration refines a by-name one made earlier (a script asked first).
    if (test && it->second->test_ == &NameTest) {
      it->second->test_ = test;
      it->second->kind_ = kind;
    }
    return *it->second;
  }
  auto type = std::unique_ptr<AssetType>(new AssetType(std::string(name), kind, test ? test : &NameTest));
  const AssetType& ref = *type;
  types.emplace(std::string(name), std::move(type));
  return ref;
}

}  // namespace kestrel::app
