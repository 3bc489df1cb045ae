/*
 * Connects a battle session to the scene's variant switcher. At battle start the variant table and
 * the selection go to the active battle's context, while the loading step is what makes a
 * selection through the switcher. Round and phase events run the base handling first and then may
 * show a hint chosen by the local character's team. The B session reuses all of this and adds its
 * own views and a refresh after the start.
 */
#include "battle/features/VariantSessions.h"

#include <memory>
#include <utility>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/SceneSwitches.h"
#include "battle/ports/Hints.h"
#include "battle/ports/Views.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "core/Log.h"
#include "engine/Object.h"
#include "settings/BattleSettings.h"

namespace kestrel::settings {

void VariantBattleSession::Register() {
  RegisterClass(kKind, [](battle::BattleContext* context) { return std::make_unique<VariantBattleSession>(context); });
  RegisterClass(VariantBattleSessionB::kKind,
                [](battle::BattleContext* context) { return std::make_unique<VariantBattleSessionB>(context); });
}

void VariantBattleSession::OnBattleStarted(float startTime) {
  BattleSession::OnBattleStarted(startTime);
  battle::VariantSwitcher* switcher = battle::VariantSwitcher::GetInstance();
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // The base start has already run here, so a scene without a switcher still gets a started
  // battle, just no published variants or variant views.
  if (!engine::IsAlive(switcher) || !context) return;
  std::vector<std::pair<ecs::PackedId, battle::BattleContext::ObjectRef>> sites;
  for (const auto& [id, entry] : switcher->GetVariantTable()) {
    sites.emplace_back(ecs::PackedId::FromInt64(entry.Id), std::make_shared<engine::Ref<engine::GameObject>>(entry.Object));
  }
  context->PublishSites(std::move(sites));
  battle::Views::Open(ViewId(11), -4, {});
  battle::IVariantBody* selected = switcher->GetSelectedVariant();
  // Sites and view 11 are already out at this point; only the selection and view 25 depend on a
  // selected variant.
  if (!selected) {
    Log::Error("VariantBattleSession: the variant switcher has no selected variant");
    return;
  }
  context->PublishSiteController(
      std::make_shared<VariantSelection>(VariantSelection{ecs::PackedId::FromInt64(switcher->GetSelectedId()), selected}));
  battle::Views::Open(ViewId(25), -4, {});
}

namespace {
battle::IVariantBody* SelectedVariant() {
  battle::VariantSwitcher* switcher = battle::VariantSwitcher::GetInstance();
  // The liveness test covers both a missing switcher and a destroyed one, so callers need only
  // check the result for null.
  return engine::IsAlive(switcher) ? switcher->GetSelectedVariant() : nullptr;
}
}  // namespace

void VariantBattleSession::ForwardToVariant(int32_t value) {
  if (battle::IVariantBody* selected = SelectedVariant()) selected->ApplyValue(value);
}

void VariantBattleSession::ForwardToView(int32_t value) {
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) manager->SetInterfaceValue(value);
}

bool VariantBattleSession::IsSelectedVariantMarked() {
  battle::IVariantBody* selected = SelectedVariant();
  return selected && selected->IsMarked();
}

void VariantBattleSession::ShowTeamHint(int teamTwoHint, int teamOneHint) {
  battle::IBattleAgent* agent = GetLocalAgent();
  battle::IBattleCharacter* c = agent ? agent->GetCharacter() : nullptr;
  // Without a local agent or its character the team becomes 0, which matches neither test, so no
  // hint shows.
  const int team = c ? c->GetTeamId() : 0;
  if (team == 2) battle::Hints::Show(teamTwoHint);
  if (team == 1) battle::Hints::Show(teamOneHint);
}

void VariantBattleSession::OnRoundResult(std::optional<int32_t> result) {
  BattleSession::OnRoundResult(result);
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (context && context->GetOptionalInt() == 1) ShowTeamHint(kRoundHintTeamTwo, kRoundHintTeamOne);
}

void VariantBattleSession::OnPhaseChanged(std::optional<int> previous) {
  BattleSession::OnPhaseChanged(previous);
  battle::BattleContext* context = GetContext();
  const std::optional<int32_t> phase = context ? context->GetPhase() : std::nullopt;
  // An empty optional equals no number, so a missing previous or current phase counts as no
  // transition. From 1 to 2 passes false and shows the hint; from 2 to 3, or from nothing to 2,
  // passes true and shows none.
  OnPhaseChange(!(previous == 1 && phase == 2));
}

void VariantBattleSession::OnPhaseChange(bool flag) {
  if (!flag) ShowTeamHint(kPhaseHintTeamTwo, kPhaseHintTeamOne);
}

void VariantBattleSession::SelectAndFinishStep(std::optional<uint32_t> id, StepSequence& sequence) {
  battle::VariantSwitcher* switcher = battle::VariantSwitcher::GetInstance();
  if (!id || !engine::IsAlive(switcher)) {
    Log::Error("VariantBattleSession: no variant to select for the step");
  } else {
    // The selection comes first, since marking the inactive variants depends on which one is
    // selected.
    switcher->Select(*id);
    switcher->MarkInactiveVariants();
  }
  // Runs on the error path too, so that a missing variant does not leave the loading sequence
  // waiting on this step.
  sequence.CompleteStep();
}

void VariantBattleSession::LoadModeContent(int value, StepSequence& sequence) {
  // Zero and negative values become an empty id instead of being cast, as -1 would turn into
  // 4294967295. They take the logged path and the step still completes.
  SelectAndFinishStep(value > 0 ? std::optional<uint32_t>(static_cast<uint32_t>(value)) : std::nullopt, sequence);
}

void VariantBattleSessionB::OnBattleStarted(float startTime) {
  VariantBattleSession::OnBattleStarted(startTime);
  // Reached even when the variant start returned early for want of a switcher or a selection.
  battle::Views::Refresh(ViewId(6), {true, BattleSettings::GetInstance().SharedGroupA.Values[3]});
}

void VariantBattleSessionB::OpenBattleViews() {
  battle::Views::Open(ViewId(34), -5, false, {});
  // These are table entries, not ids: entry 24 opens view id 23. Pass new numbers through ViewId
  // as well.
  for (int entry : {24, 10, 23, 40, 19, 41, 5}) battle::Views::Open(ViewId(entry), -4, {});
  for (int entry : {14, 39, 36, 6}) battle::Views::Open(ViewId(entry), 3, {});
  battle::Views::Open(ViewId(15), 3, {});
  CloseViews();
}

void VariantBattleSessionB::CloseViews() {
  for (int entry : {43, 45, 46}) battle::Views::Close(ViewId(entry));
}

}  // namespace kestrel::settings
