/*
 * Keeps a list of hide handlers keyed by token, plus one shared value, in a single function-local
 * state.
 */
#include "battle/ports/BattleNoticePanel.h"

#include <utility>
#include <vector>

namespace kestrel::battle {

namespace {
struct Panels {
  std::vector<std::pair<int, BattleNoticePanel::HideHandler>> list;
  int nextToken = 1;
  int value = 0;
};
Panels& State() {
  static Panels panels;
  return panels;
}
}  // namespace

int BattleNoticePanel::AddPanel(HideHandler hide) {
  const int token = State().nextToken++;
  // An empty handler still uses up a token but is not stored, so HideAll never calls an empty
  // function.
  if (hide) State().list.emplace_back(token, std::move(hide));
  return token;
}

void BattleNoticePanel::RemovePanel(int token) {
  auto& list = State().list;
  std::erase_if(list, [token](const auto& entry) { return entry.first == token; });
}

void BattleNoticePanel::HideAll() {
  // A copy: a handler may remove its panel.
  const auto list = State().list;
  for (const auto& [token, hide] : list) hide();
}

void BattleNoticePanel::SetValue(int value) { State().value = value; }

// The token counter keeps running, so a token from before the reset cannot remove a later panel.
void BattleNoticePanel::Reset() {
  State().list.clear();
  State().value = 0;
}

}  // namespace kestrel::battle
