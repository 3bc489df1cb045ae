#pragma once
// The panel a put-out player watches team mates with: five member slots
// (watched, waiting, out), the watched mate's name, health and armour bars
// and loadout, the area name and a mark while the watched object is
// destroyed. Two buttons step through the mates, a third runs the side's
// first action; an on-screen action request runs the spectator's observe
// action; fifteen seconds after each show it broadcasts one event.
// Main thread only.

#include <array>
#include <limits>
#include <memory>

#include "battle/context/ContextEvent.h"
#include "battle/context/SideControls.h"
#include "core/Callback.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

class FillBar;
class HudButton;
class LoadoutPanel;
class LoadoutSnapshot;
class SegmentBar;

/// One member slot: states 1 watched (animated), 2 waiting, 3 out.
class SpectateSlotItem {
 public:
  static constexpr const char* kStatePaths[3] = {"Watched", "Waiting", "Out"};
  static constexpr const char* kAnimatedPath = "Watched";

  explicit SpectateSlotItem(engine::Ref<engine::Transform> root);
  void SetState(int state);
  void Reset() {
    playerIndex = 255;
    state = 0;
  }

  uint8_t playerIndex = 255;
  int state = 0;
  bool unavailable = false;
  battle::IBattleParticipant* player = nullptr;

  const engine::Ref<engine::Transform>& root() const { return root_; }
  const engine::Ref<engine::Transform>& stateChild(int i) const { return states_[static_cast<size_t>(i)]; }
  bool animating() const { return animated_ && animated_->enabled(); }

 private:
  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::Behaviour> animated_;
  std::array<engine::Ref<engine::Transform>, 3> states_;
};

class SpectatePanelView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "SpectatePanelView";
  static constexpr const char* kNextPath = "Next";
  static constexpr const char* kPreviousPath = "Previous";
  static constexpr const char* kSideActionPath = "SideAction";
  static constexpr const char* kSlotPrefix = "Slots/Slot";
  static constexpr const char* kNamePath = "Name";
  static constexpr const char* kHealthPath = "Health";
  static constexpr const char* kArmourPath = "Armour";
  static constexpr const char* kAreaPath = "Area";
  static constexpr const char* kLoadoutPath = "Loadout";
  static constexpr const char* kDestroyedPath = "Destroyed";
  static constexpr int kSlots = 5;
  static constexpr int kSegments = 6;
  static constexpr float kBroadcastDelay = 15;
  static constexpr int kBroadcastEvent = 70;

  SpectatePanelView();
  ~SpectatePanelView() override;

  void OnShow(const std::any& data) override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  /// args[0] == 1: args[1] (a function of a position) hears the watched mate's position.
  void OnMessage(BaseView* sender, const ViewArgs& args) override;
  void OnDestroying() override;

  engine::Vector3 GetTargetPosition() const;
  /// Watched mates whose loadout the panels showed since start-up (the summary reads it).
  static int LoadoutsShown();
  const SpectateSlotItem* target() const { return target_; }
  const SpectateSlotItem& slot(int i) const { return *slots_[static_cast<size_t>(i)]; }
  const engine::Ref<engine::Text>& nameText() const { return nameText_; }
  const engine::Ref<engine::Text>& areaText() const { return areaText_; }
  SegmentBar* healthBar() const { return healthBar_.get(); }
  FillBar* armourBar() const { return armourBar_.get(); }
  LoadoutPanel* loadoutPanel() const { return loadout_.get(); }
  const engine::Ref<engine::GameObject>& destroyedMarker() const { return destroyed_; }
  HudButton* nextButton() const { return next_.get(); }
  HudButton* previousButton() const { return previous_.get(); }
  HudButton* sideActionButton() const { return sideAction_.get(); }

 protected:
  void OnBindControls() override;
  void OnAddListeners() override;
  void OnInit() override;

 private:
  void RunSideAction();
  void OnActionRequest();
  void OnControllerChanged(const battle::SpectateChange& change);
  void FillSlots();
  void UpdateSlots();
  void RefreshStatus();
  void RefreshLoadout();
  void Tick();
  void SendToCompanion(const ViewArgs& args);

  std::unique_ptr<HudButton> next_, previous_, sideAction_;
  std::array<std::unique_ptr<SpectateSlotItem>, kSlots> slots_;
  engine::Ref<engine::Text> nameText_;
  battle::TeamSpectateController* controller_ = nullptr;
  SpectateSlotItem* target_ = nullptr;
  std::unique_ptr<SegmentBar> healthBar_;
  engine::Ref<engine::Transform> healthRoot_;
  std::unique_ptr<FillBar> armourBar_;
  engine::Ref<engine::Text> areaText_;
  std::shared_ptr<LoadoutSnapshot> snapshot_;
  std::unique_ptr<LoadoutPanel> loadout_;
  int32_t lastAreaId_ = -1;
  engine::Ref<engine::GameObject> destroyed_;
  float broadcastAt_ = std::numeric_limits<float>::max();
  battle::TeamSpectateController::ChangeListener changeListener_;
  Callback<> actionListener_;
};

}  // namespace kestrel::ui
