#include "battle/BattleManager.h"

#include <algorithm>

namespace kestrel::battle {

namespace {
std::unique_ptr<BattleManager>& Current() {
  static std::unique_ptr<BattleManager> current;
  return current;
}
}  // namespace

BattleManager& BattleManager::Begin() {
  static uint64_t nextScope = 0;
  Current() = std::make_unique<BattleManager>();
  Current()->scopeId_ = ++nextScope;
  return *Current();
}

void BattleManager::End() { Current().reset(); }

BattleManager* BattleManager::GetInstance() { return Current().get(); }

void BattleManager::SetToggle(bool on) {
  if (on == toggle_) return;
  toggle_ = on;
  // A snapshot, so that handlers may subscribe or unsubscribe while raised.
  std::vector<std::shared_ptr<ToggleHandler>> snapshot;
  snapshot.reserve(handlers_.size());
  for (const auto& e : handlers_) snapshot.push_back(e.handler);
  for (const auto& h : snapshot) (*h)(on);
}

int BattleManager::AddToggleChanged(ToggleHandler handler) {
  if (!handler) return 0;
  const int token = nextToken_++;
  handlers_.push_back({token, std::make_shared<ToggleHandler>(std::move(handler))});
  return token;
}

void BattleManager::RemoveToggleChanged(int token) {
  std::erase_if(handlers_, [token](const Entry& e) { return e.token == token; });
}

}  // namespace kestrel::battle
