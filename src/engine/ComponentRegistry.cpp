/*
 * Keeps component types in one process-wide table, found by registered name or by C++ type, and
 * builds components from it. Both maps hold indices into the entries vector, so Add has to keep
 * all three in step. NameOf tries the table before it derives a name from the type itself.
 */
#include "engine/ComponentRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/RegistryNames.h"

namespace kestrel::engine {

namespace {
struct Table {
  std::vector<ComponentRegistry::Entry> entries;
  std::map<std::string, size_t, std::less<>> byName;
  std::map<std::type_index, size_t> byType;
};
Table& table() {
  // Allocated on first use and never freed, so it can be used during static initialisation and up
  // to process exit.
  static auto* t = new Table();
  return *t;
}
}  // namespace

void ComponentRegistry::Add(Entry e) {
  Table& t = table();
  auto it = t.byName.find(e.name);
  if (it != t.byName.end()) {
    // The old type is erased before the new one is stored; the other way round, re-registering the
    // same type would lose its mapping.
    t.byType.erase(t.entries[it->second].type);
    t.byType[e.type] = it->second;
    t.entries[it->second] = std::move(e);
    return;
  }
  size_t index = t.entries.size();
  t.byName[e.name] = index;
  t.byType[e.type] = index;
  t.entries.push_back(std::move(e));
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) {
  Table& t = table();
  auto it = t.byName.find(name);
  // The pointer leads into the vector, so an Add that grows it leaves the pointer dangling.
  return it == t.byName.end() ? nullptr : &t.entries[it->second];
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::type_index type) {
  Table& t = table();
  auto it = t.byType.find(type);
  return it == t.byType.end() ? nullptr : &t.entries[it->second];
}

std::vector<std::string> RegisteredComponentNames() {
  std::vector<std::string> names;
  for (const auto& [name, index] : table().byName) names.push_back(name);
  return names;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  const Entry* e = Find(name);
  if (!e) {
    Debug::LogError("Unknown component type '" + std::string(name) + "'.");
    return nullptr;
  }
  if (!e->create) {
    Debug::LogError("Component type '" + std::string(name) + "' cannot be created by name.");
    return nullptr;
  }
  return e->create();
}

std::string ComponentRegistry::NameOf(std::type_index type) {
  if (const Entry* e = Find(type)) return e->name;
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string full = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  // Keeps what follows the last "::", so "game::ui::Health" gives "Health".
  auto colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace kestrel::engine
