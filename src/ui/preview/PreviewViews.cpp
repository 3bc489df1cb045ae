/*
 * Shows a character, an item or a config model inside an already loaded preview scene and moves
 * between its views. Each preview's Open prepares the scene, builds and hangs the model, jumps to
 * the first view, then attaches dragging if a drag area was given. After that a view request
 * mostly just stores targets and resets progress; Update, run every frame, blends the camera's
 * field of view and the positions towards them. The three previews share the scene lookup, the
 * field-of-view write and the teardown in the two base classes. Item and config models come from
 * replaceable builders, which must be installed before an Open.
 */
#include "ui/preview/PreviewViews.h"

#include <algorithm>
#include <cmath>

#include "config/ConfigTables.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/sound_tables.gen.h"
#include "core/ComponentUtil.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/ComponentRegistry.h"
#include "engine/Mathf.h"
#include "engine/QualitySettings.h"
#include "engine/SerializedFields.h"
#include "engine/Time.h"
#include "render/ModelLoader.h"
#include "render/quality/QualityManager.h"
#include "ui/SoundCues.h"
#include "ui/preview/ModelPreviewModule.h"

namespace kestrel::ui {

namespace {

// A null root gives a null transform, so lookups can be made without checks and only the result
// needs testing.
engine::Ref<engine::Transform> Below(const engine::Ref<engine::GameObject>& root, const char* path) {
  return root ? root->transform()->Find(path) : nullptr;
}

void SetActive(const engine::Ref<engine::Transform>& t, bool active) {
  if (t) t->gameObject()->SetActive(active);
}

float Lerp01(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
engine::Vector2 Lerp01(engine::Vector2 a, engine::Vector2 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// The slot is a function-local static, so it exists from the first call on and a builder may be
// installed during static initialisation, whatever the order of the translation units.
PreviewModelHooks::ItemBuilder& ItemBuilderSlot() {
  static PreviewModelHooks::ItemBuilder builder;
  return builder;
}
PreviewModelHooks::ConfigBuilder& ConfigBuilderSlot() {
  static PreviewModelHooks::ConfigBuilder builder;
  return builder;
}

// Column 3 holds the translation, so the matrix's rotation and scale are dropped. An all-zero
// matrix gives the origin.
engine::Vector3 Translation(const engine::Matrix4x4& m) {
  const engine::Vector4 c = m.GetColumn(3);
  return {c.x, c.y, c.z};
}
engine::Vector3 Lerp01(engine::Vector3 a, engine::Vector3 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

/// The model under its parent (the pivot, or the character's model root) at the settings' scale, at its origin.
void HangModel(const engine::Ref<engine::GameObject>& model, const engine::Ref<engine::Transform>& pivot,
               const PreviewViewBase& view) {
  // The scale is applied even when there is nothing to hang the model on; in that case the model
  // otherwise stays where its builder put it.
  model->transform()->SetLocalScale(view.settings ? view.settings->modelScale : engine::Vector3(1, 1, 1));
  if (!view.previewRoot || !pivot) return;
  // The model is parented first and its local pose cleared afterwards, because the zero position
  // and identity rotation are meant relative to the pivot.
  model->transform()->SetParent(pivot, false);
  model->transform()->SetLocalPosition({0, 0, 0});
  model->transform()->SetLocalRotation(engine::Quaternion::identity());
}
}  // namespace

// ---------------------------------------------------------------- settings

void PreviewViewSettings::Register() {
  // The flag makes repeated calls harmless: the type and its fields are registered on the first
  // call only.
  static bool done = false;
  if (done) return;
  done = true;
  engine::ComponentRegistry::Register<PreviewViewSettings>("PreviewViewSettings");
  engine::SerializedFields::Of<PreviewViewSettings>("PreviewViewSettings")
      .Field("kind", &PreviewViewSettings::kind)
      .Field("cameraPosition", &PreviewViewSettings::cameraPosition)
      .Field("modelScale", &PreviewViewSettings::modelScale)
      .Field("fov1", &PreviewViewSettings::fov1)
      .Field("position1", &PreviewViewSettings::position1)
      .Field("fov2", &PreviewViewSettings::fov2)
      .Field("position2", &PreviewViewSettings::position2)
      .Field("fov3", &PreviewViewSettings::fov3)
      .Field("position3", &PreviewViewSettings::position3)
      .Field("zoomSpeed", &PreviewViewSettings::zoomSpeed)
      .Field("dragDivisor", &PreviewViewSettings::dragDivisor)
      .Field("inertiaFactor", &PreviewViewSettings::inertiaFactor)
      .Field("resetSpeed", &PreviewViewSettings::resetSpeed)
      .Field("showcaseDuration", &PreviewViewSettings::showcaseDuration)
      .Field("itemAltPosition2", &PreviewViewSettings::itemAltPosition2)
      .Field("itemAltPosition3", &PreviewViewSettings::itemAltPosition3)
      .Field("itemAltFov2", &PreviewViewSettings::itemAltFov2)
      .Field("itemAltFov3", &PreviewViewSettings::itemAltFov3)
      .Field("itemLevelSpeed", &PreviewViewSettings::itemLevelSpeed)
      .Field("modelDepth", &PreviewViewSettings::modelDepth)
      .Field("modelRootEuler", &PreviewViewSettings::modelRootEuler)
      .Field("autoRotateSpeed", &PreviewViewSettings::autoRotateSpeed)
      .Field("pivotEuler", &PreviewViewSettings::pivotEuler);
}

// ---------------------------------------------------------------- base

PreviewViewBase::~PreviewViewBase() = default;

void PreviewViewBase::LoadModel(int) {
  // The root is looked up again here, so the camera transforms that Close later switches off are
  // the ones found by the latest load. The derived LoadModel methods call this before building,
  // which turns the cameras on even if no model follows.
  previewRoot = HierarchyUtil::FindInLoadedScenes(kRootName);
  if (!previewRoot) return;
  mainCameraTransform = Below(previewRoot, kMainCameraPath);
  secondCameraTransform = Below(previewRoot, kSecondCameraPath);
  SetActive(mainCameraTransform, true);
  SetActive(secondCameraTransform, true);
}

void PreviewViewBase::Close() {
  if (!mainCameraTransform) return;
  SetActive(mainCameraTransform, false);
  SetActive(secondCameraTransform, false);
}

void PreviewViewBase::ReleaseTextures() {
  // The loop runs over the addresses of the members so that each member itself becomes null. A
  // second call then finds nothing to release.
  for (engine::Ref<engine::RenderTexture>* texture : {&mainTexture, &secondTexture}) {
    if (*texture) (*texture)->Release();
    *texture = nullptr;
  }
}

bool PreviewViewBase::InitScene() {
  previewRoot = HierarchyUtil::FindInLoadedScenes(kRootName);
  // A missing root is not a failure at this level; PrepareScene tests previewRoot itself and
  // reports it. False means that the root exists but has no main camera transform.
  if (!previewRoot) return true;
  engine::Ref<engine::Transform> main = Below(previewRoot, kMainCameraPath);
  if (!main) {
    Log::Error(std::string("model preview: no main camera at ") + kMainCameraPath);
    return false;
  }
  camera = main->gameObject()->GetComponent<engine::Camera>();
  // A main transform without a camera component passes here with a null camera, and PrepareScene
  // rejects it later. The second camera is optional throughout.
  if (camera) {
    cameraObject = camera->gameObject();
    cameraObject->SetActive(true);
  }
  engine::Ref<engine::Transform> second = Below(previewRoot, kSecondCameraPath);
  secondCamera = second ? second->gameObject()->GetComponent<engine::Camera>() : nullptr;
  if (camera) mainTexture = camera->targetTexture();
  if (secondCamera) secondTexture = secondCamera->targetTexture();
  return true;
}

// ---------------------------------------------------------------- zoom previews

bool ZoomPreviewBase::PrepareScene(int kind, const std::function<void(PreviewViewSettings&)>& perSettings) {
  // On success camera, settings and previewRoot are all set, but modelRootRect may still be null,
  // which is why later code keeps testing it. A failure can come after the kind objects were
  // already switched, so false does not mean that the scene is unchanged.
  if (!PreviewViewBase::InitScene()) return false;
  if (!previewRoot) {
    Log::Error(std::string("model preview: the preview scene's root '") + kRootName + "' is not loaded");
    return false;
  }
  modelRoot = Below(previewRoot, kModelRootPath);
  if (modelRoot) {
    // The pose is cleared before the settings are visited, because the item and config callbacks
    // write their own rotation or depth to this transform. Clearing it later would discard what
    // they set.
    modelRoot->SetLocalPosition({0, 0, 0});
    modelRoot->SetLocalRotation(engine::Quaternion::identity());
    modelRootRect = engine::RectTransform::Of(modelRoot->gameObject());
    for (const engine::Ref<PreviewViewSettings>& s : modelRoot->gameObject()->GetComponentsInChildren<PreviewViewSettings>()) {
      // If several settings objects match the kind, the callback runs for each of them and the
      // last one found stays in effect.
      if (!s || s->kind != kind) continue;
      settings = s;
      if (perSettings) perSettings(*s);
    }
  }
  kindShown = Below(previewRoot, kShownPath);
  // One of the two scene objects is for the character preview (kind 1), the other for kinds 2 and
  // 3, so exactly one of the two settings is active at a time.
  SetActive(kindShown, kind == 1);
  kindHidden = Below(previewRoot, kHiddenPath);
  SetActive(kindHidden, kind != 1);
  if (!camera) {
    Log::Error("model preview: the main camera has no camera");
    return false;
  }
  if (!settings) {
    Log::ErrorFormat("model preview: no settings of kind {0} below the model root", kind);
    return false;
  }
  if (engine::Ref<engine::Transform> main = Below(previewRoot, kMainCameraPath)) main->SetLocalPosition(settings->cameraPosition);
  camera->SetRect(settings->cameraViewport);
  cameraObject = camera->gameObject();
  return true;
}

void ZoomPreviewBase::ResetView() {
  if (!settings) return;
  // Target and current values are made equal, so a blend still running has no distance left to
  // cover in position.
  targetFov = settings->fov1;
  SetFov(settings->fov1);
  targetPosition = currentPosition = settings->position1;
  if (modelRootRect) modelRootRect->SetAnchoredPosition(settings->position1);
}

void ZoomPreviewBase::SetAnchoredPosition(float x, float y) {
  if (modelRoot && modelRootRect) modelRootRect->SetAnchoredPosition({x, y});
}

float ZoomPreviewBase::GetFov() const { return camera ? camera->fieldOfView() : 0; }

void ZoomPreviewBase::SetFov(float fov) {
  // An unchanged value returns before the baseline step below. The ApplyViewType methods therefore
  // put the camera at 1 first, so that their target value is really written here.
  if (!camera || engine::Mathf::Approximately(camera->fieldOfView(), fov)) return;
  camera->SetFieldOfView(fov);
  // While the baseline is about zero, the value written also becomes the target. That has to
  // happen with a final value, as it does in ApplyViewType: a blended value such as 38 on the way
  // from 40 to 20 would otherwise replace the target of 20.
  if (engine::Mathf::Approximately(fovBaseline, 0)) {
    fovBaseline = fov;
    targetFov = fov;
  }
}

void ZoomPreviewBase::HideScenery() {
  if (!settings) return;
  // The name search runs only when the settings hold no object. Its result is stored there so that
  // RestoreHiddenObject reactivates the very object that was hidden, without searching again.
  if (!settings->hiddenObject) {
    if (engine::Ref<engine::GameObject> hidden = engine::GameObject::Find(ModelPreviewModule::kHiddenObjectName))
      settings->hiddenObject = hidden->transform();
  }
  if (settings->hiddenObject) settings->hiddenObject->gameObject()->SetActive(false);
}

void ZoomPreviewBase::RestoreHiddenObject() {
  if (settings && settings->hiddenObject) settings->hiddenObject->gameObject()->SetActive(true);
}

// Shared teardown for all three previews. Most steps test their own object, so it can also follow
// an Open that stopped early. The rotator is detached before the model is destroyed, and the
// quality and scenery changes made at the end of a successful LoadModel are undone last.
void ZoomPreviewBase::CloseModel() {
  PreviewViewBase::Close();
  if (dragArea_) rotator.Detach(dragArea_);
  if (model) engine::Object::Destroy(model);
  model = nullptr;
  closed = true;
  render::QualityManager::GetInstance().RestorePresetQuality();
  RestoreHiddenObject();
}

// ---------------------------------------------------------------- character

int CharacterPreview::ShowcaseTriggerHash() {
  static const int hash = engine::Animator::StringToHash(kShowcaseTrigger);
  return hash;
}

// The skin and skin-set ids are not parameters: LoadModel reads them from the members, so they
// must be set before this call. The row has to be fetched before LoadModel, and InitScene must run
// before the rotator is attached because it finds modelRoot.
void CharacterPreview::Open(int id, const engine::Ref<engine::GameObject>& dragArea, int viewType) {
  characterId = id;
  auto characters = config::ConfigTables::GetCharacterTable();
  tables_ = characters;
  characterRow = characters ? characters->GetRow(id) : nullptr;
  dragArea_ = dragArea;
  openFlag = false;
  closed = false;
  if (!InitScene()) {
    Log::Error("model preview: the character preview could not open");
    return;
  }
  LoadModel(viewType);
  if (dragArea_) {
    rotator.Attach(dragArea_, modelRoot);
    if (settings) rotator.SetDragParams(false, settings->dragDivisor, settings->inertiaFactor, 3);
  }
  engine::QualitySettings::SetBlendWeights(engine::SkinWeights::FourBones);
}

bool CharacterPreview::InitScene() {
  if (!PrepareScene(1, nullptr)) return false;
  mainCameraLocal = Below(previewRoot, kMainCameraPath);
  return true;
}

void CharacterPreview::LoadModel(int viewType) {
  PreviewViewBase::LoadModel(viewType);
  if (!characterRow) {
    Log::Error("model preview: no character row " + std::to_string(characterId));
    return;
  }
  // A character with either loadout list empty is left without a model, and no error is logged.
  if (characterRow->GetLoadoutList1().size() == 0 || characterRow->GetLoadoutList2().size() == 0) return;
  // Ids of zero or less mean that nothing was chosen. The row's default is written back to the
  // member, so it remains the current choice after loading.
  if (skinBId <= 0) skinBId = characterRow->GetDefaultSkinBId();
  if (skinId <= 0) skinId = characterRow->GetDefaultSkinId();
  render::ModelRequest request;
  request.modelType = 1;
  request.bodyId = characterId;
  request.skinValueA = skinId;
  request.skinValueB = skinBId;
  request.skinSetId = skinSetId;
  render::BuiltModel built = render::ModelLoader::BuildCharacterModel(request);
  if (!built.model) return;
  auto sets = config::ConfigTables::GetSkinSetTable();
  // The row stays null without a positive skin-set id, and that alone keeps PostShowcaseSounds and
  // the first sound event in Close silent.
  skinSetRow = sets && skinSetId > 0 ? sets->GetRow(skinSetId) : nullptr;
  if (skinSetRow) tables_ = std::shared_ptr<const void>(sets);
  model = built.model;
  animators = built.animators;
  effectObjects = built.activate;
  HangModel(model, modelRoot, *this);
  ApplyViewType(viewType);
  render::QualityManager::GetInstance().ApplyPreviewQuality();
  // The speed is at least 5 progress units per second, so a blend from 0 to 1 takes at most about
  // 0.2 seconds, even when the settings give 0 or are missing.
  zoomSpeed = std::max(settings ? settings->zoomSpeed : 0.0f, 5.0f);
  HideScenery();
}

float CharacterPreview::GetPresetFov(int viewType) const {
  if (!settings) return 0;
  return viewType == 1 ? settings->fov1 : viewType == 2 ? settings->fov2 : settings->fov3;
}

// Returns false and changes nothing while input is locked or another zoom is under way. Otherwise
// it stores the targets and lets Update do the moving. ApplyViewType passes keepProgress to
// preserve the value that keeps the blend from starting.
bool CharacterPreview::SetViewType(int viewType, bool keepProgress) {
  if (!interactive || transitioning) return false;
  requestedViewType = viewType;
  // The blend starts from where the root really stands, not from the old view's preset position,
  // so there is no jump at the start.
  if (modelRootRect) currentPosition = modelRootRect->anchoredPosition();
  if (!keepProgress) progress = 0;
  if (settings) {
    if (viewType == 3) {
      targetFov = settings->fov3;
      targetPosition = settings->position3;
    } else if (viewType == 2) {
      targetFov = settings->fov2;
      targetPosition = settings->position2;
    } else {
      targetFov = settings->fov1;
      targetPosition = settings->position1;
    }
  }
  rotator.StartReset(false, {0, 0, 0}, settings ? settings->resetSpeed : 7);
  return true;
}

// Jumps to a view without a blend. Update blends only while progress is 5 or less, so the value 10
// keeps it out, and keepProgress stops SetViewType from resetting it to 0.
void CharacterPreview::ApplyViewType(int viewType) {
  if (camera) camera->SetFieldOfView(1);
  progress = 10;
  SetViewType(viewType, true);
  SetFov(targetFov);
  rotator.StartReset(false, {0, 0, 0}, settings ? settings->resetSpeed : 7);
  // This becomes the starting point of the next zoom, so it must be the preset of the view now
  // shown.
  startFov = GetPresetFov(viewType);
  appliedViewType = viewType;
  transitioning = false;
  if (modelRootRect) modelRootRect->SetAnchoredPosition(targetPosition);
  viewType_ = viewType;
  ModelPreviewModule::CurrentKind = 1;
}

// Update starts the showcase half a second after the request, and only with a skin set; without
// one, just the turn back to the front takes place. A further call before the showcase starts
// overwrites the request time and so restarts the wait.
void CharacterPreview::ReplayShowcase() {
  if (showcasePlaying) return;
  if (skinSetId > 0) rotator.SetEnabled(false);
  replayPending = true;
  replayRequestTime = engine::Time::time();
  rotator.StartReset(false, {0, 0, 0}, settings ? settings->resetSpeed : 7);
}

void CharacterPreview::PlayShowcase() {
  // With a skin set the model cannot be dragged until Update sees that the showcase duration has
  // passed. Without one, the animation and effects are triggered with no lock.
  if (skinSetId > 0) {
    showcaseStart = engine::Time::time();
    rotator.SetEnabled(false);
    showcaseDone = false;
    showcasePlaying = true;
  }
  for (const engine::Ref<engine::Animator>& animator : animators)
    if (animator) animator->SetTrigger(ShowcaseTriggerHash());
  for (const engine::Ref<engine::GameObject>& object : effectObjects) {
    if (!object) continue;
    // Activating an object that is already active would have no effect, so it is switched off
    // first to make its effect start over.
    object->SetActive(false);
    object->SetActive(true);
  }
  PostShowcaseSounds();
}

// Posts the skin set's own event if it names one, then one event for each id in its list. Ids
// without a row in the table are skipped silently.
void CharacterPreview::PostShowcaseSounds() const {
  if (!skinSetRow) return;
  if (!skinSetRow->GetColumn14().empty()) UiAudio::PostEvent(skinSetRow->GetColumn14());
  auto sounds = config::ConfigTables::GetConfigTable80();
  for (int32_t id : skinSetRow->GetColumn13()) {
    const config::ConfigRow80* row = sounds ? sounds->GetRow(id) : nullptr;
    if (row) UiAudio::PostEvent(row->GetColumn1());
  }
}

void CharacterPreview::Update() {
  ++updates_;
  const float now = engine::Time::time();
  if (skinSetId > 0) {
    if (replayPending && now - replayRequestTime >= 0.5f) {
      replayPending = false;
      PlayShowcase();
    }
    const float duration = settings ? settings->showcaseDuration : 0;
    // Ends the showcase lock. With a duration of 4 and a start at 10.0, the first frame after 14.0
    // re-enables dragging and lets SetViewType accept requests again. A duration of zero or less
    // keeps this branch from running.
    if (!showcaseDone && duration > 0 && now - showcaseStart > duration) {
      rotator.SetEnabled(true);
      showcaseDone = true;
      interactive = true;
      showcasePlaying = false;
    }
  }
  // Progress runs on to 5 although the blend is finished at 1; the clamped interpolation simply
  // holds the target for the rest. At speed 5 and frames of 0.02 seconds each frame adds 0.1.
  if (progress <= 5) {
    progress += engine::Time::deltaTime() * zoomSpeed;
    SetFov(Lerp01(startFov, targetFov, progress));
    // Set before the arrival test so that it is true exactly while the field of view is more than
    // 0.01 off. During that time SetViewType refuses new requests.
    transitioning = true;
    if (modelRootRect) modelRootRect->SetAnchoredPosition(Lerp01(currentPosition, targetPosition, progress));
    if (std::fabs(GetFov() - targetFov) <= 0.01f) transitioning = false;
  }
  // The requested view counts as reached once the field of view arrives, whatever the position is
  // still doing. Only then does the start value move on, since changing it earlier would bend the
  // running blend.
  if (appliedViewType != requestedViewType && std::fabs(GetFov() - targetFov) <= 0.01f) {
    startFov = GetPresetFov(requestedViewType);
    appliedViewType = requestedViewType;
    viewType_ = appliedViewType;
    transitioning = false;
  }
}

// The row is cleared after its event is posted, so a second Close does not post it again. The bank
// message goes out on every call, with or without a skin set.
void CharacterPreview::Close() {
  if (skinSetRow) {
    if (!skinSetRow->GetColumn14().empty()) UiAudio::PostEvent(skinSetRow->GetColumn14());
    skinSetRow = nullptr;
  }
  EventMessenger::Broadcast<std::string>(EventIds::At(kBankEventIndex), kCloseBank, true);
  CloseModel();
}

// ---------------------------------------------------------------- model factory, slots, holder

engine::Ref<engine::GameObject> PreviewModelHooks::CreateItemModel(int itemId, ItemFocusInfo& record,
                                                                     const std::vector<int>* attachments) {
  // With no builder installed the result is null and the record is left untouched; ItemPreview
  // then logs that the item has no model.
  return ItemBuilderSlot() ? ItemBuilderSlot()(itemId, record, attachments) : nullptr;
}

engine::Ref<engine::GameObject> PreviewModelHooks::CreateAttachmentModel(int rowId) {
  return ConfigBuilderSlot() ? ConfigBuilderSlot()(rowId) : nullptr;
}

void PreviewModelHooks::SetItemBuilder(ItemBuilder builder) { ItemBuilderSlot() = std::move(builder); }
void PreviewModelHooks::SetConfigBuilder(ConfigBuilder builder) { ConfigBuilderSlot() = std::move(builder); }

// An id of 5000 counts as no attachment in the first slot, an exception that HasSecond does not
// make. For the list {5000, 12} this is false and HasSecond is true.
bool AttachmentSlots::HasFirst(const std::vector<int>* ids) {
  return ids && !ids->empty() && (*ids)[0] > 0 && (*ids)[0] != 5000;
}

bool AttachmentSlots::HasSecond(const std::vector<int>* ids) { return ids && ids->size() >= 2 && (*ids)[1] > 0; }

std::unique_ptr<engine::Component> PreviewRotationHolder::Clone() const {
  return std::unique_ptr<engine::Component>(new PreviewRotationHolder(*this));
}

void PreviewRotationHolder::Register() {
  // The initialiser of the static runs once, so later calls do not register the type again.
  static const bool done = [] {
    engine::ComponentRegistry::Register<PreviewRotationHolder>("PreviewRotationHolder");
    engine::SerializedFields::Of<PreviewRotationHolder>("PreviewRotationHolder")
        .Field("eulerAngles", &PreviewRotationHolder::eulerAngles)
        .Field("rotation", &PreviewRotationHolder::rotation);
    return true;
  }();
  (void)done;
}

// ---------------------------------------------------------------- item

void ItemPreview::Open(int id, const engine::Ref<engine::GameObject>& dragArea, const std::vector<int>* attachments,
                       int viewType) {
  itemId = id;
  openFlag = false;
  closed = false;
  dragArea_ = dragArea;
  // A null list and an empty one are different requests: null is passed on to the builder as null,
  // an empty list as a list. The ids are copied, so the caller's list need not outlive this call.
  hasAttachmentList = attachments != nullptr;
  attachmentIds = attachments ? *attachments : std::vector<int>();
  hasSecondAttachment = AttachmentSlots::HasSecond(attachments);
  hasFirstAttachment = AttachmentSlots::HasFirst(attachments);
  if (!InitScene()) {
    Log::Error("model preview: the item preview could not open");
    return;
  }
  LoadModel(viewType);
  if (dragArea_) {
    rotator.Attach(dragArea_, modelRoot);
    if (settings) rotator.SetDragParams(false, settings->dragDivisor, settings->inertiaFactor, settings->itemLevelSpeed);
  }
  engine::QualitySettings::SetBlendWeights(engine::SkinWeights::FourBones);
}

bool ItemPreview::InitScene() {
  // The callback runs after PrepareScene has cleared the root's pose, and only when modelRoot
  // exists, so it may use the pointer untested.
  const bool ready = PrepareScene(2, [this](PreviewViewSettings& s) {
    modelRoot->SetLocalRotation(engine::Quaternion::Euler(s.modelRootEuler));
  });
  if (!previewRoot) return false;
  pivot = Below(previewRoot, kPivotPath);
  overlayAnchor = Below(previewRoot, kOverlayAnchorPath);
  focusMarker = Below(previewRoot, kFocusMarkerPath);
  anchorA = Below(previewRoot, kAnchorAPath);
  anchorB = Below(previewRoot, kAnchorBPath);
  return ready;
}

void ItemPreview::LoadModel(int viewType) {
  PreviewViewBase::LoadModel(viewType);
  model = PreviewModelHooks::CreateItemModel(itemId, focusInfo, hasAttachmentList ? &attachmentIds : nullptr);
  if (!model) {
    Log::ErrorFormat("model preview: item {0} has no model", itemId);
    return;
  }
  rotationHolder = pivot ? pivot->gameObject()->GetComponent<PreviewRotationHolder>() : nullptr;
  // The socket matrices are taken while the model is still where it was made.
  const engine::Matrix4x4 world = model->transform()->localToWorldMatrix();
  // A zero vector in the focus data means that no value was given.
  const engine::Vector3 zero;
  // Without a first attachment the item's own display point is used if there is one; otherwise the
  // focus is the socket's place. For an unscaled model built at the origin with its socket at
  // (0.1, 0.2, 0), the close-up later moves the model to (-0.1, -0.2, 0), which brings the socket
  // to the pivot.
  firstFocus = !hasFirstAttachment && focusInfo.firstPoint != zero ? focusInfo.firstPoint
                                                                   : Translation(world * focusInfo.firstSocket);
  const bool firstAlt = !hasFirstAttachment && focusInfo.firstViewEulerAlt != zero;
  firstFocusEuler = firstAlt ? focusInfo.firstViewEulerAlt : focusInfo.firstViewEuler;
  // The offset says how far to move the model, which is the opposite of a focus point. An offset
  // of (0, -0.3, 0) becomes the focus (0, 0.3, 0), and SetViewType negates it again to move the
  // model by the original offset.
  secondFocus = !hasSecondAttachment && focusInfo.secondOffset != zero ? focusInfo.secondOffset * -1.0f
                                                                       : Translation(world * focusInfo.secondSocket);
  // The second angle's choice tests the first attachment and the first alternate angle.
  secondFocusEuler = firstAlt ? focusInfo.secondViewEulerAlt : focusInfo.secondViewEuler;
  // Automatic rotation turns the pivot, whereas dragging is attached to modelRoot in Open.
  if (pivot) rotator.SetAutoTarget(pivot);
  rotator.SetAutoRotate(true, settings ? settings->autoRotateSpeed : 0.3f);
  // Must come after the socket matrices were read, because it changes the model's scale and
  // parent, and before ApplyViewType, which takes the model's local position as its start.
  HangModel(model, pivot, *this);
  ApplyViewType(viewType);
  if (focusMarker) {
    // The marker serves as a probe here: it is put at a local point, its world position is copied
    // to an anchor, and the same is repeated for the second point. It ends up at the first focus.
    focusMarker->SetLocalPosition(model->transform()->localPosition());
    if (anchorA) anchorA->SetPosition(focusMarker->position());
    focusMarker->SetLocalPosition(firstFocus);
    if (anchorB) anchorB->SetPosition(focusMarker->position());
  }
  render::QualityManager::GetInstance().ApplyPreviewQuality();
  zoomSpeed = std::max(settings ? settings->zoomSpeed : 0.0f, 5.0f);
  HideScenery();
}

// Returns false during a zoom, and also without a model, though by then the request has been
// recorded. Whether the slot is filled decides between the normal and the alternative close-up
// values.
bool ItemPreview::SetViewType(int viewType) {
  if (transitioning) return false;
  requestedViewType = viewType;
  if (modelRootRect) currentPosition = modelRootRect->anchoredPosition();
  progress = 0;
  if (!model) return false;
  if (settings && (viewType == 2 || viewType == 3)) {
    const bool second = viewType == 3;
    const bool present = second ? hasSecondAttachment : hasFirstAttachment;
    targetFov = second ? (present ? settings->fov3 : settings->itemAltFov3) : (present ? settings->fov2 : settings->itemAltFov2);
    targetPosition = second ? (present ? settings->position3 : settings->itemAltPosition3)
                            : (present ? settings->position2 : settings->itemAltPosition2);
    resetEuler = second ? secondFocusEuler : firstFocusEuler;
    const engine::Vector3 focus = second ? secondFocus : firstFocus;
    atOverview = false;
    rotator.SetAutoRotate(false, 0.3f);
    rotator.StartReset(true, resetEuler, settings->resetSpeed);
    if (focusMarker) focusMarker->SetLocalPosition(focus);
    // Moving the model by the negated focus places the focus point at the pivot's origin, so the
    // rotation turns around the attachment instead of the item's centre.
    modelTargetPosition = focus * -1.0f;
  } else if (settings && viewType == 1) {
    targetFov = settings->fov1;
    targetPosition = settings->position1;
    if (focusMarker) focusMarker->SetLocalPosition(model->transform()->localPosition());
    modelTargetPosition = {};
    // An item that has not left the overview it was opened in is not turned back, so asking for
    // view 1 again leaves its rotation alone.
    if (!atOverview) rotator.StartReset(true, {0, 90, 0}, settings->resetSpeed);
  }
  // The overlay anchor goes straight to the target, while the model root is blended there by
  // Update.
  if (overlayAnchor) {
    if (engine::Ref<engine::RectTransform> rect = engine::RectTransform::Of(overlayAnchor->gameObject()))
      rect->SetAnchoredPosition(targetPosition);
  }
  return true;
}

// Besides returning the field of view, this stores modelStartPosition, the other starting value of
// the next blend. Call it when a view has been reached, not when it is requested, or the running
// blend would change its start.
float ItemPreview::GetViewStart(int viewType) {
  if (!settings) return 0;
  if (viewType == 2) {
    modelStartPosition = firstFocus * -1.0f;
    return hasFirstAttachment ? settings->fov2 : settings->itemAltFov2;
  }
  if (viewType == 1) {
    if (model) modelStartPosition = model->transform()->localPosition();
    return settings->fov1;
  }
  if (hasSecondAttachment) {
    modelStartPosition = secondFocus * -1.0f;
    return settings->fov3;
  }
  modelStartPosition = firstFocus * -1.0f;
  return settings->itemAltFov3;
}

void ItemPreview::ApplyViewType(int viewType) {
  if (camera) camera->SetFieldOfView(1);
  SetViewType(viewType);
  if (model) {
    if (viewType == 3) model->transform()->SetLocalPosition(secondFocus * -1.0f);
    modelStartPosition = model->transform()->localPosition();
  }
  if (modelRootRect) modelRootRect->SetAnchoredPosition(targetPosition);
  SetFov(targetFov);
  // Unlike in the character preview, 1 is still within Update's limit of 5. The next frames
  // therefore place the model at its target position, which for view 2 has not been done here.
  progress = 1;
  // Set after SetViewType, which reads the previous value and clears it for the close-ups.
  atOverview = viewType < 2;
  transitioning = false;
  startFov = GetViewStart(viewType);
  appliedViewType = viewType;
  viewType_ = viewType;
  if (pivot) pivot->SetRotation(engine::Quaternion::Euler({0, 90, 0}));
  ModelPreviewModule::CurrentKind = 2;
}

void ItemPreview::Update() {
  ++updates_;
  if (model && progress <= 5) {
    progress += engine::Time::deltaTime() * zoomSpeed;
    transitioning = true;
    if (modelRootRect) modelRootRect->SetAnchoredPosition(Lerp01(currentPosition, targetPosition, progress));
    model->transform()->SetLocalPosition(Lerp01(modelStartPosition, modelTargetPosition, progress));
    if (std::fabs(GetFov() - targetFov) <= 0.01f) transitioning = false;
    else SetFov(Lerp01(startFov, targetFov, progress));
  }
  if (appliedViewType != requestedViewType) {
    float distance = 0;
    // When both views share a field of view, it would report arrival at once, so the model's
    // distance in x and y is measured instead. A model at (0.3, 0.4) with the target (0, 0) is 0.5
    // away and keeps the request open.
    if (startFov != targetFov) {
      distance = std::fabs(GetFov() - targetFov);
    } else if (model) {
      const engine::Vector3 p = model->transform()->localPosition();
      distance = engine::Vector2(p.x - modelTargetPosition.x, p.y - modelTargetPosition.y).magnitude();
    }
    if (distance <= 0.01f) {
      startFov = GetViewStart(requestedViewType);
      appliedViewType = requestedViewType;
      viewType_ = appliedViewType;
      transitioning = false;
    }
  }
  if (rotationHolder && pivot) rotationHolder->rotation = pivot->rotation();
}

void ItemPreview::Close() { CloseModel(); }

// ---------------------------------------------------------------- config model

void ConfigModelPreview::Open(int id, const engine::Ref<engine::GameObject>& dragArea, int viewTypeToShow) {
  rowId = id;
  openFlag = false;
  closed = false;
  dragArea_ = dragArea;
  if (!InitScene()) {
    Log::Error("model preview: the config model preview could not open");
    return;
  }
  LoadModel(viewTypeToShow);
  if (dragArea_) {
    rotator.Attach(dragArea_, modelRoot);
    if (settings) rotator.SetDragParams(false, settings->dragDivisor, settings->inertiaFactor, 3);
  }
  engine::QualitySettings::SetBlendWeights(engine::SkinWeights::FourBones);
}

bool ConfigModelPreview::InitScene() {
  // Rotation and depth are applied in the callback because PrepareScene clears both just before.
  const bool ready = PrepareScene(3, [this](PreviewViewSettings& s) {
    modelRoot->SetLocalRotation(engine::Quaternion::Euler(s.modelRootEuler));
    modelRoot->SetLocalPosition({0, 0, s.modelDepth});
  });
  if (previewRoot) pivot = Below(previewRoot, ItemPreview::kPivotPath);
  return ready;
}

void ConfigModelPreview::LoadModel(int viewTypeToShow) {
  PreviewViewBase::LoadModel(viewTypeToShow);
  model = PreviewModelHooks::CreateAttachmentModel(rowId);
  if (!model) {
    Log::ErrorFormat("model preview: config row {0} has no model", rowId);
    return;
  }
  if (pivot) rotator.SetAutoTarget(pivot);
  HangModel(model, pivot, *this);
  ApplyViewType(viewTypeToShow);
  render::QualityManager::GetInstance().ApplyPreviewQuality();
  // No minimum applies here: a speed of zero, or missing settings, stops Update from blending at
  // all.
  zoomSpeed = settings ? settings->zoomSpeed : 0.0f;
  HideScenery();
}

// Accepts a request even in the middle of a zoom and restarts the blend from the current position.
// The new type is recorded at once, not on arrival as in the other two previews.
bool ConfigModelPreview::SetViewType(int type) {
  viewType = type;
  viewType_ = type;
  if (modelRootRect) currentPosition = modelRootRect->anchoredPosition();
  progress = 0;
  if (!settings) return true;
  if (type == 3) {
    targetFov = settings->fov3;
    targetPosition = settings->position3;
  } else if (type == 2) {
    targetFov = settings->fov2;
    targetPosition = settings->position2;
  } else {
    targetFov = settings->fov1;
    targetPosition = settings->position1;
    // View 1 is applied immediately, with the start position set equal to the target, while views
    // 2 and 3 are left to Update.
    if (type == 1) {
      SetFov(settings->fov1);
      currentPosition = settings->position1;
      if (modelRootRect) modelRootRect->SetAnchoredPosition(settings->position1);
    }
  }
  return true;
}

void ConfigModelPreview::ApplyViewType(int type) {
  if (camera) camera->SetFieldOfView(1);
  SetViewType(type);
  SetFov(targetFov);
  if (modelRootRect) modelRootRect->SetAnchoredPosition(targetPosition);
  if (pivot) pivot->SetRotation(engine::Quaternion::Euler(settings ? settings->pivotEuler : engine::Vector3()));
  // Requests one correction of the pivot in the next LateUpdate, which replaces the rotation set
  // above.
  pivotReset = false;
  ModelPreviewModule::CurrentKind = 3;
  // Must follow SetViewType, which sets progress to 0; at 1 Update returns early and the view
  // stays as applied.
  progress = 1;
}

void ConfigModelPreview::Update() {
  ++updates_;
  const float dt = engine::Time::deltaTime();
  // A zoom that cannot progress holds still: neither the field of view nor the position moves.
  if (progress >= 1 || dt * zoomSpeed <= 0) return;
  progress += dt * zoomSpeed;
  // The field of view is damped from the camera's current value, with fovVelocity carrying the
  // speed from frame to frame, whereas the position follows progress linearly.
  SetFov(engine::Mathf::SmoothDamp(GetFov(), targetFov, fovVelocity, 0.1f, engine::Mathf::Infinity, dt));
  if (modelRootRect) modelRootRect->SetAnchoredPosition(Lerp01(currentPosition, targetPosition, progress));
}

void ConfigModelPreview::LateUpdate() {
  // The rotator goes first so that the zero rotation below wins in the one frame after
  // ApplyViewType. In later frames the rotator's result stands.
  rotator.LateUpdate();
  if (pivotReset) return;
  if (pivot) pivot->SetRotation(engine::Quaternion::Euler({0, 0, 0}));
  pivotReset = true;
}

void ConfigModelPreview::Close() { CloseModel(); }

}  // namespace kestrel::ui
