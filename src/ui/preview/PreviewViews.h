#pragma once
// The previews the model preview module opens. A preview shows one model in
// the preview scene: a named root holding a main and a second camera (which
// render into the textures the interface shows), a model root with a rect
// transform and one settings component per preview kind. PreviewViewBase is
// the common base; CharacterPreview (kind 1) has its zoom presets and
// showcase; ItemPreview (kind 2) zooms to either attachment of an item while a
// pivot turns to the attachment's viewing angle; ConfigModelPreview (kind 3)
// shows a config row's model with a smoothed zoom. Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"
#include "engine/Vector.h"
#include "engine/ui/RectTransform.h"
#include "ui/preview/DragRotator.h"

namespace kestrel::config {
class CharacterRow;
class SkinSetRow;
}  // namespace kestrel::config

namespace kestrel::ui {

/// One preview kind's tuning, placed in the preview scene under the model root.
class PreviewViewSettings final : public engine::Behaviour {
 public:
  int kind = 1;
  engine::Vector3 cameraPosition{-0.3f, 0.75f, 6.23f};
  engine::Rect cameraViewport{0, 0, 1, 1};
  engine::Vector3 modelScale{0.8f, 0.8f, 0.8f};
  float fov1 = 33;
  engine::Vector2 position1{0, 0};
  float fov2 = 20;
  engine::Vector2 position2{0, -0.21f};
  float fov3 = 15;
  engine::Vector2 position3{0, -0.21f};
  engine::Vector2 itemAltPosition2{-0.16f, 0.76f};
  engine::Vector2 itemAltPosition3{-0.26f, 0.74f};
  float modelDepth = 0;
  engine::Ref<engine::Transform> hiddenObject;
  float spareTuning = 0.03f;
  float zoomSpeed = 8;
  float itemAltFov3 = 4;
  float itemAltFov2 = 4;
  float dragDivisor = 2;
  float itemLevelSpeed = 8;
  float inertiaFactor = 0;
  float resetSpeed = 7;
  engine::Vector3 modelRootEuler{0, 0, 0};
  float autoRotateSpeed = 0.3f;
  engine::Vector3 pivotEuler{0, 90, 0};
  float showcaseDuration = 13;

  /// Registers the component type and its fields for scene files (idempotent).
  static void Register();
};

class PreviewViewBase {
 public:
  static constexpr const char* kRootName = "ModelPreview";
  static constexpr const char* kMainCameraPath = "Cameras/Main";
  static constexpr const char* kSecondCameraPath = "Cameras/Second";
  static constexpr const char* kModelRootPath = "ModelRoot";

  virtual ~PreviewViewBase();
  virtual void LoadModel(int viewType);
  virtual void Close();
  /// Releases both cameras' textures and forgets them.
  void ReleaseTextures();
  virtual bool InitScene();

  // What the module forwards to every open preview.
  virtual void SetAnchoredPosition(float x, float y) = 0;
  virtual void ResetView() = 0;
  /// False when the preview refuses the change.
  virtual bool SetViewType(int viewType) = 0;
  virtual void RestoreHiddenObject() = 0;
  virtual void Update() = 0;
  virtual void LateUpdate() { rotator.LateUpdate(); }
  int GetViewType() const { return viewType_; }
  int Updates() const { return updates_; }

  engine::Ref<engine::GameObject> cameraObject;
  engine::Ref<engine::Camera> camera;
  engine::Ref<PreviewViewSettings> settings;
  engine::Ref<engine::RenderTexture> mainTexture, secondTexture;
  engine::Ref<engine::Camera> secondCamera;
  engine::Ref<engine::GameObject> previewRoot;
  engine::Ref<engine::Transform> mainCameraTransform, secondCameraTransform;
  DragRotator rotator;
  /// The interface area whose drags turn the model (none before an open with one).
  const engine::Ref<engine::GameObject>& DragArea() const { return dragArea_; }

 protected:
  engine::Ref<engine::GameObject> dragArea_;
  int viewType_ = 0;
  int updates_ = 0;
};

/// What the three previews share: a model under the model root, zoom presets by field of view
/// and anchored position, the kind objects of the scene and the scenery hidden while open.
class ZoomPreviewBase : public PreviewViewBase {
 public:
  static constexpr const char* kShownPath = "Kind1/Shown";
  static constexpr const char* kHiddenPath = "Kind1/Hidden";

  /// Preset 1 at once.
  void ResetView() override;
  void SetAnchoredPosition(float x, float y) override;
  float GetFov() const;
  /// The first field of view set is the baseline and the target.
  void SetFov(float fov);
  void RestoreHiddenObject() override;

  engine::Ref<engine::Transform> modelRoot;
  engine::Ref<engine::RectTransform> modelRootRect;
  engine::Ref<engine::Transform> kindShown, kindHidden;
  engine::Ref<engine::GameObject> model;
  float fovBaseline = 0, targetFov = 0;
  engine::Vector2 currentPosition, targetPosition;
  float zoomSpeed = 8;
  float progress = 0;
  bool openFlag = false, closed = false;

 protected:
  /// The scene for a preview kind: the model root reset, the last settings of the kind (each of them
  /// also passed to `perSettings`), the kind-1 objects shown for kind 1 and swapped otherwise, the
  /// camera placed by the settings. False (logged) without the root, the camera or the settings.
  bool PrepareScene(int kind, const std::function<void(PreviewViewSettings&)>& perSettings);
  /// Hides the scenery the settings name (found by name when they name none).
  void HideScenery();
  /// The common close: cameras off, the rotator detached, the model destroyed, the preset quality
  /// back and the scenery shown again.
  void CloseModel();
};

class CharacterPreview : public ZoomPreviewBase {
 public:
  static constexpr const char* kShowcaseTrigger = "Showcase";
  /// The bank the scene sound bank switches back to when a character preview closes.
  static constexpr const char* kCloseBank = "Lobby";
  static constexpr int kBankEventIndex = 26;

  void Open(int characterId, const engine::Ref<engine::GameObject>& dragArea, int viewType);
  void SetSkins(int skin, int skinB, int skinSet) {
    skinId = skin;
    skinBId = skinB;
    skinSetId = skinSet;
  }
  /// False when refused (not interactive, or transitioning).
  bool SetViewType(int viewType, bool keepProgress);
  bool SetViewType(int viewType) override { return SetViewType(viewType, false); }
  void ApplyViewType(int viewType);
  float GetPresetFov(int viewType) const;
  void ReplayShowcase();
  void PlayShowcase();
  void Update() override;
  void LateUpdate() override { rotator.LateUpdate(); }
  void Close() override;
  bool InitScene() override;
  void LoadModel(int viewType) override;
  bool IsTransitioning() const { return transitioning; }
  static int ShowcaseTriggerHash();

  int characterId = 0;
  const config::CharacterRow* characterRow = nullptr;
  int skinId = 0, skinBId = 0, skinSetId = 0;
  engine::Ref<engine::Transform> mainCameraLocal;
  std::vector<engine::Ref<engine::Animator>> animators;
  std::vector<engine::Ref<engine::GameObject>> effectObjects;
  const config::SkinSetRow* skinSetRow = nullptr;

  float startFov = 0;
  int requestedViewType = 1, appliedViewType = 1;
  bool transitioning = false;

  bool interactive = true;
  bool showcasePlaying = false;
  bool showcaseDone = true;
  float showcaseStart = 0;
  bool replayPending = false;
  float replayRequestTime = 0;

 private:
  void PostShowcaseSounds() const;
  std::shared_ptr<const void> tables_;  // keeps the rows above alive
};

/// Where an item's attachments are and how to look at them; the item model's builder fills it.
struct ItemFocusInfo {
  engine::Matrix4x4 secondSocket = engine::Matrix4x4::identity();
  engine::Vector3 secondViewEuler;
  engine::Matrix4x4 firstSocket = engine::Matrix4x4::identity();
  engine::Vector3 firstViewEuler;
  engine::Vector3 secondOffset;
  engine::Vector3 secondViewEulerAlt;
  engine::Vector3 firstPoint;
  engine::Vector3 firstViewEulerAlt;
};

/// Builds the item and config-table models the previews show. The builders are installed by the
/// model tools; without one nothing is built.
class PreviewModelHooks {
 public:
  using ItemBuilder =
      std::function<engine::Ref<engine::GameObject>(int itemId, ItemFocusInfo& record, const std::vector<int>* attachments)>;
  using ConfigBuilder = std::function<engine::Ref<engine::GameObject>(int rowId)>;
  static engine::Ref<engine::GameObject> CreateItemModel(int itemId, ItemFocusInfo& record,
                                                         const std::vector<int>* attachments);
  static engine::Ref<engine::GameObject> CreateAttachmentModel(int rowId);
  static void SetItemBuilder(ItemBuilder builder);
  static void SetConfigBuilder(ConfigBuilder builder);
};

/// Which attachment slots an item's attachment list fills.
struct AttachmentSlots {
  /// Present, not empty, and the first id above 0 and not 5000.
  static bool HasFirst(const std::vector<int>* ids);
  /// Present with two or more ids, the second above 0.
  static bool HasSecond(const std::vector<int>* ids);
};

/// Keeps the item preview's pivot rotation for whatever else reads it.
class PreviewRotationHolder final : public engine::Behaviour {
 public:
  engine::Vector3 eulerAngles;
  engine::Quaternion rotation = engine::Quaternion::identity();
  void SetRotation(engine::Quaternion q) { rotation = q; }
  void RefreshEuler() { eulerAngles = rotation.eulerAngles(); }
  std::unique_ptr<engine::Component> Clone() const override;
  static void Register();
};

class ItemPreview final : public ZoomPreviewBase {
 public:
  static constexpr const char* kPivotPath = "ModelRoot/Pivot";
  static constexpr const char* kFocusMarkerPath = "ModelRoot/Pivot/Focus";
  static constexpr const char* kOverlayAnchorPath = "Overlay/Anchor";
  static constexpr const char* kAnchorAPath = "Anchors/A";
  static constexpr const char* kAnchorBPath = "Anchors/B";

  void Open(int itemId, const engine::Ref<engine::GameObject>& dragArea, const std::vector<int>* attachmentIds,
            int viewType);
  bool InitScene() override;
  void LoadModel(int viewType) override;
  /// False while transitioning, and (after keeping the request) without a model.
  bool SetViewType(int viewType) override;
  void ApplyViewType(int viewType);
  /// The start field of view of the next transition; sets the model's start position.
  float GetViewStart(int viewType);
  void Update() override;
  void Close() override;
  bool IsTransitioning() const { return transitioning; }

  int itemId = 0;
  std::vector<int> attachmentIds;
  bool hasAttachmentList = false;
  bool hasFirstAttachment = false, hasSecondAttachment = false;
  engine::Ref<engine::Transform> pivot, overlayAnchor, focusMarker, anchorA, anchorB;
  ItemFocusInfo focusInfo;
  engine::Ref<PreviewRotationHolder> rotationHolder;
  engine::Vector3 firstFocus, secondFocus, firstFocusEuler, secondFocusEuler, resetEuler;

  float startFov = 0;
  engine::Vector3 modelStartPosition, modelTargetPosition;
  int requestedViewType = 1, appliedViewType = 1;
  bool transitioning = false;
  bool atOverview = true;
};

class ConfigModelPreview final : public ZoomPreviewBase {
 public:
  void Open(int rowId, const engine::Ref<engine::GameObject>& dragArea, int viewType);
  bool InitScene() override;
  void LoadModel(int viewType) override;
  /// Never refused; view type 1 jumps to preset 1 at once.
  bool SetViewType(int viewType) override;
  void ApplyViewType(int viewType);
  void Update() override;
  /// The rotator, then (once after each ApplyViewType) the pivot back to no rotation.
  void LateUpdate() override;
  void Close() override;

  int rowId = 0;
  engine::Ref<engine::Transform> pivot;
  float fovVelocity = 0;
  int viewType = 1;
  bool pivotReset = false;
};

}  // namespace kestrel::ui
