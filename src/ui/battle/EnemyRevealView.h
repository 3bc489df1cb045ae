#pragma once
// Markers over the world positions of revealed enemies: each follows its
// point on screen, shrinks with distance, shows the distance in whole units
// and the name of the map area holding the point, and goes back to the pool
// when its time (the reported duration plus 0.15 s) is up; off screen the
// time keeps running. The view also hints the local player when a side's
// reveal list names it. Main thread only.

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "battle/context/ContextEvent.h"
#include "battle/context/HudReports.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

/// A marker the view keeps by player index.
class IHudMarker {
 public:
  virtual ~IHudMarker() = default;
  virtual uint8_t GetIndex() const = 0;
  /// Alive afterwards.
  virtual bool Tick(float dt) = 0;
  virtual void Reset() = 0;
  virtual engine::Ref<engine::GameObject> GetObject() const = 0;
  virtual void SetObject(engine::Ref<engine::GameObject> object) = 0;
  virtual float GetRemaining() const = 0;
  virtual void SetRemaining(float seconds) = 0;
  virtual engine::Vector3 GetPosition() const = 0;
  virtual void SetPosition(engine::Vector3 position) = 0;
  virtual void SetIndex(uint8_t index) = 0;
};

class RevealMarker final : public IHudMarker {
 public:
  static constexpr const char* kImagePath = "Icon";
  static constexpr const char* kDistancePath = "Distance";
  static constexpr const char* kAreaPath = "Area";
  static constexpr const char* kPoolName = "RevealMarker";
  static constexpr const char* kSeparator = "#";
  /// Added to the reported duration.
  static constexpr float kExtraSeconds = 0.15f;

  explicit RevealMarker(engine::Ref<engine::GameObject> object);

  void SetData(const battle::RevealReport& report);
  /// First use for a report: data, name, time, shown.
  void Setup(const battle::RevealReport& report);
  /// A repeated report: moved, time restarted.
  void Refresh(const battle::RevealReport& report);

  uint8_t GetIndex() const override { return index_; }
  bool Tick(float dt) override;
  void Reset() override;
  engine::Ref<engine::GameObject> GetObject() const override { return object_; }
  /// Moves the marker onto another copy of the template (its texts are bound again).
  void SetObject(engine::Ref<engine::GameObject> object) override;
  float GetRemaining() const override { return remaining_; }
  void SetRemaining(float seconds) override { remaining_ = seconds; }
  engine::Vector3 GetPosition() const override { return position_; }
  void SetPosition(engine::Vector3 position) override { position_ = position; }
  void SetIndex(uint8_t index) override { index_ = index; }

  const engine::Ref<engine::Text>& distanceText() const { return distance_; }
  const engine::Ref<engine::Text>& areaText() const { return area_; }
  const engine::Ref<engine::Transform>& rect() const { return rect_; }

 private:
  static float Seconds(uint32_t ms) { return static_cast<float>(ms) / 1000.0f + kExtraSeconds; }

  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::Transform> rect_;
  engine::Ref<engine::Image> image_;
  engine::Ref<engine::Text> distance_;
  engine::Ref<engine::Text> area_;
  float remaining_ = 0;
  float shownDistance_ = std::numeric_limits<float>::max();
  engine::Vector3 position_;
  uint8_t index_ = 0;
};

class EnemyRevealView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "EnemyRevealView";
  static constexpr const char* kContainerPath = "Markers";
  static constexpr const char* kTemplatePath = "Template";
  static constexpr int kPoolSize = 10;
  /// The hints of a side-two and a side-one reveal list naming the local player.
  static constexpr int kSideTwoHint = 33;
  static constexpr int kSideOneHint = 61;

  EnemyRevealView();

  void OnBindControls() override;
  void OnAddListeners() override;
  void OnUpdate() override;
  void OnDestroying() override;

  void OnSideTwoRevealed(const battle::RevealList& list);
  void OnSideOneRevealed(const battle::RevealList& list);
  void OnEnemyRevealed(const battle::RevealReport& report);

  const std::vector<IHudMarker*>& activeMarkers() const { return active_; }
  size_t PoolCount() const { return pool_.size(); }
  RevealMarker* MarkerOf(uint8_t index) const;

 private:
  void ShowRevealedHint(const battle::RevealList& list, int variant);
  void ShowMarker(const battle::RevealReport& report);
  RevealMarker* TakeMarker();
  RevealMarker* MakeMarker();
  void TickMarkers();
  void Release(IHudMarker* marker);

  engine::Ref<engine::GameObject> template_;
  engine::Ref<engine::Transform> container_;
  bool dirty_ = false;
  std::vector<IHudMarker*> active_;
  std::unordered_map<uint8_t, RevealMarker*> byIndex_;
  std::vector<RevealMarker*> pool_;
  std::vector<IHudMarker*> ticking_;
  std::vector<std::unique_ptr<RevealMarker>> owned_;
  battle::ContextEvent<battle::RevealList>::HandlerType sideTwo_;
  battle::ContextEvent<battle::RevealList>::HandlerType sideOne_;
  battle::ContextEvent<battle::RevealReport>::HandlerType enemy_;
};

}  // namespace kestrel::ui
