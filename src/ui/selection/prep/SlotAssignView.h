#pragma once
// Step 1 of the match preparation: the players of the side choose the slot
// they start in. A row of slot markers with the slot names, an image of the
// map at the local player's slot, a title, and a model of the map with one
// cell per slot. Clicking a marker or a cell asks the server for the move;
// the server's answers move members in the state and the view follows.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/BaseView.h"
#include "ui/selection/prep/SlotGridCell.h"
#include "ui/selection/prep/ToggleWidgets.h"

namespace kestrel::ui {

class MatchPrepState;
struct SlotList;

/// The map image at the local player's slot.
class SlotMapLabel {
 public:

  explicit SlotMapLabel(const engine::Ref<engine::GameObject>& image);
  void Update(const MatchPrepState& state);
  const engine::Ref<AtlasImage>& image() const { return image_; }

 private:
  engine::Ref<AtlasImage> image_;
  int lastSlot_ = -1;
  std::string lastName_;
};

/// The cells and highlights of the map model.
class SlotGrid {
 public:
  static constexpr const char* kHighlightPath = "Highlights";
  static constexpr const char* kShowState = "Show";

  SlotGrid(SlotList& slots, const engine::Ref<engine::Transform>& model);
  SlotGrid(const SlotGrid&) = delete;
  SlotGrid& operator=(const SlotGrid&) = delete;

  void UpdateLocalSlot();
  void ShowAllHighlights();
  void HighlightOnly(int slot);
  void HideAllHighlights();
  void HideWidgets();

  const std::vector<std::unique_ptr<SlotGridCell>>& cells() const { return cells_; }
  const std::map<int, engine::Ref<engine::GameObject>>& highlights() const { return highlights_; }

 private:
  void OnCellClicked(const int& slot);

  std::vector<std::unique_ptr<SlotGridCell>> cells_;
  std::map<int, engine::Ref<engine::GameObject>> highlights_;
  SlotList& slots_;
};

class SlotAssignView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "SlotAssignView";
  static constexpr const char* kMarkersPath = "Markers";
  static constexpr const char* kMarkerPrefix = "Marker";
  static constexpr const char* kMapImagePath = "MapImage";
  static constexpr const char* kTitlePath = "Title";
  static constexpr const char* kContentPath = "Model";
  static constexpr const char* kModelFolder = "prefabs/slot_maps/";
  static constexpr const char* kShowState = "Show";
  static constexpr const char* kHideState = "Hide";
  static constexpr int kMarkerObjects = 5;
  static constexpr int kSideOneTitle = 51402;
  static constexpr int kLockedTitle = 51403;
  static constexpr int kChoiceTitle = 51404;

  SlotAssignView() { SetName(kPrefabName); }

  void OnBindControls() override;
  void OnShow(const std::any& data) override;
  void OnMessage(BaseView* sender, const ViewArgs& args) override;

  /// Markers, grid, map image and title from the state.
  void RefreshSlots();
  /// A refresh by name redraws the grid.
  void DoRefresh() override { UpdateGrid(); }
  /// Markers and model made anew.
  void Rebuild();
  void UpdateGrid();
  void ReshowFreeSlots();
  void OnMarkerClicked(const std::any& key);
  /// The label of a slot marker (upper case).
  std::string SlotLabel(int slot) const;

  const std::vector<std::unique_ptr<LockableToggle>>& markers() const { return markers_; }
  SlotGrid* grid() const { return grid_.get(); }
  const engine::Ref<engine::GameObject>& model() const { return model_; }
  const std::shared_ptr<MatchPrepState>& state() const { return state_; }
  SlotMapLabel* mapLabel() const { return mapLabel_.get(); }
  const engine::Ref<engine::Text>& title() const { return title_; }

 private:
  void Show(const ViewArgs& args);
  void Hide();
  void BuildMarkers();
  void LoadMapModel();
  void UpdateMarkers();
  void ApplyHighlight(int64_t playerId, int slot);

  std::vector<std::unique_ptr<LockableToggle>> markers_;
  engine::Ref<engine::Transform> container_;
  bool built_ = false;
  std::unique_ptr<SlotGrid> grid_;
  // The state whose slot list the grid reads; held so the list outlives the grid.
  std::shared_ptr<MatchPrepState> gridState_;
  engine::Ref<engine::GameObject> model_;
  std::unique_ptr<SlotMapLabel> mapLabel_;
  engine::Ref<engine::Text> title_;
  std::shared_ptr<MatchPrepState> state_;
  ToggleWidget::ClickHandler markerClick_;
};

/// Cross-fades the object's animator at once to the state (no animator: nothing).
void PlayViewState(const engine::Ref<engine::GameObject>& object, const char* state);

}  // namespace kestrel::ui
