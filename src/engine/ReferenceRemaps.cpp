/*
 * Keeps remap functions by component type and field name, and runs those of a copied component.
 */
#include "engine/ReferenceRemaps.h"

#include <map>
#include <unordered_map>
#include <utility>

namespace kestrel::engine {

namespace {
std::unordered_map<std::type_index, std::map<std::string, ReferenceRemaps::Remap>>& Table() {
  // Never deleted, so the table stays usable while other statics are destroyed at exit.
  static auto* table = new std::unordered_map<std::type_index, std::map<std::string, ReferenceRemaps::Remap>>();
  return *table;
}
}  // namespace

void ReferenceRemaps::Add(std::type_index type, const std::string& field, Remap remap) {
  Table()[type][field] = std::move(remap);
}

void ReferenceRemaps::Apply(Component& component, const CloneMap& map) {
  // Looks up the exact runtime type; remaps registered for a base class are not run.
  auto it = Table().find(std::type_index(typeid(component)));
  if (it == Table().end()) return;
  for (const auto& [field, remap] : it->second) remap(component, map);
}

}  // namespace kestrel::engine
