/*
 * Holds a character's motion state, whose changes go to handlers registered by token, and a table
 * of item pointers by slot id that it never deletes.
 */
#include "character/Character.h"

#include "core/Log.h"

namespace kestrel::character {

void Character::SetMotionState(int id) {
  if (id < kMinMotionState || id > kMaxMotionState) {
    Log::ErrorFormat("Character: motion state {0} is out of range", id);
    return;
  }
  if (id == motionState_) return;
  const int previous = motionState_;
  motionState_ = id;
  // The copied shared pointers let a handler add or remove handlers, even itself, during the loop.
  // Going from 3 to 7, handlers receive 3 while GetMotionState already returns 7.
  std::vector<std::shared_ptr<MotionStateHandler>> snapshot;
  for (const auto& [token, h] : handlers_) snapshot.push_back(h);
  for (const auto& h : snapshot) (*h)(previous);
}

int Character::AddMotionStateChanged(MotionStateHandler handler) {
  // Real tokens start at 1, so 0 matches no entry when removed.
  if (!handler) return 0;
  handlers_.emplace_back(nextToken_, std::make_shared<MotionStateHandler>(std::move(handler)));
  return nextToken_++;
}

void Character::RemoveMotionStateChanged(int token) {
  std::erase_if(handlers_, [token](const auto& e) { return e.first == token; });
}

bool Character::AddItem(uint16_t slotId, Equipment* item) { return item && items_.emplace(slotId, item).second; }

void Character::RemoveItem(uint16_t slotId, const Equipment* item) {
  auto it = items_.find(slotId);
  if (it != items_.end() && it->second == item) items_.erase(it);
  // Runs even if the slot held another item.
  if (linkedItem_ == item) linkedItem_ = nullptr;
}

Equipment* Character::GetItem(uint16_t slotId) const {
  auto it = items_.find(slotId);
  return it == items_.end() ? nullptr : it->second;
}

}  // namespace kestrel::character
