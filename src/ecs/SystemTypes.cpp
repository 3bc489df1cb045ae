/*
 * Keeps one process-wide registry that is either open or fixed. Add fills it while open; the first
 * Ordered call runs Fix, which turns the before and after rules into graph edges and sorts them,
 * and later calls return the same list or rethrow the same stored error. Reset opens it again.
 * Nothing here locks, so callers must keep these calls from overlapping between threads.
 */
#include "ecs/SystemTypes.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <unordered_map>

#include "core/Log.h"
#include "ecs/EntitySystem.h"
#include "ecs/SystemOrder.h"

namespace kestrel::ecs {

namespace {

struct TypesState {
  std::vector<std::unique_ptr<SystemTypeInfo>> registered;
  std::unordered_map<std::type_index, SystemTypeInfo*> byType;
  bool fixed = false;
  std::exception_ptr error;
  std::vector<const SystemTypeInfo*> ordered;
};

TypesState& State() {
  // Never deleted, so the registry stays usable while other statics are destroyed at exit.
  static auto* state = new TypesState();
  return *state;
}

std::string Demangle(const char* raw) {
  int status = 0;
  char* out = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string name = status == 0 && out ? out : raw;
  // The demangler allocates its result with malloc; freeing null after a failure is harmless.
  std::free(out);
  return name;
}

void Fix(TypesState& s) {
  s.fixed = true;
  SystemOrderGraph<std::type_index> graph;
  auto known = [&](std::type_index t) { return s.byType.count(t) != 0; };
  for (const auto& info : s.registered) {
    bool linked = false;
    for (std::type_index x : info->before) {
      if (known(x)) {
        // AddEdge places its first argument after its second, so a before rule is entered
        // reversed: "A before B" becomes "B after A".
        graph.AddEdge(x, &info->type);
        linked = true;
      } else {
        Log::Error("EntitySystem " + info->name + " is ordered before " + Demangle(x.name()) +
                   ", which is not a registered system type");
      }
    }
    for (std::type_index x : info->after) {
      if (known(x)) {
        graph.AddEdge(info->type, &x);
        linked = true;
      } else {
        Log::Error("EntitySystem " + info->name + " is ordered after " + Demangle(x.name()) +
                   ", which is not a registered system type");
      }
    }
    // Without a node of its own, a type with no usable rule would be missing from the sorted list.
    if (!linked) graph.AddEdge(info->type, nullptr);
  }
  std::vector<std::type_index> order;
  try {
    graph.SortInto(order, [&](const std::type_index& t) { return s.byType.at(t)->name; });
  } catch (...) {
    // Kept because fixed is already set: Fix won't run again, and Ordered rethrows this instead of
    // returning an empty list.
    s.error = std::current_exception();
    Log::Exception(s.error);
    return;
  }
  for (std::type_index t : order) s.ordered.push_back(s.byType.at(t));
}

}  // namespace

SystemTypeInfo* EntitySystemTypes::Add(std::type_index type, std::function<std::unique_ptr<EntitySystem<>>()> factory) {
  TypesState& s = State();
  std::string name = Demangle(type.name());
  if (s.fixed) {
    Log::Error("EntitySystem " + name + " registered after the first entity world was built; ignored");
    return nullptr;
  }
  if (auto it = s.byType.find(type); it != s.byType.end()) return it->second;
  auto info = std::make_unique<SystemTypeInfo>(SystemTypeInfo{type, std::move(name), std::move(factory), {}, {}});
  SystemTypeInfo* raw = info.get();
  s.registered.push_back(std::move(info));
  // The map and the returned pointer refer to the heap object, which stays put when the vector
  // grows.
  s.byType.emplace(type, raw);
  return raw;
}

const std::vector<const SystemTypeInfo*>& EntitySystemTypes::Ordered() {
  TypesState& s = State();
  if (!s.fixed) Fix(s);
  if (s.error) std::rethrow_exception(s.error);
  return s.ordered;
}

bool EntitySystemTypes::Fixed() { return State().fixed; }

void EntitySystemTypes::Reset() {
  TypesState& s = State();
  s.ordered.clear();
  s.byType.clear();
  // Destroys the infos, so pointers obtained from Add or Ordered must not be used afterwards.
  s.registered.clear();
  s.fixed = false;
  s.error = nullptr;
}

}  // namespace kestrel::ecs
