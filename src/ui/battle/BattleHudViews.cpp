/*
 * Makes the battle heads-up views known to the view manager, which has to happen before one of
 * them can be opened through it. Each view type is entered under its own kPrefabName, so the name
 * lives with the view and not here. A type the manager already knows is passed over, so the
 * function can be called again.
 */
#include "ui/battle/BattleHudViews.h"

#include "ui/ViewManager.h"
#include "ui/battle/BattleControlView.h"
#include "ui/battle/BattleMarkerView.h"
#include "ui/battle/BattleNoticeView.h"
#include "ui/battle/EnemyRevealView.h"
#include "ui/battle/FloatingTextList.h"
#include "ui/battle/ItemGainFeed.h"
#include "ui/battle/ObjectMarkerView.h"
#include "ui/battle/SourceMarkerView.h"
#include "ui/battle/StageNoticeView.h"
#include "ui/battle/StatusEffectView.h"
#include "ui/battle/TeamRosterBarView.h"
#include "ui/battle/CharacterMarkerView.h"
#include "ui/battle/DamageDirectionView.h"
#include "ui/battle/EnemyIndicatorView.h"
#include "ui/battle/UnitMarkerView.h"
#include "ui/battle/WorldMarkerView.h"
#include "ui/battle/SideTwoControlView.h"
#include "ui/battle/SpectatePanelView.h"
#include "ui/battle/TeamScoreboardView.h"
#include "ui/battle/UnitControlView.h"
#include "ui/battle/map/BattleMapView.h"
#include "ui/battle/BattleStatusViews.h"

namespace kestrel::ui {

void RegisterBattleHudViews() {
  ViewManager& views = ViewManager::GetInstance();
  // The pointer argument only carries the type: T is deduced from it and the null value is never
  // dereferenced. A new view needs a static kPrefabName and its full header above, since typeid
  // and RegisterView work on the complete class.
  auto add = [&views]<class T>(T*) {
    if (!views.IsViewType(typeid(T))) views.RegisterView<T>(T::kPrefabName);
  };
  // For BattleControlView, for example, the call registers that class under the name
  // "BattleControlView" unless its type is already present.
  add(static_cast<BattleNoticeView*>(nullptr));
  add(static_cast<UnitMarkerView*>(nullptr));
  add(static_cast<EnemyRevealView*>(nullptr));
  add(static_cast<SourceMarkerView*>(nullptr));
  add(static_cast<TeamRosterBarView*>(nullptr));
  add(static_cast<BattleControlView*>(nullptr));
  add(static_cast<CharacterMarkerView*>(nullptr));
  add(static_cast<WorldMarkerView*>(nullptr));
  add(static_cast<EnemyIndicatorView*>(nullptr));
  add(static_cast<ObjectMarkerView*>(nullptr));
  add(static_cast<BattleMarkerView*>(nullptr));
  add(static_cast<DamageDirectionView*>(nullptr));
  add(static_cast<ItemGainView*>(nullptr));
  add(static_cast<StageNoticeView*>(nullptr));
  add(static_cast<HintListView*>(nullptr));
  add(static_cast<StatusEffectView*>(nullptr));
  add(static_cast<UnitControlView*>(nullptr));
  add(static_cast<SideTwoControlView*>(nullptr));
  add(static_cast<TeamScoreboardView*>(nullptr));
  add(static_cast<SpectatePanelView*>(nullptr));
  add(static_cast<BattleMapView*>(nullptr));
  add(static_cast<ScenePictureView*>(nullptr));
  add(static_cast<StatusWidgetView*>(nullptr));
}

}  // namespace kestrel::ui
