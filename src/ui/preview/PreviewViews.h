#pragma once
// The three previews the model preview module opens, in least form: what the
// module reads and forwards (ids, skin ids, view type, interactive and
// showcase state, the drag rotator on the drag area, the hidden object).
// Cameras, zoom presets and model placement are not built yet.

#include <cstdint>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Vector.h"
#include "ui/preview/DragRotator.h"

namespace kestrel::ui {

class PreviewViewBase {
 public:
  virtual ~PreviewViewBase();
  virtual int Kind() const = 0;
  void ReleaseTextures() { ++texturesReleased_; }
  int TexturesReleased() const { return texturesReleased_; }
  void SetAnchoredPosition(float x, float y) { anchoredPosition_ = {x, y}; }
  engine::Vector2 GetAnchoredPosition() const { return anchoredPosition_; }
  void ResetView() { ApplyViewType(viewType_); }
  virtual void SetViewType(int viewType) { ApplyViewType(viewType); }
  int GetViewType() const { return viewType_; }
  /// Re-shows the object the preview hid while shown.
  void RestoreHiddenObject();
  void SetHiddenObject(engine::Ref<engine::GameObject> object);
  virtual void Update() { ++updates_; }
  virtual void LateUpdate() { rotator_.LateUpdate(); }
  /// Detaches the rotator from the drag area and re-shows the hidden object.
  void Close();
  bool IsTransitioning() const { return transitioning_; }
  int Updates() const { return updates_; }
  DragRotator& Rotator() { return rotator_; }

 protected:
  void OpenOn(const engine::Ref<engine::GameObject>& dragArea, int viewType);
  /// Writes the preview's kind into the module's current kind.
  void ApplyViewType(int viewType);

  engine::Ref<engine::GameObject> dragArea_;
  engine::Ref<engine::GameObject> hidden_;
  engine::Ref<engine::GameObject> model_;
  DragRotator rotator_;
  engine::Vector2 anchoredPosition_;
  int viewType_ = 0;
  bool transitioning_ = false;
  int texturesReleased_ = 0;
  int updates_ = 0;
};

class CharacterPreview final : public PreviewViewBase {
 public:
  int Kind() const override { return 1; }
  /// Skin ids of 0 take the character row's defaults (and keep them).
  void Open(int characterId, const engine::Ref<engine::GameObject>& dragArea, int viewType);
  void SetViewType(int viewType, bool keepProgress) {
    (void)keepProgress;
    ApplyViewType(viewType);
  }
  void SetViewType(int viewType) override { SetViewType(viewType, false); }
  void ReplayShowcase() { ++showcaseReplays; }

  int characterId = 0;
  int skinId = 0;
  int skinBId = 0;
  int skinSetId = 0;
  bool interactive = true;
  bool showcasePlaying = false;
  int showcaseReplays = 0;
};

class ItemPreview final : public PreviewViewBase {
 public:
  int Kind() const override { return 2; }
  void Open(int itemId, const engine::Ref<engine::GameObject>& dragArea, const std::vector<int>* attachmentIds,
            int viewType);
  int itemId = 0;
  std::vector<int> attachmentIds;
};

class ConfigModelPreview final : public PreviewViewBase {
 public:
  int Kind() const override { return 3; }
  void Open(int rowId, const engine::Ref<engine::GameObject>& dragArea, int viewType);
  int rowId = 0;
};

}  // namespace kestrel::ui
