#pragma once
// The volume grid's observer on a character: its sample points in local space
// and their world positions, its position, and enter and exit notifications
// forwarded to callbacks and events. ObserverTagSet holds the observer's tags
// and must be on the object before the observer wakes (the character setup
// adds it first).

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/ui/UiEvent.h"
#include "world/grid/GridMembers.h"

namespace kestrel::world {

class ObserverTagSet : public engine::Behaviour {
 public:
  ObserverTagSet() : tags_(std::make_unique<std::vector<std::string>>()) {}
  ObserverTagSet(const ObserverTagSet& other)
      : engine::Behaviour(other), tags_(std::make_unique<std::vector<std::string>>(other.Tags())) {}

  /// Empty once destroyed.
  const std::vector<std::string>& Tags() const;
  void AddTag(const std::string& tag);

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ObserverTagSet(*this));
  }

 protected:
  void OnDestroy() override;

 private:
  std::unique_ptr<std::vector<std::string>> tags_;
};

class PointObserver : public engine::Behaviour, public IGridObserver {
 public:
  using Callback = std::function<void(TagList*)>;
  using VolumeEvent = engine::UiEvent<TagList*>;

  /// Tags of the object's ObserverTagSet (none without one).
  const std::vector<std::string>& GetTags() const override;
  /// Appends a local point and its world position.
  void AddPoint(engine::Vector3 localPoint);
  /// The transform's position while it exists, else the last position.
  engine::Vector3 GetPosition() const override;
  engine::Vector3 GetLastPosition() const override { return lastPosition_; }
  void SetLastPosition(engine::Vector3 position) override { lastPosition_ = position; }
  /// Recomputed at most once per frame; null once destroyed.
  const std::vector<engine::Vector3>* GetWorldPoints() override;

  void OnZoneEntered(TagList& zone) override;
  void OnZoneExited(TagList& zone) override;

  void SetEnterCallback(Callback callback) { enterCallback_ = std::move(callback); }
  void SetExitCallback(Callback callback) { exitCallback_ = std::move(callback); }
  VolumeEvent* GetEnterEvent() { return enterEvent_.get(); }
  VolumeEvent* GetExitEvent() { return exitEvent_.get(); }
  void SetEnterEvent(std::unique_ptr<VolumeEvent> e) { enterEvent_ = std::move(e); }
  void SetExitEvent(std::unique_ptr<VolumeEvent> e) { exitEvent_ = std::move(e); }

  PointObserver();
  PointObserver(const PointObserver& other);
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new PointObserver(*this));
  }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void RecomputeWorldPoints();

  std::unique_ptr<std::vector<engine::Vector3>> localPoints_;
  engine::Ref<ObserverTagSet> tagSet_;
  engine::Ref<engine::Transform> cachedTransform_;
  std::unique_ptr<std::vector<engine::Vector3>> worldPoints_;
  Callback enterCallback_;
  Callback exitCallback_;
  std::unique_ptr<VolumeEvent> enterEvent_;
  std::unique_ptr<VolumeEvent> exitEvent_;
  // Matches no position, so the first pass tests the observer wherever it stands.
  engine::Vector3 lastPosition_{NAN, NAN, NAN};
  int lastPointFrame_ = -1;
  bool awake_ = false;
};

}  // namespace kestrel::world
