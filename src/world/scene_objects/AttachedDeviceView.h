#pragma once
// The view of a device fixed to a host: another scene object's entity (kind
// 28) or a region volume of the level (kind 21). It shows one of four models
// (by the host volume's surface kind, or the default), placed at the host's
// pose, blinks it while attached, plays its row's effect when removed with
// one, and plays two sound kinds from its animation events. Main thread only.

#include <optional>
#include <vector>

#include "world/scene_objects/SceneHelpers.h"
#include "world/scene_objects/SceneObjectView.h"

namespace kestrel::world {

class AttachedDeviceView final : public SceneObjectView {
 public:
  static constexpr uint32_t kKind = 16;
  static constexpr uint32_t kEntityHostKind = 28;
  static constexpr uint32_t kVolumeHostKind = 21;
  /// Seconds between blinks (the battle's device blink interval).
  static float BlinkInterval;

  engine::Ref<engine::GameObject> modelForKind1;
  engine::Ref<engine::GameObject> modelForKind0;
  engine::Ref<engine::GameObject> modelForKind2;
  engine::Ref<engine::GameObject> defaultModel;
  std::optional<ecs::PackedId> hostId;

  /// The model for the host (kind 28: the default; kind 21: by the volume's surface), then shown.
  void Attach();
  void SelectModelForVolume(int32_t volumeNumber);
  /// At the host's pose (the origin when the host is gone) when visible.
  void Show(bool visible);
  void Hide() { Show(false); }
  void ShowNow() { Show(true); }
  void HideAllModels();
  void ResetModel() { currentModel_ = defaultModel; }
  const engine::Ref<engine::GameObject>& GetCurrentModel() const { return currentModel_; }
  void Update() override;
  void Release() override;
  uint32_t GetKind() const override { return kKind; }
  bool IsLive() const override { return GetState() == kActive; }
  const std::vector<RendererAndSubmeshIndex>& GetRendererList();
  void OnDisposed();
  /// Animation events: impact and end sound groups of the row.
  void OnSoundA();
  void OnSoundB();
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  /// States above 4 raise std::out_of_range; 4 plays the row's effect; all but 2 hide the model.
  void OnStateChanged(int oldState, int newState) override;

 private:
  void PlayGroup(int kind, bool positional);
  float blinkTimer_ = 0;
  bool showRequested_ = true;
  engine::Ref<engine::GameObject> currentModel_;
  std::optional<std::vector<RendererAndSubmeshIndex>> rendererList_;
};

}  // namespace kestrel::world
