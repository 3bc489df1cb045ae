#include "ui/battle/QuickMessages.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "config/ConfigTables.h"
#include "config/tables/SetupRules.h"
#include "config/tables/setup_tables.gen.h"
#include "core/Log.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

std::vector<const config::ConfigRow67*> LocalTeamMessages() {
  const battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::IBattleAgent* local = context ? context->GetLocalAgent() : nullptr;
  battle::IBattleCharacter* c = local ? local->GetCharacter() : nullptr;
  const auto table = config::ConfigTables::GetConfigTable67();
  const auto lists = config::TeamMessageLists(table.get());
  return config::TeamMessageListFor(c ? c->GetTeamId() : 0, lists);
}

bool QuickMessageWheel::HasItems() const {
  if (!items.empty()) return true;
  static bool logged = false;
  if (!logged) {
    logged = true;
    Log::Error("quick message wheel: no message slots; angles and selections are ignored");
  }
  return false;
}

void QuickMessageWheel::SetAngle(float a) {
  if (a == angle_) return;
  angle_ = a;
  if (pointer) pointer->SetRotation(engine::Quaternion::Euler(0, 0, a));
  if (!HasItems()) return;
  const int n = static_cast<int>(items.size());
  const double sector = std::floor(360.0 / n);
  const int index = static_cast<int>(std::floor(a / sector + 0.5)) % n;
  Select(index);
}

void QuickMessageWheel::Select(int index) {
  if (index == selected_ || !HasItems()) return;
  const int n = static_cast<int>(items.size());
  if (items[selected_ % n]) items[selected_ % n]->RestoreColor();
  selected_ = ((index % n) + n) % n;
  if (items[selected_]) items[selected_]->SetColor(highlight);
}

void QuickMessageWheel::SetSelecting(bool on) {
  if (pointer) pointer->gameObject()->SetActive(on);
  if (!items.empty() && items[selected_ % items.size()]) {
    if (on) items[selected_ % items.size()]->SetColor(highlight);
    else items[selected_ % items.size()]->RestoreColor();
  }
  if (idle) idle->SetEnabled(!on);
}

int QuickMessageWheel::GetSelectedId() const {
  if (items.empty() || !items[selected_ % items.size()]) return 0;
  return items[selected_ % items.size()]->GetTextId();
}

bool QuickMessageWheel::IsShown() const { return gameObject()->activeSelf(); }
void QuickMessageWheel::SetShown(bool shown) { gameObject()->SetActive(shown); }

void QuickMessageWheel::Start() {
  std::vector<const config::ConfigRow67*> rows = LocalTeamMessages();
  std::sort(rows.begin(), rows.end(), config::TeamMessageBefore);
  for (size_t i = 0; i < rows.size() && i < items.size(); ++i) {
    if (rows[i] && items[i]) items[i]->SetTextId(rows[i]->GetLabelTextId());
  }
}

void QuickMessageWheel::OnDestroy() {
  items.clear();
  pointer = nullptr;
}

void QuickMessageItem::SetId(int id) {
  if (id == id_) return;
  id_ = id;
  if (engine::Ref<LocalizedText> text = gameObject()->GetComponent<LocalizedText>()) text->SetTextId(id);
}

void QuickMessageListBuilder::Start() {
  for (const config::ConfigRow67* row : LocalTeamMessages()) {
    if (row) CreateItem(row->GetLabelTextId());
  }
}

engine::Ref<QuickMessageItem> QuickMessageListBuilder::CreateItem(int textId) {
  if (!itemPrefab) return nullptr;
  engine::Ref<QuickMessageItem> item = engine::Object::Instantiate(itemPrefab, transform());
  item->SetId(textId);
  return item;
}

}  // namespace kestrel::ui
