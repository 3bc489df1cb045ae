/*
 * Maps type names to factories so that a settings asset can be made from the type name in its
 * file.
 */
#include "engine/ScriptableObject.h"

#include <map>

#include "engine/Debug.h"
#include "engine/RegistryNames.h"

namespace kestrel::engine {

namespace {
std::map<std::string, ScriptableObjectRegistry::Factory, std::less<>>& Factories() {
  // Allocated on first use and never freed, so registration works during static initialization and
  // lookups still work during exit.
  static auto* f = new std::map<std::string, ScriptableObjectRegistry::Factory, std::less<>>();
  return *f;
}
}  // namespace

// Registering a name again replaces its factory.
void ScriptableObjectRegistry::Add(std::string name, Factory factory) { Factories()[std::move(name)] = std::move(factory); }

std::vector<std::string> RegisteredSettingsNames() {
  std::vector<std::string> names;
  for (const auto& [name, factory] : Factories()) names.push_back(name);
  return names;
}

bool ScriptableObjectRegistry::Has(std::string_view name) { return Factories().find(name) != Factories().end(); }

std::unique_ptr<ScriptableObject> ScriptableObjectRegistry::Create(std::string_view name) {
  auto it = Factories().find(name);
  if (it == Factories().end() || !it->second) {
    Debug::LogError("Unknown settings asset type '" + std::string(name) + "'.");
    return nullptr;
  }
  std::unique_ptr<ScriptableObject> o = it->second();
  // Set after construction, so the constructor still sees an empty type name.
  if (o) o->assetType_ = it->first;
  return o;
}

}  // namespace kestrel::engine
