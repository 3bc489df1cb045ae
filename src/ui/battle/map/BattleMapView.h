#pragma once
// The heads-up view that hosts the battle map: it makes the map over two
// rectangles of its prefab, opens it once initialised, runs it each frame and
// focuses it on a player when another view sends message code 0 with the
// player's index. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "ui/BaseView.h"
#include "ui/battle/map/BattleMapPanel.h"

namespace kestrel::ui {

class BattleMapView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "BattleMapView";
  static constexpr const char* kFramePath = "Frame";
  static constexpr const char* kMapRectPath = "Panel";
  static constexpr const char* kDockPath = "Dock";
  static constexpr int kFocusPlayerCode = 0;

  BattleMapView();
  void OnBindControls() override;
  void OnInit() override;
  void OnUpdate() override;
  /// [code, ...]: code 0 takes a player index (a byte); an empty or short message is logged and ignored.
  void OnMessage(BaseView* sender, const ViewArgs& args) override;

  BattleMapPanel* panel() const { return panel_.get(); }
  IMapView* currentMap() const { return currentMap_; }

 private:
  std::unique_ptr<BattleMapPanel> panel_;
  std::vector<IMapView*> maps_;
  IMapView* currentMap_ = nullptr;
  std::function<void(uint8_t)> focusPlayer_;
};

}  // namespace kestrel::ui
