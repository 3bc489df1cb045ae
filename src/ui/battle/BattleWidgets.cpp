/*
 * Implements the timed tip, the status badge and the battle text list, and registers the battle
 * screen's component types. Tips and badges are shown and hidden through their scale. The text
 * list sits in one static reference that is filled on first use, and its asset fields are
 * registered before the load that needs them.
 */
#include "ui/battle/BattleWidgets.h"

#include "ui/battle/SmallWidgets.h"
#include "ui/battle/MoveIndicators.h"
#include "ui/battle/StateWidgetMap.h"
#include "ui/battle/WorldMarkerView.h"

#include "battle/DelayedCall.h"
#include "core/Log.h"
#include "engine/ComponentRegistry.h"
#include "session/AssetProvider.h"
#include "settings/AssetFields.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

namespace {
engine::Ref<BattleTextList>& KeptList() {
  static engine::Ref<BattleTextList> list;
  return list;
}
}  // namespace

TimedTip::TimedTip(engine::Ref<engine::Transform> root) : root_(std::move(root)) {
  if (root_) content_ = root_->Find(kContentName);
  UIHelper::SetShownByScale(content_, false);
}

void TimedTip::Show() {
  UIHelper::SetShownByScale(content_, true);
  // The hide holds the content, not the tip: a tip dropped meanwhile is not touched.
  engine::Ref<engine::Transform> content = content_;
  // Hide() does not cancel this call: Show at 0 s, Hide at 0.3 s and Show at 0.5 s still hides the
  // content at 1.0 s.
  battle::DelayedCall::Run([content] { UIHelper::SetShownByScale(content, false); }, kShowSeconds);
}

void TimedTip::Hide() { UIHelper::SetShownByScale(content_, false); }

void BattleTextList::Register() {
  // The static's initialiser runs once, so Instance() and RegisterBattleWidgets() may both call
  // this, in either order.
  static const bool registered = [] {
    settings::RegisterAssetFields<BattleTextList>(kTypeName);
    return true;
  }();
  (void)registered;
}

BattleTextList* BattleTextList::Instance() {
  engine::Ref<BattleTextList>& kept = KeptList();
  // A failed load leaves the reference null, so the next call tries the load, and logs, again.
  if (!kept) {
    Register();
    kept = session::AssetProvider::GetInstance().Load<BattleTextList>(kAssetPath);
    if (!kept) Log::ErrorFormat("BattleTextList: no asset at {0}", kAssetPath);
  }
  return kept.get();
}

void BattleTextList::ResetInstance() { KeptList() = nullptr; }

void StatusBadge::Awake() {
  object_ = gameObject();
  rect_ = engine::RectTransform::Of(this);
}

void StatusBadge::Show(bool show) {
  UIHelper::SetShownByScale(rect_ ? rect_->transform() : engine::Ref<engine::Transform>(), show);
}

std::unique_ptr<engine::Component> StatusBadge::Clone() const {
  auto copy = std::unique_ptr<StatusBadge>(new StatusBadge(*this));
  // The copied references still point at the source's object. They are cleared so that the clone's
  // own Awake() fills them; until then Show() passes a null transform.
  copy->object_ = nullptr;
  copy->rect_ = nullptr;
  return copy;
}

void RegisterBattleWidgets() {
  engine::ComponentRegistry::Register<StatusBadge>("StatusBadge");
  BattleTextList::Register();
  StateWidgetMap::Register();
  RegisterMarkerWidget();
  engine::ComponentRegistry::Register<IndicatorJoystick>("IndicatorJoystick");
  // The scripts add it by name.
  engine::ComponentRegistry::Register<ScriptGraphic>(ScriptGraphic::kTypeName);
}

}  // namespace kestrel::ui
