/*
 * Binds each view id to a view class and makes sure the view manager can create that class. A
 * single static table, indexed by id, holds the class's type, its prefab name and a factory.
 * Install walks the ids in order, binds each type, registers those the manager does not know and
 * counts the ones it still does not accept. PrefabOf reads the same table without needing Install
 * to have run. The headers above are needed because the table uses every class as a complete type.
 */
#include "app/boot/ViewIdTable.h"

#include <array>
#include <string_view>

#include "app/boot/BlackFadeView.h"
#include "core/Log.h"
#include "ui/ConnectionDialogView.h"
#include "ui/HudLayoutEditor.h"
#include "ui/MatchSummaryView.h"
#include "ui/MessageViews.h"
#include "ui/NoticeViews.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "ui/battle/BattleControlView.h"
#include "ui/battle/BattleMarkerView.h"
#include "ui/battle/BattleNoticeView.h"
#include "ui/battle/BattleStatusViews.h"
#include "ui/battle/BuffOverlay.h"
#include "ui/battle/CharacterMarkerView.h"
#include "ui/battle/DamageDirectionView.h"
#include "ui/battle/EnemyIndicatorView.h"
#include "ui/battle/EnemyRevealView.h"
#include "ui/battle/FloatingTextList.h"
#include "ui/battle/ItemGainFeed.h"
#include "ui/battle/ObjectMarkerView.h"
#include "ui/battle/ReplayViews.h"
#include "ui/battle/RoundResultView.h"
#include "ui/battle/SideTwoControlView.h"
#include "ui/battle/SourceMarkerView.h"
#include "ui/battle/SpectatePanelView.h"
#include "ui/battle/StageNoticeView.h"
#include "ui/battle/StatusEffectView.h"
#include "ui/battle/TeamRosterBarView.h"
#include "ui/battle/TeamScoreboardView.h"
#include "ui/battle/UnitControlView.h"
#include "ui/battle/UnitMarkerView.h"
#include "ui/battle/WorldMarkerView.h"
#include "ui/battle/map/BattleMapView.h"
#include "ui/misc/SmallViews.h"
#include "ui/panels/widgets/VoiceToggleWidget.h"
#include "ui/result/BattleEndView.h"
#include "ui/result/BattleResultView.h"
#include "ui/result/MatchResultView.h"
#include "ui/selection/CharacterSelectView.h"
#include "ui/selection/prep/LoadoutStepView.h"
#include "ui/selection/prep/MatchPrepView.h"
#include "ui/selection/prep/MatchReadyView.h"
#include "ui/selection/prep/MatchRosterView.h"
#include "ui/selection/prep/SlotAssignView.h"

namespace kestrel::app {

namespace {

// Both ends count, so ids 0 to 47 make 48 entries.
constexpr int kIds = ui::ViewTypeMap::kLastId - ui::ViewTypeMap::kFirstId + 1;

// What the table keeps for one id: enough to bind the class, to register it and to create its view
// later.
struct Entry {
  // std::type_index has no default constructor, so void serves as the initial value.
  std::type_index type = typeid(void);
  std::string prefab;
  ui::ViewManager::Factory factory;
};

// View classes name their prefab in one of two constants. kPrefabName wins when a class has both,
// and a class with neither does not compile.
template <class T>
std::string_view PrefabName() {
  if constexpr (requires { T::kPrefabName; }) {
    return std::string_view(T::kPrefabName);
  } else {
    return std::string_view(T::kPrefab);
  }
}

// Describes T without creating a view; each later call of the factory makes a new one and passes
// its ownership to the caller. T therefore needs a constructor without arguments and must convert
// to ui::BaseView.
template <class T>
Entry Of() {
  return {typeid(T), std::string(PrefabName<T>()), [] { return std::unique_ptr<ui::BaseView>(new T()); }};
}

// Index is the id. Where the game opens an id for a purpose (the controls,
// the spectating panel, the fade, the match preparation steps ...) the id
// takes the class built for it; ids nothing opens by number take the views
// opened by class.
const std::array<Entry, kIds>& Table() {
  using namespace ui;
  // Built on the first call and shared afterwards. Position alone sets the id, so inserting or
  // removing a line shifts every id after it, and the numbers in the comments are not checked. One
  // entry too many fails to compile, but one too few leaves a void type and an empty factory at
  // the end.
  static const std::array<Entry, kIds> table{{
      Of<HudLayoutEditorView>(),   // 0: opened by the operation settings page
      Of<SettingsView>(),          // 1
      Of<TeamScoreboardView>(),    // 2: closed when a round's result shows
      Of<VoiceStatusView>(),       // 3
      Of<DamageDirectionView>(),   // 4
      Of<BlackFadeView>(),         // 5: (true, seconds) fades, (false) hides
      Of<StatusWidgetView>(),      // 6
      Of<MatchSummaryView>(),      // 7: also the scripts' detail view
      Of<CharacterSelectView>(),   // 8
      Of<UnitMarkerView>(),        // 9
      Of<EnemyRevealView>(),       // 10
      Of<BattleMapView>(),         // 11: (0, player) focuses the map
      Of<BattleControlView>(),     // 12: the local player's controls
      Of<StageNoticeView>(),       // 13: follows the session's yes/no
      Of<BattleNoticeView>(),      // 14
      Of<VoicePanelView>(),        // 15
      Of<UnitControlView>(),       // 16: a driven device's controls
      Of<NoticeView>(),            // 17
      Of<SourceMarkerView>(),      // 18
      Of<SpectatePanelView>(),     // 19: watching team mates
      Of<ReplayImageView>(),       // 20
      Of<ReplayTrackView>(),       // 21
      Of<ObjectMarkerView>(),      // 22
      Of<CharacterMarkerView>(),   // 23
      Of<ItemGainView>(),          // 24
      Of<SideTwoControlView>(),    // 25
      Of<RoundResultView>(),       // 26
      Of<BattleEndView>(),         // 27
      Of<ConnectionDialogView>(),  // 28: survives every close-all
      Of<BattleResultView>(),      // 29
      Of<ScenePictureView>(),      // 30: shown while the battle starts
      Of<MatchResultView>(),       // 31
      Of<MessageBoxView>(),        // 32
      Of<WorldMarkerView>(),       // 33
      Of<CountdownView>(),         // 34
      Of<StatusEffectView>(),      // 35
      Of<PlainInfoView>(),         // 36
      Of<HintListView>(),          // 37
      Of<TeamRosterBarView>(),     // 38
      Of<BattleMarkerView>(),      // 39
      Of<EnemyIndicatorView>(),    // 40
      Of<PlainViewA>(),            // 41: the backdrop under the match summary
      Of<MatchReadyView>(),        // 42
      Of<LoadoutStepView>(),       // 43
      Of<MatchPrepView>(),         // 44
      Of<MatchRosterView>(),       // 45
      Of<SlotAssignView>(),        // 46
      Of<SharedOpenerView>(),      // 47
  }};
  return table;
}

}  // namespace

int ViewIdTable::Install() {
  ui::ViewManager& views = ui::ViewManager::GetInstance();
  int missing = 0;
  for (int id = ui::ViewTypeMap::kFirstId; id <= ui::ViewTypeMap::kLastId; ++id) {
    // The id is the index without any offset, which relies on the first id being 0.
    const Entry& e = Table()[static_cast<size_t>(id)];
    ui::ViewTypeMap::Bind(id, e.type);
    // A class the manager already knows keeps its existing registration, which also lets Install
    // run again.
    if (!views.IsViewType(e.type)) views.RegisterView(e.type, e.factory, e.prefab);
    // Asked a second time to see whether the registration took effect. A failure is logged and
    // counted, and the loop goes on, so one run reports every id that has a problem.
    if (!views.IsViewType(e.type)) {
      Log::ErrorFormat("view id {0}: its class {1} is not a view type", id, e.prefab);
      ++missing;
    }
  }
  return missing;
}

std::string ViewIdTable::PrefabOf(int id) {
  // The array does not check its index, so ids such as -1 or 48 must be turned away before the
  // lookup.
  if (id < ui::ViewTypeMap::kFirstId || id > ui::ViewTypeMap::kLastId) return {};
  return Table()[static_cast<size_t>(id)].prefab;
}

}  // namespace kestrel::app
