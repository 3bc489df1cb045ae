/*
 * Creates and removes pooled objects through the active battle's registry, looked up afresh on
 * each call; without a registry no object is touched.
 */
#include "battle/commands/PooledObjectCommands.h"


namespace kestrel::battle {

namespace {
PooledObjectRegistry* Registry() { return PooledObjectRegistry::ForActiveBattle(); }
}  // namespace

void CreatePooledObjectCommand::Execute() {
  if (PooledObjectRegistry* registry = Registry()) registry->Create(id_, record_);
}

void CreatePooledObjectCommand::PrepareReplay() {
  if (PooledObjectRegistry* registry = Registry()) registry->Remove(id_);
}

void RemovePooledObjectCommand::Execute() {
  // Cleared first so that a run which removes nothing leaves nothing to undo: with kind_ 2 and a
  // record of kind 1, PrepareReplay returns at once.
  saved_.reset();
  PooledObjectRegistry* registry = Registry();
  if (!registry) return;
  const PooledObjectRecord* record = registry->Find(id_);
  if (!record || record->kind != kind_) return;
  saved_ = *record;
  registry->Remove(id_);
}

void RemovePooledObjectCommand::PrepareReplay() {
  if (!saved_) return;
  if (PooledObjectRegistry* registry = Registry()) registry->Create(id_, *saved_);
}

}  // namespace kestrel::battle
