/*
 * Holds one table of object references per kind, created on first use; ClearAll drops every table
 * with its references.
 */
#include "battle/context/SceneObjectKinds.h"

#include <map>

#include "engine/Object.h"

namespace kestrel::battle {

namespace {
using Table = std::map<uint64_t, engine::Ref<engine::Object>>;
std::map<int, Table>& Tables() {
  static std::map<int, Table> tables;
  return tables;
}
}  // namespace

void SceneObjectKinds::ClearAll() { Tables().clear(); }

}  // namespace kestrel::battle
