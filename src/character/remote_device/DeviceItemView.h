#pragma once
// The engine component that draws a remote device (the scout car) while it is
// out in the world: the device binds it, tells it every change of pose and
// flags, ticks it, and asks it for its camera point and its retrieval check
// transform. Least form: it keeps what it was told, and its camera point is
// its own position; the device views grow it. Main thread only.

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::character {

class DeviceItemView : public engine::Behaviour {
 public:
  virtual engine::Vector3 GetCameraPoint() const { return transform()->position(); }
  virtual engine::Vector3 GetSecondPoint() const { return transform()->position(); }
  virtual bool GetFlag() const { return false; }
  engine::Ref<engine::GameObject> GetViewObject() const { return gameObject(); }
  virtual void Show(bool show) { shown = show; }
  virtual void Bind(const void* device) { bound = device; }
  virtual void Unbind() { bound = nullptr; }
  virtual void Tick() { ++ticks; }
  virtual void OnPositionChanged(engine::Vector3 position) { transform()->SetPosition(position); }
  virtual void OnBodyRotationChanged(engine::Quaternion rotation) { transform()->SetRotation(rotation); }
  virtual void OnAimChanged() {}
  virtual engine::Ref<engine::Transform> GetRetrievalCheck() const { return transform(); }
  virtual void Release() {}
  virtual void OnBodyVisibilityChanged(bool visible) { bodyVisible = visible; }
  virtual void OnInteractableChanged(bool interactable) { (void)interactable; }
  // The second interface: the camera shake, a flag of the local driving, leaving the camera view.
  virtual void StartCameraShake() { ++shakes; }
  virtual void SetDrivingFlag(bool on) { (void)on; }
  virtual void LeaveCameraView() { ++leaves; }

  bool shown = false;
  bool bodyVisible = true;
  const void* bound = nullptr;
  int ticks = 0;
  int shakes = 0;
  int leaves = 0;

  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<DeviceItemView>(*this); }
};

}  // namespace kestrel::character
