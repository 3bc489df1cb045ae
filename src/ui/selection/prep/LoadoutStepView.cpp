/*
 * Builds the option picker and the two panels on the step's prefab and turns numbered messages
 * into state changes followed by a redraw. Cases 0 to 2 do nothing until a state has arrived,
 * through message 100 or SetState. The panels read the loadout inside that state, so a message has
 * to be applied before Redraw runs.
 */
#include "ui/selection/prep/LoadoutStepView.h"

#include "battle/match/CurrentMatchHolder.h"
#include "core/Log.h"
#include "net/lobby/lobby.gen.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/selection/prep/LoadoutPanels.h"
#include "ui/selection/prep/MatchPrepState.h"
#include "ui/selection/prep/OptionPicker.h"
#include "ui/selection/prep/PrepMessages.h"
#include "ui/selection/prep/SlotAssignView.h"

namespace kestrel::ui {

namespace {
constexpr const char* kView = "loadout step";
}

LoadoutStepView::LoadoutStepView() { SetName(kPrefabName); }
LoadoutStepView::~LoadoutStepView() = default;

void LoadoutStepView::OnBindControls() {
  engine::Ref<engine::Transform> root = gameObject()->transform();
  engine::Ref<engine::GameObject> portrait = BindChild(root, kPortraitPath)->gameObject();
  portrait_ = portrait->GetComponent<AtlasImage>();
  if (!portrait_) portrait_ = portrait->AddComponent<AtlasImage>();
  portrait_->SetImageEnabled(false);
  // The order matters: the detail panel keeps a reference to the picker, and the cell panel takes
  // the detail panel.
  picker_ = std::make_unique<OptionPicker>(BindChild(root, kPickerPath));
  detail_ = std::make_unique<LoadoutDetailPanel>(BindChild(root, kDetailPath), BindChild(root, kDetailSlotsPath), *picker_);
  cells_ = std::make_unique<LoadoutCellPanel>(BindChild(root, kCellsPath), *detail_);
}

void LoadoutStepView::Redraw(bool playShow) {
  // The pointer aims at the loadout member but shares ownership of the whole state, so the state
  // lives as long as a panel holds it.
  cells_->SetData(std::shared_ptr<LoadoutRecord>(state_, &state_->loadout));
  cells_->Refresh();
  if (playShow) cells_->PlayDetailShow();
}

void LoadoutStepView::OnMessage(BaseView* /*sender*/, const ViewArgs& args) {
  switch (PrepKind(args)) {
    case 0: {
      auto m = PrepPayload<net::Lobby1023Request>(args, 1, kView);
      if (!m || !state_) return;
      state_->ApplyLoadout(*m);
      // A hidden view still takes the new loadout into the state; only the drawing is skipped.
      if (!IsVisible()) return;
      UpdatePortrait();
      Redraw(true);
      break;
    }
    case 1: {
      auto m = PrepPayload<net::Lobby1025Request>(args, 1, kView);
      if (!m || !state_) return;
      const bool unchanged = state_->ApplyLoadoutChange(*m);
      // A refused change also reports unchanged, hence the separate check of field 0. New options
      // on the item already selected redraw without the show animation.
      if (m->GetField0() && IsVisible()) Redraw(!unchanged);
      break;
    }
    case 2:
      if (IsVisible() && state_) Redraw(false);
      break;
    case 100:
      state_ = ExactPayload<MatchPrepState>(args, 1);
      PlayViewState(gameObject(), kShowState);
      break;
    case 101:
      PlayViewState(gameObject(), kHideState);
      picker_->Close();
      break;
    default: break;
  }
}

void LoadoutStepView::OnDestroying() {
  // The cell panel is still null if the controls were never bound.
  if (cells_) cells_->ClearData();
}

void LoadoutStepView::UpdatePortrait() {
  if (!state_) return;
  const std::optional<std::string> name = battle::CurrentObjectHolder::GetEntryText(
      static_cast<int32_t>(MatchPrepState::LocalPlayerId()), state_->loadout.characterId);
  // A missing or empty name gives an empty sprite name rather than the bare prefix.
  portrait_->SetSpriteName(name && !name->empty() ? kPortraitPrefix + *name : std::string());
  portrait_->SetImageEnabled(true);
}

}  // namespace kestrel::ui
