#pragma once
// The heads-up markers of objects the local player tracks: the own side's
// placed objects (icon, and a model where the row names one), where a
// teammate died, objects the server announced, marked scene objects and own
// team objects that carry a count. Six pooled prefabs; one live list ticked
// every frame, each marker leaving it when its tick answers false.
// Main thread only.

#include <array>
#include <memory>
#include <vector>

#include "battle/context/ContextEvent.h"
#include "battle/context/MarkedObjects.h"
#include "core/Callback.h"
#include "engine/Camera.h"
#include "engine/ui/RectTransform.h"
#include "ui/BaseView.h"
#include "ui/battle/BattleWorldMarkers.h"

namespace kestrel::battle {
class BattleContext;
}

namespace kestrel::ui {

class BattleMarkerView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "BattleMarkerView";
  static constexpr const char* kRootPath = "Markers";
  /// Indexed by marker kind: placed icon, teammate death, networked, scene, team counted, placed model.
  static constexpr std::array<const char*, 6> kMarkerPrefabs{
      "ui/battle/markers/PlacedIcon", "ui/battle/markers/TeammateDeath", "ui/battle/markers/NetObject",
      "ui/battle/markers/SceneObject", "ui/battle/markers/TeamObject", "ui/battle/markers/PlacedModel"};
  static constexpr std::array<int, 6> kPoolSizes{5, 5, 5, 1, 1, 5};

  BattleMarkerView();
  void OnBindControls() override;
  void OnAddListeners() override;
  void OnDestroying() override;
  void OnMessage(BaseView* sender, const ViewArgs& args) override;
  void OnUpdate() override;

  void OnKillMessage(const battle::KillReport& kill);
  void OnNetObjectAdded(uint64_t id);
  void OnNetObjectRemoved(uint64_t id) { (void)id; }
  void OnSceneObjectAdded(battle::SceneObject* object);
  /// Its markers go with it, before the object does.
  void OnSceneObjectRemoved(battle::SceneObject* object);
  void AddMarker(std::shared_ptr<IBattleMarker> marker);
  void RemoveMarker(const std::shared_ptr<IBattleMarker>& marker);
  const std::vector<std::shared_ptr<IBattleMarker>>& markers() const { return markers_; }

  /// Over the run: placed objects' icon and model markers made, and markers let go with their object.
  struct Tally {
    int placedIcons = 0;
    int placedModels = 0;
    int letGo = 0;
  };
  static Tally& Totals() {
    static Tally tally;
    return tally;
  }

 private:
  engine::Ref<engine::GameObject> Spawn(int kind);
  std::shared_ptr<IBattleMarker> CreateTeammateMarker(uint8_t player);
  void AddMarkersFor(battle::SceneObject* object, const battle::BattleContext& context);
  void CreateTeamObjectMarker(battle::ITeamCountedObject* object);
  void CreatePlacedObjectMarkers(battle::ITeamPlacedObject* object);
  void SyncFrameMarkers();

  std::array<engine::Ref<engine::GameObject>, 6> prefabs_;
  engine::Ref<engine::RectTransform> markerRoot_;
  engine::Ref<engine::Camera> camera_;
  bool dirty_ = false;
  std::vector<std::shared_ptr<IBattleMarker>> markers_;
  std::vector<std::shared_ptr<IBattleMarker>> frameMarkers_;
  battle::ContextEvent<battle::KillReport>::HandlerType killHandler_;
  Callback<uint64_t> addedHandler_;
  Callback<uint64_t> removedHandler_;
  int sceneAddedHandler_ = 0;
  int sceneRemovedHandler_ = 0;
  /// The markers that follow each scene object, so they leave with it.
  std::vector<std::pair<battle::SceneObject*, std::weak_ptr<IBattleMarker>>> followed_;
};

}  // namespace kestrel::ui
