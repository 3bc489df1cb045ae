/*
 * Holds the record operations that do not depend on a component's C++ type: erasing slots, filing
 * class components, releasing the record and reporting errors. The header's templates work out the
 * type index and call these. Erasing fills the gap with a last entry, so neither slots nor class
 * components keep their order.
 */
#include "ecs/EntityRecord.h"

#include <stdexcept>
#include <string>

#include "core/Log.h"

namespace kestrel::ecs {

int32_t SlotMap::Erase(int32_t type) {
  for (int i = 0; i < inlineCount_; ++i) {
    Entry& e = inline_[static_cast<size_t>(i)];
    if (e.type != type) continue;
    int32_t slot = e.slot;
    // The gap is filled from the overflow first, so the overflow holds entries only while the
    // inline part is full. With eight entries, erasing an inline one leaves six inline and one in
    // the overflow.
    if (more_ && !more_->empty()) {
      e = more_->back();
      more_->pop_back();
    } else {
      e = inline_[static_cast<size_t>(--inlineCount_)];
    }
    return slot;
  }
  if (!more_) return -1;
  std::vector<Entry>& more = *more_;
  for (size_t i = 0; i < more.size(); ++i) {
    if (more[i].type != type) continue;
    int32_t slot = more[i].slot;
    more[i] = more.back();
    more.pop_back();
    return slot;
  }
  return -1;
}

const EntityRecord::ObjectEntry* EntityRecord::FindComponentObject(int32_t typeIndex) const {
  for (const ObjectEntry& e : objects_)
    if (e.type == typeIndex) return &e;
  return nullptr;
}

void* EntityRecord::GetComponentObject(int32_t typeIndex) const {
  // The result can still be null: an entry whose engine object was destroyed is found, and only a
  // missing entry throws.
  if (const auto* e = FindComponentObject(typeIndex)) return e->Get();
  throw std::out_of_range("entity has no class component of type index " + std::to_string(typeIndex));
}

// Overwriting an existing entry keeps at most one per type, which the lookups rely on.
void EntityRecord::PutObject(int32_t type, std::shared_ptr<ComponentBase> owned, engine::Ref<engine::Object> handle) {
  mask_.Set(type, true);
  for (ObjectEntry& e : objects_) {
    if (e.type == type) {
      e.owned = std::move(owned);
      e.handle = handle;
      return;
    }
  }
  objects_.push_back(ObjectEntry{type, std::move(owned), handle});
}

// Leaves the mask alone; the callers clear the bit themselves.
void EntityRecord::EraseObject(int32_t type) {
  for (size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i].type == type) {
      objects_[i] = std::move(objects_.back());
      objects_.pop_back();
      return;
    }
  }
}

void EntityRecord::Release() {
  // A record never set live ends here too, since the flag starts false.
  if (!live_) {
    Log::Error("EntityRecord: released twice");
    return;
  }
  auto& pools = ComponentPoolBase::Pools();
  // The slots must go back to their pools before the map is cleared, as the map is what names them
  // here.
  slots_->ForEach([&](const SlotMap::Entry& e) {
    if (e.type >= 0 && static_cast<size_t>(e.type) < pools.size() && pools[static_cast<size_t>(e.type)])
      pools[static_cast<size_t>(e.type)]->Free(e.slot);
    else
      Log::Error("EntityRecord: no pool for type index " + std::to_string(e.type));
  });
  slots_->Clear();
  objects_.clear();
  mask_.SetAll(false);
  // A reused record starts out active again.
  active_ = true;
  live_ = false;
}

void EntityRecord::MissingError(const char* op, int32_t typeIndex) {
  Log::Error(std::string("EntityRecord::") + op + ": entity has no component " + ComponentTypeRegistry::NameOf(typeIndex));
}

void EntityRecord::DuplicateError(int32_t typeIndex) {
  Log::Error("EntityRecord: entity already has component " + ComponentTypeRegistry::NameOf(typeIndex));
}

void EntityRecord::NullObjectError(const char* op) {
  Log::Error(std::string("EntityRecord::") + op + ": the component is null");
}

void EntityRecord::NoValueError(const char* op, int32_t typeIndex) {
  Log::Error(std::string("EntityRecord::") + op + ": no value of " + ComponentTypeRegistry::NameOf(typeIndex) +
             " is stored");
}

// Reached when the mask has the type's bit but the slot map has no entry, as with a tag.
void EntityRecord::TagReadError(int32_t typeIndex) {
  throw std::logic_error("no value of " + ComponentTypeRegistry::NameOf(typeIndex) + " is stored");
}

}  // namespace kestrel::ecs
