/*
 * Helpers for battle controls that turn missing data into an error or an empty result. Button
 * creation throws when it fails, while the unit and area lookups return nothing, so callers have
 * to test those results. The look helper copies one frame of pad state into the shared input state
 * and then has it sampled.
 */
#include "ui/battle/HudControlParts.h"

#include <string>

#include "battle/BattleContext.h"
#include "battle/context/SideControls.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/InputState.h"
#include "config/ConfigTables.h"
#include "config/tables/map_tables.gen.h"
#include "settings/ConfigText.h"
#include "ui/framework/TouchPad.h"
#include "ui/misc/HudWidgets.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

std::unique_ptr<HudButton> MakeHudButton(const engine::Ref<engine::Transform>& parent, const char* path,
                                         const engine::Ref<engine::GameObject>& userData) {
  // Called only for its check: a missing child raises the binding error here, before the button is
  // created. The throw below covers a child on which no button could be made.
  BindChild(parent, path);
  std::unique_ptr<HudButton> button = HudButton::Create(parent, path, userData);
  if (!button) throw ViewBindingError(std::string("no button '") + path + "'");
  button->SetState(0, true);
  return button;
}

std::optional<ecs::PackedId> DrivenUnitOfSide(int sideCode) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return std::nullopt;
  if (sideCode == 1) {
    // The cast gives null both for an absent object and for one without this interface, so either
    // case yields no unit.
    auto* two = dynamic_cast<battle::ISideTwoControl*>(context->GetObjectB());
    return two ? std::optional<ecs::PackedId>(two->GetCurrentUnitId()) : std::nullopt;
  }
  if (sideCode == 0) {
    auto* one = dynamic_cast<battle::ISideUnitControl*>(context->GetObjectA());
    return one ? std::optional<ecs::PackedId>(one->GetCurrentUnitId()) : std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> AreaNameOf(int32_t areaId) {
  const config::ConfigTable53* table = config::ConfigTables::GetConfigTable53().get();
  // The row is checked first so that an unknown id gives no value instead of whatever text the
  // lookup would return.
  if (!table || !table->GetRow(areaId)) return std::nullopt;
  return settings::ConfigText::GetNameText(table, areaId);
}

void WriteLookInput(TouchPad& pad) {
  battle::InputState& in = battle::InputState::GetInstance();
  in.TouchDelta = pad.GetMaxDelta();
  in.TouchPosition =
      pad.Touches().IsEmpty() ? std::nullopt : std::optional<engine::Vector2>(pad.GetFirstTouchPosition());
  in.DragStarted = pad.DragStarted();
  // Must come last, since it works on the three fields written above.
  in.SampleTouch();
}

}  // namespace kestrel::ui
