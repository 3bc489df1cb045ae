/*
 * Applies received variant messages to the rules held by the variant switcher. Value and setting
 * messages go to the selected variant, while an owner message names its variant by id and may also
 * update the switcher and its other rules. Rules are looked up anew for each command, and a failed
 * lookup ends it.
 */
#include "battle/routing/VariantCommands.h"

#include "battle/SceneSwitches.h"
#include "battle/context/VariantRule.h"
#include "core/BattleSessionInfo.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "net/lobby/ConnectionHolder.h"
#include "battle/ports/Hints.h"

namespace kestrel::battle::routing {

namespace {
constexpr size_t kSettingEvent = 40;

// Null when there is no switcher, the id is not in its table, or the entry has no body or no rule.
IVariantRule* RuleOf(uint32_t id) {
  VariantSwitcher* switcher = VariantSwitcher::GetInstance();
  if (!switcher) return nullptr;
  const auto& table = switcher->GetVariantTable();
  auto it = table.find(id);
  return it == table.end() || !it->second.Body ? nullptr : it->second.Body->GetRule();
}

IVariantRule* SelectedRule() {
  VariantSwitcher* switcher = VariantSwitcher::GetInstance();
  return switcher ? RuleOf(switcher->GetSelectedId()) : nullptr;
}
}  // namespace

void VariantValueCommand::Execute() {
  IVariantRule* rule = SelectedRule();
  if (!rule) return;
  rule->SetMode(message_->Data.Field2.value);
  rule->SetValue(0, message_->Data.Field1.value);
}

void VariantSettingCommand::Execute() {
  IVariantRule* rule = SelectedRule();
  if (!rule) return;
  const int32_t value = message_->Data.Field1;
  // Broadcast before the rule is written, so listeners run while it still holds the old setting.
  EventMessenger::Broadcast<int32_t, int32_t>(EventIds::kValues[kSettingEvent], rule->GetSettingKey(), value);
  rule->SetSettingValue(value);
}

void VariantOwnerCommand::Execute() {
  const auto& d = message_->Data;
  IVariantRule* rule = RuleOf(d.Field2.value);
  if (!rule) return;
  rule->SetOwner(d.Field1.value);
  rule->SetEnabled(true);
  // Needs no null test: the rule above was found through this same instance.
  VariantSwitcher* switcher = VariantSwitcher::GetInstance();
  const bool flag = d.Field3.value;
  if (d.Field2.value == switcher->GetSelectedId()) {
    switcher->SetOwner(d.Field1.value, flag);
    // Taking the selected variant enables the rules of all entries, and without the flag resets
    // them too.
    for (const VariantEntry& entry : switcher->Entries) {
      IVariantRule* each = entry.Body ? entry.Body->GetRule() : nullptr;
      if (!each) continue;
      each->SetEnabled(true);
      if (!flag) each->Reset();
    }
    rule->ShowOwnedHint();
    return;
  }
  // With the flag set, an unselected variant changes owner without a hint.
  if (flag) return;
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  if (!info || info->GetMode() != kHintMode) return;
  Hints::ShowWithArgs(kTakenHint, {rule->GetHintArgument()});
}

}  // namespace kestrel::battle::routing
