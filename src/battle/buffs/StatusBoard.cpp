/*
 * Keeps float values and change callbacks in two independent maps that share their keys, so a key
 * may have listeners before its first write. SetValue joins the two: it stores and stamps first
 * and then walks the callbacks, so a callback reading the board finds the new value. A key stays
 * in the listener map only while its list holds a callback, which lets the other methods
 * dereference the list unchecked.
 */
#include "battle/buffs/StatusBoard.h"

#include <algorithm>

#include "battle/BattleManager.h"
#include "battle/session/BattleSession.h"
#include "core/ListPool.h"

namespace kestrel::battle {
namespace {
float SessionNow() {
  BattleManager* manager = BattleManager::GetInstance();
  BattleSession* session = manager ? manager->GetSession() : nullptr;
  return session ? session->GetNow() : 0.0f;
}
}  // namespace

StatusBoard::StatusBoard() : listeners_(&memory_), values_(&memory_) {}

StatusBoard::~StatusBoard() { Dispose(); }

float StatusBoard::GetValue(int32_t key, float defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second.Value;
}

float StatusBoard::GetChangeTime(int32_t key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0.0f : it->second.ChangeTime;
}

void StatusBoard::SetValue(int32_t key, float value) {
  // A first write counts as a change whatever its value: 0 written at 12.5 is stamped 12.5, 0
  // again at 13 keeps that stamp, and 1 at 14 moves it to 14.
  auto [it, added] = values_.try_emplace(key, StatusEntry{value, 0});
  if (added) {
    it->second.ChangeTime = SessionNow();
  } else if (!(it->second.Value == value)) {
    it->second.Value = value;
    it->second.ChangeTime = SessionNow();
  }
  auto l = listeners_.find(key);
  if (l == listeners_.end()) return;
  List* list = l->second.get();
  // By index with the length read again: a callback may add one (it runs in
  // this pass). A callback that empties the list gives it back to the pool,
  // so the walk stops when the key's list is no longer this one.
  for (size_t i = 0;; ++i) {
    auto now = listeners_.find(key);
    if (now == listeners_.end() || now->second.get() != list || i >= list->size()) break;
    // Called through a copy, because a callback that adds or removes listeners can reallocate the
    // vector or overwrite this slot while it runs.
    Listener callback = (*list)[i];
    callback(value);
  }
}

void StatusBoard::AddListener(int32_t key, const Listener& listener) {
  std::unique_ptr<List>& list = listeners_[key];
  if (!list) list = ListPool::Get<List>();
  if (std::find(list->begin(), list->end(), listener) == list->end()) list->push_back(listener);
}

void StatusBoard::RemoveListener(int32_t key, const Listener& listener) {
  auto it = listeners_.find(key);
  if (it == listeners_.end()) return;
  List& list = *it->second;
  auto at = std::find(list.begin(), list.end(), listener);
  if (at == list.end()) return;
  if (at + 1 != list.end()) *at = std::move(list.back());  // swap-remove: the others' order changes
  list.pop_back();
  if (!list.empty()) return;
  // Moved out before the erase, which would otherwise destroy the list instead of leaving it for
  // the pool.
  std::unique_ptr<List> emptied = std::move(it->second);
  listeners_.erase(it);
  ListPool::Release(std::move(emptied));
}

int StatusBoard::ListenerCount(int32_t key) const {
  auto it = listeners_.find(key);
  return it == listeners_.end() ? 0 : static_cast<int>(it->second->size());
}

void StatusBoard::Dispose() {
  values_.clear();
  for (auto& [key, list] : listeners_) {
    list->clear();
    ListPool::Release(std::move(list));
  }
  listeners_.clear();
}

}  // namespace kestrel::battle
