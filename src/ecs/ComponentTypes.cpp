/*
 * Numbers component types in order of first request and keeps what is looked up by type or number:
 * names, shared masks and links between types. It all sits in one state object created on first
 * use. Numbers and masks are never removed, so callers may cache them; links last only until the
 * next scan.
 */
#include "ecs/ComponentTypes.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "core/Log.h"

namespace kestrel::ecs {

namespace {

struct RegistryState {
  std::unordered_map<std::type_index, int32_t> byType;
  std::vector<const char*> rawNames;  // by index
  std::map<std::vector<int32_t>, std::unique_ptr<ComponentBitSet>> masks;
  std::unordered_map<std::type_index, std::vector<std::type_index>> links;
};

RegistryState& State() {
  static RegistryState* state = new RegistryState();  // lives to the end of the process
  return *state;
}

// The demangler returns a malloc buffer, hence free after the copy. On failure the raw name is
// used, and free accepts null.
std::string Demangle(const char* raw) {
  int status = 0;
  char* out = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string name = status == 0 && out ? out : raw;
  std::free(out);
  return name;
}

}  // namespace

int32_t ComponentTypeRegistry::GetIndex(const ComponentTypeInfo& type) {
  RegistryState& s = State();
  auto it = s.byType.find(type.type);
  if (it != s.byType.end()) return it->second;
  // The next index is the number of names so far, so the map entry and the name must be added
  // together: with three types known, the new one gets 3 and its name lands at position 3.
  auto index = static_cast<int32_t>(s.rawNames.size());
  s.byType.emplace(type.type, index);
  s.rawNames.push_back(type.rawName);
  return index;
}

// GetIndex reads only the type and raw name; the other fields are fillers. A class therefore gets
// the same number here as through IndexOf.
int32_t ComponentTypeRegistry::IndexOfClass(const std::type_info& type) {
  return GetIndex(ComponentTypeInfo{std::type_index(type), type.name(), false, false, false, 8});
}

bool ComponentTypeRegistry::IsZeroSized(const ComponentTypeInfo& type) {
  if (!type.isValueType || type.isPrimitive) return false;
  return type.zeroSized;
}

int32_t ComponentTypeRegistry::GetAlignment(const ComponentTypeInfo& type) {
  if (!type.isValueType) {
    Log::Error("ComponentTypeRegistry::GetAlignment: " + Demangle(type.rawName) + " is not a value type");
    return 8;
  }
  return std::clamp(type.alignment, 1, 8);
}

void ComponentTypeRegistry::ScanLinks(std::span<const ComponentTypeDeclaration> types) {
  RegistryState& s = State();
  s.links.clear();
  auto known = [&](std::type_index t) {
    return std::any_of(types.begin(), types.end(), [&](const ComponentTypeDeclaration& d) { return d.type == t; });
  };
  // Keeps a link once: a from mark on B naming A and a to mark on A naming B both give A to B.
  auto add = [&](std::type_index from, std::type_index to) {
    std::vector<std::type_index>& list = s.links[from];
    if (std::find(list.begin(), list.end(), to) == list.end()) list.push_back(to);
  };
  for (const ComponentTypeDeclaration& d : types) {
    for (const ComponentLinkFromAttribute& mark : d.from) {
      if (!known(mark.GetLinkedType())) {
        Log::Error("ComponentTypeRegistry: " + Demangle(d.type.name()) + " names " +
                   Demangle(mark.GetLinkedType().name()) + " in a link, which is not a component type");
        continue;
      }
      add(mark.GetLinkedType(), d.type);
    }
    for (const ComponentLinkToAttribute& mark : d.to) {
      if (!known(mark.GetLinkedType())) {
        Log::Error("ComponentTypeRegistry: " + Demangle(d.type.name()) + " names " +
                   Demangle(mark.GetLinkedType().name()) + " in a link, which is not a component type");
        continue;
      }
      add(d.type, mark.GetLinkedType());
    }
  }
}

std::vector<std::type_index> ComponentTypeRegistry::LinksOf(std::type_index type) {
  RegistryState& s = State();
  auto it = s.links.find(type);
  return it == s.links.end() ? std::vector<std::type_index>{} : it->second;
}

// Not the object MaskOf returns for an empty span; the two are equal by content, not by address.
const ComponentBitSet& ComponentTypeRegistry::EmptyMask() {
  static const ComponentBitSet empty;
  return empty;
}

std::string ComponentTypeRegistry::NameOf(int32_t index) {
  const RegistryState& s = State();
  if (index < 0 || static_cast<size_t>(index) >= s.rawNames.size()) return std::string("#").append(std::to_string(index));
  return Demangle(s.rawNames[static_cast<size_t>(index)]);
}

int32_t ComponentTypeRegistry::Count() { return static_cast<int32_t>(State().rawNames.size()); }

const ComponentBitSet& ComponentTypeRegistry::MaskOf(std::span<const int32_t> indices) {
  std::vector<int32_t> key(indices.begin(), indices.end());
  // Sorting gives every ordering one key and puts duplicates side by side for adjacent_find.
  std::sort(key.begin(), key.end());
  if (std::adjacent_find(key.begin(), key.end()) != key.end())
    throw std::invalid_argument("component mask names a type twice");
  if (!key.empty() && key.front() < 0) throw std::invalid_argument("component mask with a negative type index");
  auto& slot = State().masks[key];
  if (!slot) {
    // For {5, 2} the key is {2, 5}, giving length 6 with bits 2 and 5 set. The unique_ptr keeps
    // the mask at a fixed address, which GetMask relies on when it caches the reference.
    slot = std::make_unique<ComponentBitSet>(key.empty() ? 0 : key.back() + 1);
    for (int32_t i : key) slot->Set(i, true);
  }
  return *slot;
}

}  // namespace kestrel::ecs
