/*
 * Files each active entity under the group of its exact component set and runs the systems over
 * those groups. A component change on an active entity reaches MoveToggled, which follows a
 * remembered link between groups or falls back to Relocate's lookup by mask; both end in
 * AddEntityToGroup. That method also sets the group's system flags on its first use, and
 * RunSystems relies on those flags instead of comparing masks each frame. The world and its groups
 * share placement_, so an index leads straight to its group.
 */
#include "ecs/EntityWorld.h"

#include <exception>
#include <string>

#include "core/Log.h"
#include "ecs/EntitySystem.h"

namespace kestrel::ecs {

namespace {
int g_systemTypeCount = 0;
// Adds as unsigned because signed overflow is undefined: 2147483647 goes to -2147483648, which
// keeps the odd and even alternation intact.
int32_t NextVersion(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u); }  // wraps
}  // namespace

const std::vector<const SystemTypeInfo*>& EntityWorld::SystemTypes() { return EntitySystemTypes::Ordered(); }

int EntityWorld::SystemTypeCount() { return g_systemTypeCount; }

EntityWorld::EntityWorld() {
  const auto& types = SystemTypes();
  systems_.reserve(types.size());
  systemCount_ = static_cast<int>(types.size());
  g_systemTypeCount = systemCount_;
  for (size_t i = 0; i < types.size(); ++i) {
    // Index counts types, not built systems: with factories at 0 and 2 only, systems_ holds two
    // entries whose indices are 0 and 2. Groups are therefore sized by systemCount_.
    if (!types[i]->factory) continue;  // keeps its index; no system
    std::unique_ptr<EntitySystem<>> system = types[i]->factory();
    system->Index = static_cast<int>(i);
    // Set after the factory returns, so World() is still null inside a system's constructor.
    system->world_ = this;
    systems_.push_back(std::move(system));
  }
}

// Gives the value slots back to their pools, which outlive every world.
EntityWorld::~EntityWorld() { Clear(); }

EntityId EntityWorld::CreateEntity() {
  // A freed index is below recordCount_ and skips the growth loop; a fresh one equals recordCount_
  // and takes a single pass.
  int32_t index = freeIndices_.Empty() ? recordCount_ : freeIndices_.Pop();
  while (index >= recordCount_) {
    // Chunks hold 1024 records: index 1024 shifts to 1, so a second chunk is needed. After Clear
    // the old chunks are still there and are refilled first.
    if ((static_cast<size_t>(recordCount_) >> kChunkBits) >= chunks_.size()) {
      chunks_.push_back(std::make_unique<EntityRecord[]>(kChunkMask + 1));
      slotChunks_.push_back(std::make_unique<SlotMap[]>(kChunkMask + 1));
      for (size_t i = 0; i <= kChunkMask; ++i) chunks_.back()[i].BindSlots(&slotChunks_.back()[i]);
    }
    if (versions_.size() <= static_cast<size_t>(recordCount_)) versions_.push_back(0);
    ++recordCount_;
  }
  if (placement_.size() < static_cast<size_t>(recordCount_)) placement_.resize(versions_.size());
  EntityRecord& record = RecordAt(index);
  record.SetLive(true);
  record.SetActive(true);
  int32_t& version = versions_[static_cast<size_t>(index)];
  // A new slot goes from 0 to 1 here, to 2 on destroy and to 3 on reuse.
  version = NextVersion(version);
  return EntityId{index, version};
}

bool EntityWorld::IsAlive(const EntityId& entity) const {
  int32_t index = entity.Index;
  if (index < 0 || static_cast<size_t>(index) >= versions_.size() || index >= recordCount_) return false;
  if (versions_[static_cast<size_t>(index)] != entity.Version) return false;
  // The version alone is not enough: an id built with a dead slot's even version would match it.
  return const_cast<EntityWorld*>(this)->RecordAt(index).Live();
}

EntityRecord* EntityWorld::FindRecord(const EntityId& entity) { return IsAlive(entity) ? &RecordAt(entity.Index) : nullptr; }

EntityRecord* EntityWorld::GetRecord(const EntityId& entity) {
  if (EntityRecord* r = FindRecord(entity)) return r;
  Log::Error("EntityWorld: entity " + std::to_string(entity.Index) + " (version " + std::to_string(entity.Version) +
             ") is not alive");
  return nullptr;
}

EntityGroup* EntityWorld::GroupOf(const EntityId& entity) const {
  if (entity.Index < 0 || static_cast<size_t>(entity.Index) >= placement_.size()) return nullptr;
  // Checks the index but not the version, so callers must establish that the id is alive first.
  return placement_[static_cast<size_t>(entity.Index)].group;
}

void EntityWorld::DestroyEntity(const EntityId& entity) {
  if (!IsAlive(entity)) return;
  EntityRecord& record = RecordAt(entity.Index);
  if (record.Active()) {
    // Leaves the group before the record releases its components, so no row still refers to
    // released values.
    if (EntityGroup* g = GroupOf(entity)) RemoveFromGroup(*g, entity);
  }
  record.Release();
  int32_t& version = versions_[static_cast<size_t>(entity.Index)];
  version = NextVersion(version);
  freeIndices_.Push(entity.Index);
}

void EntityWorld::Activate(const EntityId& entity) {
  EntityRecord* r = FindRecord(entity);
  if (!r || r->Active()) return;
  // Uses the mask as it is now, since components may have changed while the entity was inactive
  // and in no group.
  AddToGroup(r->Mask(), entity);
  r->SetActive(true);
}

void EntityWorld::Deactivate(const EntityId& entity) {
  EntityRecord* r = FindRecord(entity);
  if (!r || !r->Active()) return;
  r->SetActive(false);
  if (EntityGroup* g = GroupOf(entity)) RemoveFromGroup(*g, entity);
}

EntityGroup* EntityWorld::GetGroup(const ComponentBitSet& mask) {
  auto it = groupsByMask_.find(mask);
  return it == groupsByMask_.end() ? nullptr : it->second.get();
}

void EntityWorld::AddToGroup(const ComponentBitSet& mask, const EntityId& entity) {
  if (entity.Index < 0) return;
  EntityGroup* group = GetGroup(mask);
  if (!group) {
    auto fresh = std::make_unique<EntityGroup>(mask, systemCount_);
    fresh->UsePlacementTable(&placement_);
    group = fresh.get();
    // The map owns the group and does not erase it while the world lives, so raw group pointers in
    // the lists and neighbour links stay valid.
    groupsByMask_.emplace(*fresh->Mask(), std::move(fresh));
  }
  AddEntityToGroup(*group, entity.Index);
}

void EntityWorld::AddEntityToGroup(EntityGroup& group, int32_t index) {
  if (group.Contains(index)) return;
  // An entity sits in one group at most.
  if (static_cast<size_t>(index) < placement_.size()) {
    if (EntityGroup* other = placement_[static_cast<size_t>(index)].group) other->Remove(index);
  }
  group.Add(index, &SlotsAt(index));
  // Matching runs once per registration; Clear resets the mark, so the next entity added matches
  // the group again.
  if (!group.registered) {
    group.ClearSystemFlags();
    for (const auto& system : systems_)
      if (EntityGroup::MatchesSystem(group, *system)) group.SetSystemFlag(system->Index);
    groups_.push_back(&group);
    group.registered = true;
  }
  if (!group.active) {
    activeGroups_.push_back(&group);
    group.active = true;
  }
}

void EntityWorld::RemoveFromGroup(const ComponentBitSet& mask, const EntityId& entity) {
  if (EntityGroup* g = GetGroup(mask)) g->Remove(entity.Index);
}

void EntityWorld::RemoveFromGroup(EntityGroup& group, const EntityId& entity) { group.Remove(entity.Index); }

void EntityWorld::MoveEntity(EntityGroup* oldGroup, int oldVersion, const ComponentBitSet& mask, const EntityId& entity) {
  if (mask.Version() == oldVersion) return;
  Relocate(oldGroup, mask, entity);
}

void EntityWorld::Relocate(EntityGroup* oldGroup, const ComponentBitSet& mask, const EntityId& entity) {
  if (oldGroup) {
    const ComponentBitSet* oldMask = oldGroup->Mask();
    // The hash rejects most differences cheaply; the content check settles collisions. Equal
    // content means the entity already sits in the right group.
    if (oldMask && oldMask->GetHashCode() == mask.GetHashCode() && oldMask->ContentEquals(mask)) return;
    oldGroup->Remove(entity.Index);
  }
  AddToGroup(mask, entity);
}

void EntityWorld::MoveToggled(EntityGroup* oldGroup, int32_t type, const EntityRecord& record, const EntityId& entity) {
  // The group one type away is remembered on the old group; the mask check
  // keeps a change that did more than toggle that type on the general path.
  if (oldGroup && oldGroup->Mask()) {
    EntityGroup* next = oldGroup->FindNeighbour(type);
    if (next && next->Mask()->ContentEquals(record.Mask())) {
      oldGroup->Remove(entity.Index);
      AddEntityToGroup(*next, entity.Index);
      return;
    }
    Relocate(oldGroup, record.Mask(), entity);
    EntityGroup* reached = GroupOf(entity);
    // Links both directions: after one entity goes from {A} to {A, B}, both groups know each other
    // under B, and later toggles of B skip the mask lookup.
    if (!next && reached && reached != oldGroup) {
      oldGroup->AddNeighbour(type, reached);
      if (!reached->FindNeighbour(type)) reached->AddNeighbour(type, oldGroup);
    }
    return;
  }
  Relocate(oldGroup, record.Mask(), entity);
}

void EntityWorld::RunSystems() {
  // A nested run would rebuild activeGroups_ underneath the outer loop.
  if (running_) {
    Log::Error("EntityWorld::RunSystems called from inside a system; ignored");
    return;
  }
  running_ = true;
  for (EntityGroup* g : activeGroups_) g->active = false;
  activeGroups_.clear();
  for (EntityGroup* g : groups_) {
    if (g->Size() > 0) {
      activeGroups_.push_back(g);
      g->active = true;
    }
  }
  for (size_t s = 0; s < systems_.size(); ++s) {
    EntitySystem<>& system = *systems_[s];
    // A step can append to activeGroups_ and move its storage, so this indexes and reads the size
    // again each time.
    for (size_t i = 0; i < activeGroups_.size(); ++i) {
      EntityGroup& group = *activeGroups_[i];
      if (!group.GetSystemFlag(system.Index)) continue;
      // Taken before the walk: with n at 10, an eleventh entry added by a step is not visited in
      // this walk.
      int n = group.Size();
      if (n == 0) continue;
      group.BeginIteration();
      try {
        system.RunGroup(group, n);
      } catch (const std::exception& e) {
        // One failing system must not leave the group half-walked or stop the frame.
        Log::Exception(e);
      }
      // Reached after a normal walk and after a caught exception alike, pairing BeginIteration.
      group.EndIteration();
    }
  }
  running_ = false;
}

void EntityWorld::Clear() {
  for (int32_t i = 0; i < recordCount_; ++i) {
    EntityRecord& r = RecordAt(i);
    if (!r.Live()) continue;
    r.Release();
    // Versions outlive the reset, so a live 3 becomes 4 and the slot's next entity gets 5.
    versions_[static_cast<size_t>(i)] = NextVersion(versions_[static_cast<size_t>(i)]);
  }
  for (EntityGroup* g : groups_) {
    g->ClearEntities();
    g->ClearSystemFlags();
    g->registered = false;
    g->active = false;
  }
  for (EntityGroup* g : activeGroups_) g->active = false;
  activeGroups_.clear();
  groups_.clear();
  recordCount_ = 0;
  // Numbering restarts at 0; a kept index 5 would make the next create grow past slots 0 to 4
  // without handing them out.
  freeIndices_.Clear();
}

}  // namespace kestrel::ecs
