#pragma once
// The lobby scene's camera: six view points (0 the overview, 1 to 5 places
// opened by tapping their objects). Dragging turns the current point's pivot
// (the places within a yaw range around their start); the overview keeps
// turning slowly on its own after a short pause. Selecting a point moves the
// camera to its mount in one second. While the camera rests, five screen
// markers follow points 1 to 5 and hide when the obstruction layer blocks
// the line to them. Sits on the camera's own object. Main thread only.

#include <array>
#include <memory>

#include "core/Callback.h"
#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "ui/LocalizedText.h"

namespace kestrel::ui {

class DragInputPanel;

class LobbyCameraRig final : public engine::Behaviour {
 public:
  static constexpr int kPoints = 6;
  static constexpr int kMarkers = 5;
  /// The tap targets of points 1 to 5.
  static constexpr const char* kPointNames[kMarkers] = {"LobbySpot1", "LobbySpot2", "LobbySpot3", "LobbySpot4",
                                                        "LobbySpot5"};
  /// The game layers entry of the markers' obstruction layer.
  static constexpr int kObstructionEntry = 3;
  /// The event index broadcast just before a script-driven scene change.
  static constexpr int kSceneChangeEvent = 25;

  std::array<engine::Ref<engine::GameObject>, kPoints> pivots;
  std::array<engine::Ref<engine::GameObject>, kPoints> mounts;
  engine::Ref<engine::GameObject> restartObject;
  engine::Ref<engine::GameObject> inputObject;
  std::array<engine::Ref<engine::GameObject>, kMarkers> markers;
  engine::Ref<engine::GameObject> hideableObject;
  engine::Ref<engine::GameObject> overviewOnlyObject;
  engine::Ref<LocalizedText> labelOne, labelTwo;
  std::array<int, kMarkers> labelOneTexts{};
  std::array<int, kMarkers> labelTwoTexts{};

  float yawDivisor = 12;
  float pitchDivisor = 15;
  float pitchMaximum = 10;
  float pitchMinimum = -5;
  float autoTurnStep = 0.05f;
  float moveDuration = 1.0f;
  float idleDelay = 0.5f;
  float yawHalfRange = 45;

  void SelectPoint(int index);
  void ReturnToOverview() { SelectPoint(0); }
  void OnTap(const engine::PointerEventData& e);
  void OnMusicState(int state);
  /// Answers the scene-change event: the hideable object goes before the switch.
  void HideObject();
  /// Run when the rig becomes active.
  void RandomizeOverviewYaw();
  float ClampAngle(float value, float minimum, float maximum) const;
  static float NormalizeAngle(float angle);

  void Setup();
  void ApplyDrag();
  void PlaceCamera();
  void Teardown();

  void Start() override { Setup(); }
  void OnEnable() override { RandomizeOverviewYaw(); }
  void Update() override { ApplyDrag(); }
  void LateUpdate() override { PlaceCamera(); }
  void OnDestroy() override { Teardown(); }

  int currentPoint() const { return current_; }
  bool moving() const { return moving_; }
  float idleTimer() const { return idle_; }
  const engine::Ref<engine::Transform>& pivotAnchor(int i) const { return pivotAnchors_[static_cast<size_t>(i)]; }
  /// The scene set-up and tuning; a copy sets itself up again.
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  void RefreshPointUi();
  engine::Ref<engine::Transform> Pivot() const;

  int current_ = 0;
  bool moving_ = false;
  float moveTimer_ = 0;
  float idle_ = 0.51f;
  engine::Vector2 lastDelta_;
  engine::Vector3 moveStartPosition_;
  engine::Quaternion moveStartRotation_;
  engine::Ref<engine::Camera> camera_;
  engine::Ref<DragInputPanel> panel_;
  std::array<engine::Ref<engine::Transform>, kPoints> pivotAnchors_;
  std::array<engine::Ref<engine::Transform>, kPoints> mountAnchors_;
  int tapToken_ = 0, buttonToken_ = 0, musicToken_ = 0;
  Callback<> sceneChange_;
  bool setUp_ = false;
};

}  // namespace kestrel::ui
