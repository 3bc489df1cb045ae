/*
 * Declares the view and the entry it keeps for each unit. The view owns the entries and works out
 * their flags on every update, while an entry just draws them on its own copied object. State read
 * from the side, session and context is compared with the last value kept here, so texts, names
 * and layout are written only when something changes. Units and the side's control object are
 * plain pointers owned elsewhere.
 */
#pragma once
// Team 2's unit control heads-up view: a row with one entry per unit (the
// driven one and the used ones marked), hold, toggle and three side-action
// buttons, a look pad written into the input state, the driven unit's
// progress, the name and icon of a player the side names, the area name and
// an alert. Which buttons exist is the layout row (ConfigTable74) of the
// session's side-two layout id. Main thread only.

#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "battle/context/ContextEvent.h"
#include "battle/context/HudReports.h"
#include "battle/context/SideControls.h"
#include "ecs/PackedId.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

class HudButton;
class TouchPad;

/// One unit's entry: bits 0x01 present, 0x10 driven, 0x20 used.
class SideTwoUnitEntry {
 public:
  // The order is fixed: SetFlags uses index 1 for the used marker and index 2 for the driven one,
  // and the tinted image comes from index 2.
  static constexpr const char* kMarkerPaths[3] = {"Base", "Used", "Current"};
  static constexpr const char* kNamePrefix = "Unit";

  // Only stores its arguments; Init must run before the markers and the image can be used.
  SideTwoUnitEntry(battle::IControllableUnit* unit, engine::Ref<engine::GameObject> object)
      : unit_(unit), object_(std::move(object)) {}
  void Init();
  void SetFlags(int flags);

  battle::IControllableUnit* unit() const { return unit_; }
  const engine::Ref<engine::GameObject>& object() const { return object_; }
  int flags() const { return flags_; }
  const engine::Ref<engine::Transform>& marker(int i) const { return markers_[static_cast<size_t>(i)]; }
  const engine::Ref<engine::Image>& currentImage() const { return currentImage_; }

 private:
  // The flags last drawn, not the last requested.
  int flags_ = 1;
  // Not owned, so the unit has to outlive the entry wherever the entry is still updated.
  battle::IControllableUnit* unit_;
  engine::Ref<engine::GameObject> object_;
  std::array<engine::Ref<engine::Transform>, 3> markers_;
  engine::Ref<engine::Image> currentImage_;
};

class SideTwoControlView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "SideTwoControlView";
  static constexpr const char* kHoldAPath = "HoldA";
  static constexpr const char* kTogglePath = "Toggle";
  static constexpr const char* kHoldBPath = "HoldB";
  static constexpr const char* kSideBPath = "SideB";
  static constexpr const char* kSideAPath = "SideA";
  static constexpr const char* kProgressActionPath = "ProgressAction";
  static constexpr const char* kLookPadPath = "LookPad";
  static constexpr const char* kIconPath = "NamedIcon";
  static constexpr const char* kNamePath = "NamedPlayer";
  static constexpr const char* kProgressPath = "Progress";
  static constexpr const char* kProgressFillPath = "Progress/Fill";
  static constexpr const char* kTipPath = "Tip";
  static constexpr const char* kAlertPath = "Alert";
  static constexpr const char* kEntryParentPath = "Row";
  static constexpr const char* kEntryTemplatePath = "Row/Template";
  static constexpr const char* kAreaPath = "AreaName";
  static constexpr const char* kDefaultArea = "";
  static constexpr const char* kNoLayout = "side-two controls: no layout row ";
  static constexpr int kTipText = 13017;
  static constexpr int kEmptyRevealHint = 25;
  // Time for the tip shown by Toggle or by a report with entries, in contrast to the progress tip,
  // which has no timer.
  static constexpr float kTipSeconds = 0.05f;
  // Added to the session clock in OnShow, so it runs in battle time.
  static constexpr float kBroadcastDelay = 7;
  static constexpr int kBroadcastEvent = 71;

  SideTwoControlView();
  ~SideTwoControlView() override;

  void OnShow(const std::any& data) override;
  void OnHide() override;
  void OnUpdate() override;
  void OnDestroying() override;

  /// Times any such view was shown and hidden in this process, for the run's summary.
  static int TimesShown();
  static int TimesHidden();

  const std::vector<std::shared_ptr<SideTwoUnitEntry>>& entries() const { return entries_; }
  // Null for an id that had no unit when the row was built; entries are not added later.
  SideTwoUnitEntry* FindEntry(ecs::PackedId id) const;
  // Null until an update has matched the side's driven unit to an entry.
  SideTwoUnitEntry* currentEntry() const { return currentEntry_; }
  bool currentUsed() const { return currentUsed_; }
  HudButton* button(const char* path) const;
  const engine::Ref<engine::GameObject>& alert() const { return alert_; }
  const engine::Ref<engine::Text>& nameText() const { return nameText_; }
  const engine::Ref<engine::Image>& icon() const { return icon_; }
  const engine::Ref<engine::Text>& areaText() const { return areaText_; }
  const engine::Ref<engine::Transform>& tip() const { return tipTransform_; }
  const engine::Ref<engine::Text>& tipText() const { return tipText_; }
  const engine::Ref<engine::Transform>& progress() const { return progressTransform_; }
  const engine::Ref<engine::GameObject>& lookPadObject() const { return lookPadObject_; }
  const engine::Ref<TouchPad>& lookPad() const { return lookPad_; }
  // The unit last sent to the marker views, which can lag behind the side's driven unit when that
  // one has no entry.
  ecs::PackedId currentUnitId() const { return currentUnitId_; }

 protected:
  void OnBindControls() override;
  void OnAddListeners() override;
  void OnInit() override;

 private:
  void BuildEntries();
  void CheckLayout();
  void ApplyLayout();
  void UpdateControls();
  void UpdateEntries();
  void OnEntryDeselected();
  void OnEntrySelected();
  void UpdateNames();
  void UpdateSideButtons();
  void UpdateVisibility();
  void UpdateAreaName();
  void WriteInput();
  void OnReport(const battle::RevealList& list);
  void OnUnitAlert(int32_t sideCode, ecs::PackedId id);
  void Hold();
  void Toggle();
  void SetAlertVisible(bool visible);
  void HideTip();

  // Each is created in OnBindControls; the update steps use them without a null check, so binding
  // must come first.
  std::unique_ptr<HudButton> holdA_, toggle_, holdB_, sideB_, sideA_, progressAction_;
  engine::Ref<TouchPad> lookPad_;
  engine::Ref<engine::GameObject> lookPadObject_;
  engine::Ref<engine::Image> icon_;
  engine::Ref<engine::Text> nameText_;
  engine::Ref<engine::Image> progressFill_;
  engine::Ref<engine::GameObject> progressObject_;
  engine::Ref<engine::Transform> progressTransform_;
  engine::Ref<engine::Text> tipText_;
  engine::Ref<engine::GameObject> tipObject_;
  engine::Ref<engine::Transform> tipTransform_;
  engine::Ref<engine::GameObject> alert_;
  // Shares its entries with `entries_`; BuildEntries fills both together, and they must stay in
  // step.
  std::map<ecs::PackedId, std::shared_ptr<SideTwoUnitEntry>> entryById_;
  std::vector<std::shared_ptr<SideTwoUnitEntry>> entries_;
  // The list UpdateEntries walks, copied from `entries_` when `orderDirty_` is set, so a change to
  // `entries_` has no effect on the update until the flag is raised.
  std::vector<std::shared_ptr<SideTwoUnitEntry>> orderedEntries_;
  bool orderDirty_ = false;
  ecs::PackedId currentUnitId_;
  // Points into an entry held by `entries_`; removing that entry would leave it dangling.
  SideTwoUnitEntry* currentEntry_ = nullptr;
  // Starts at 255 so that the first player named, for instance 3, differs from it and is handled.
  uint8_t namedPlayer_ = 255;
  engine::Ref<engine::Transform> entryParent_;
  engine::Ref<engine::GameObject> entryTemplate_;
  engine::Ref<engine::Text> areaText_;
  int32_t lastAreaId_ = -1;
  // Set in OnInit and null if the context has no fitting object, so the steps that use it check
  // first.
  battle::ISideTwoControl* side_ = nullptr;
  // The maximum means that no broadcast is pending.
  float broadcastAt_ = std::numeric_limits<float>::max();
  // Starts at 0, the same value CheckLayout uses without a session, so no layout is applied or
  // reported missing before a session gives another id.
  int layoutId_ = 0;
  // Whether the driven unit was found used; it stays set between updates and makes
  // UpdateVisibility hide the controls.
  bool currentUsed_ = false;
  /// The last layout key and unknown unit logged (each would repeat every frame).
  ecs::PackedId loggedMissingUnit_;

  battle::ContextEvent<battle::RevealList>::HandlerType reportHandler_;
  battle::ContextEvent<int32_t, ecs::PackedId>::HandlerType alertHandler_;
};

}  // namespace kestrel::ui
