/*
 * Keeps one map from name to id for the whole process, created on first use; ToId adds unseen
 * names, so FromName and ResolveId can grow it too.
 */
#include "core/animgraph/ParamName.h"

#include <unordered_map>

namespace kestrel {

namespace {
struct NameTable {
  std::unordered_map<std::string, int> ids;
  int next = 0;
};
NameTable& Table() {
  static auto* table = new NameTable();  // never freed: ids are read until the end
  return *table;
}
}  // namespace

int ParamName::NextId() { return Table().next; }

int ParamName::ToId(std::string_view name) {
  if (name.empty()) return -1;
  NameTable& t = Table();
  // A known name keeps its id; with two names stored, a third gets 2 and next becomes 3.
  auto [it, added] = t.ids.try_emplace(std::string(name), t.next);
  if (added) ++t.next;
  return it->second;
}

ParamName ParamName::FromName(std::string name) {
  const int id = ToId(name);
  return ParamName{std::move(name), id};
}

const ParamName& ParamName::None() {
  static const ParamName none{};
  return none;
}

int ParamName::ResolveId() {
  Id = ToId(Name);
  return Id;
}

}  // namespace kestrel
