/*
 * Registers the preparation's view types with the view manager in one pass, so that they can be
 * opened by type.
 */
#include "ui/selection/prep/PrepViews.h"

#include "ui/ViewManager.h"
#include "ui/selection/CharacterSelectView.h"
#include "ui/selection/prep/LoadoutStepView.h"
#include "ui/selection/prep/MatchPrepView.h"
#include "ui/selection/prep/MatchReadyView.h"
#include "ui/selection/prep/MatchRosterView.h"
#include "ui/selection/prep/SlotAssignView.h"

namespace kestrel::ui {

namespace {

// The fold checks the types one by one, left to right, and skips those already known, so repeated
// calls register nothing twice.
template <class... T>
void RegisterEach(ViewManager& views) {
  ((views.IsViewType(typeid(T)) ? void() : views.RegisterView<T>(T::kPrefabName)), ...);
}

}  // namespace

void RegisterPrepViews() {
  RegisterEach<MatchPrepView, SlotAssignView, CharacterSelectView, LoadoutStepView, MatchReadyView, MatchRosterView,
               SharedOpenerView, ContentOnlyView>(ViewManager::GetInstance());
}

}  // namespace kestrel::ui
