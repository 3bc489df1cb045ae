/*
 * Keeps waiting requests in two structures that must change together: ids_ for the arrival order
 * and entries_ for lookup by id. GetAt goes from index to id to entry, so an id left in only one
 * of them would break it. Each change is finished before the script view is told, so the view can
 * read the new state.
 */
#include "battle/match/PendingReplyList.h"

#include <algorithm>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "script/LuaCallbacks.h"

namespace kestrel::battle {

namespace {
constexpr int kLobbyClosed = 1;

void Tell(const char* event, const script::LuaArgs& values) {
  script::LuaCallbacks::SendViewCommand(script::LuaValue(PendingReplyList::kViewKey), event, values);
}
}  // namespace

PendingReplyList::PendingReplyList() : onClosed_([this] { Clear(); }) {}

void PendingReplyList::AddListeners() {
  // Removing first leaves a single registration when this is called repeatedly.
  RemoveListeners();
  EventMessenger::AddListener(EventIds::At(kLobbyClosed), onClosed_);
}

void PendingReplyList::RemoveListeners() { EventMessenger::RemoveListener(EventIds::At(kLobbyClosed), onClosed_); }

void PendingReplyList::Set(int32_t id, script::LuaValue payload, int32_t value) {
  if (auto it = entries_.find(id); it != entries_.end()) {
    // The existing object is changed, so holders of its pointer see the new payload, and its place
    // in the order stays.
    it->second->SetPayload(std::move(payload));
    it->second->SetValue(value);
    Tell(kEntryUpdated, {script::LuaValue(static_cast<int64_t>(id))});
    return;
  }
  ids_.push_back(id);
  auto entry = std::make_shared<PendingReply>(id);
  entry->SetPayload(std::move(payload));
  entry->SetValue(value);
  entries_.emplace(id, std::move(entry));
  Tell(kListChanged, {});
}

bool PendingReplyList::Remove(int32_t id) {
  if (entries_.erase(id) == 0) return false;
  // The find must succeed, since erasing end() is undefined; the early return above ensures that
  // the id was listed.
  ids_.erase(std::find(ids_.begin(), ids_.end(), id));
  Tell(kListChanged, {});
  return true;
}

void PendingReplyList::Clear() {
  ids_.clear();
  entries_.clear();
  Tell(kListChanged, {});
}

std::shared_ptr<PendingReply> PendingReplyList::GetAt(int index) const {
  if (index < 0 || index >= static_cast<int>(ids_.size())) return nullptr;
  return TryGet(ids_[static_cast<size_t>(index)]);
}

std::shared_ptr<PendingReply> PendingReplyList::TryGet(int32_t id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : it->second;
}

}  // namespace kestrel::battle
