#pragma once
// The timeline commands of pooled scene objects (made and removed by the
// server's messages): each keeps the record it needs to take itself back in a
// replay. Main thread only.

#include <optional>

#include "battle/commands/CommandLayers.h"
#include "battle/context/PooledObjects.h"
#include "ecs/PackedId.h"

namespace kestrel::battle {

/// Makes a pooled object for the id at the record's pose; undone by removing it.
class CreatePooledObjectCommand final : public PooledCommand<CreatePooledObjectCommand> {
 public:
  CreatePooledObjectCommand* Init(ecs::PackedId id, PooledObjectRecord record) {
    id_ = id;
    record_ = std::move(record);
    return this;
  }
  void Execute() override;
  void PrepareReplay() override;
  void Dispose() override {
    record_ = {};
    id_ = {};
    PooledCommand::Dispose();
  }

 private:
  ecs::PackedId id_;
  PooledObjectRecord record_;
};

/// Removes the id's pooled object when it is of the command's kind, keeping
/// its record; undone by making it again from that record.
class RemovePooledObjectCommand final : public PooledCommand<RemovePooledObjectCommand> {
 public:
  RemovePooledObjectCommand* Init(ecs::PackedId id, int kind) {
    id_ = id;
    kind_ = kind;
    return this;
  }
  void Execute() override;
  void PrepareReplay() override;
  void Dispose() override {
    saved_.reset();
    id_ = {};
    kind_ = 0;
    PooledCommand::Dispose();
  }
  const std::optional<PooledObjectRecord>& GetSaved() const { return saved_; }

 private:
  ecs::PackedId id_;
  int kind_ = 0;
  std::optional<PooledObjectRecord> saved_;
};

}  // namespace kestrel::battle
