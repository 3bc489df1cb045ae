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

engine::Ref<engine::Transform> Below(const engine::Ref<engine::GameObject>& root, const char* path) {
  return root ? root->transform()->Find(path) : nullptr;
}

void SetActive(const engine::Ref<engine::Transform>& t, bool active) {
  if (t) t->gameObject()->SetActive(active);
}

float Lerp01(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
engine::Vector2 Lerp01(engine::Vector2 a, engine::Vector2 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

}  // namespace

// ---------------------------------------------------------------- settings

void PreviewViewSettings::Register() {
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
      .Field("showcaseDuration", &PreviewViewSettings::showcaseDuration);
}

// ---------------------------------------------------------------- base

PreviewViewBase::~PreviewViewBase() = default;

void PreviewViewBase::LoadModel(int) {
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
  for (engine::Ref<engine::RenderTexture>* texture : {&mainTexture, &secondTexture}) {
    if (*texture) (*texture)->Release();
    *texture = nullptr;
  }
}

bool PreviewViewBase::InitScene() {
  previewRoot = HierarchyUtil::FindInLoadedScenes(kRootName);
  if (!previewRoot) return true;
  engine::Ref<engine::Transform> main = Below(previewRoot, kMainCameraPath);
  if (!main) {
    Log::Error(std::string("model preview: no main camera at ") + kMainCameraPath);
    return false;
  }
  camera = main->gameObject()->GetComponent<engine::Camera>();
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

void PreviewViewBase::OpenOn(const engine::Ref<engine::GameObject>& dragArea, int viewType) {
  dragArea_ = dragArea;
  if (dragArea_) rotator.Attach(dragArea_, engine::Ref<engine::Transform>());
  ApplyKind(viewType);
}

void PreviewViewBase::ApplyKind(int viewType) {
  viewType_ = viewType;
  ModelPreviewModule::CurrentKind = Kind();
}

// ---------------------------------------------------------------- character

int CharacterPreview::ShowcaseTriggerHash() {
  static const int hash = engine::Animator::StringToHash(kShowcaseTrigger);
  return hash;
}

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
  if (!PreviewViewBase::InitScene()) return false;
  if (!previewRoot) {
    Log::Error(std::string("model preview: the preview scene's root '") + kRootName + "' is not loaded");
    return false;
  }
  modelRoot = Below(previewRoot, kModelRootPath);
  if (modelRoot) {
    modelRoot->SetLocalPosition({0, 0, 0});
    modelRoot->SetLocalRotation(engine::Quaternion::identity());
    modelRootRect = engine::RectTransform::Of(modelRoot->gameObject());
    for (const engine::Ref<PreviewViewSettings>& s : modelRoot->gameObject()->GetComponentsInChildren<PreviewViewSettings>())
      if (s && s->kind == 1) settings = s;
  }
  kindShown = Below(previewRoot, kShownPath);
  SetActive(kindShown, true);
  kindHidden = Below(previewRoot, kHiddenPath);
  SetActive(kindHidden, false);
  if (!camera) {
    Log::Error("model preview: the main camera has no camera");
    return false;
  }
  mainCameraLocal = Below(previewRoot, kMainCameraPath);
  if (!settings) {
    Log::Error("model preview: no settings of kind 1 below the model root");
    return false;
  }
  mainCameraLocal->SetLocalPosition(settings->cameraPosition);
  camera->SetRect(settings->cameraViewport);
  cameraObject = camera->gameObject();
  return true;
}

void CharacterPreview::LoadModel(int viewType) {
  PreviewViewBase::LoadModel(viewType);
  if (!characterRow) {
    Log::Error("model preview: no character row " + std::to_string(characterId));
    return;
  }
  if (characterRow->GetLoadoutList1().size() == 0 || characterRow->GetLoadoutList2().size() == 0) return;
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
  skinSetRow = sets && skinSetId > 0 ? sets->GetRow(skinSetId) : nullptr;
  if (skinSetRow) tables_ = std::shared_ptr<const void>(sets);
  model = built.model;
  animators = built.animators;
  effectObjects = built.activate;
  model->transform()->SetLocalScale(settings ? settings->modelScale : engine::Vector3(1, 1, 1));
  if (previewRoot && modelRoot) {
    model->transform()->SetParent(modelRoot, false);
    model->transform()->SetLocalPosition({0, 0, 0});
    model->transform()->SetLocalRotation(engine::Quaternion::identity());
  }
  ApplyViewType(viewType);
  render::QualityManager::GetInstance().ApplyPreviewQuality();
  zoomSpeed = std::max(settings ? settings->zoomSpeed : 0.0f, 5.0f);
  if (settings && !settings->hiddenObject) {
    if (engine::Ref<engine::GameObject> hidden = engine::GameObject::Find(ModelPreviewModule::kHiddenObjectName))
      settings->hiddenObject = hidden->transform();
  }
  if (settings && settings->hiddenObject) settings->hiddenObject->gameObject()->SetActive(false);
}

float CharacterPreview::GetPresetFov(int viewType) const {
  if (!settings) return 0;
  return viewType == 1 ? settings->fov1 : viewType == 2 ? settings->fov2 : settings->fov3;
}

bool CharacterPreview::SetViewType(int viewType, bool keepProgress) {
  if (!interactive || transitioning) return false;
  requestedViewType = viewType;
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

void CharacterPreview::ApplyViewType(int viewType) {
  if (camera) camera->SetFieldOfView(1);
  progress = 10;
  SetViewType(viewType, true);
  SetFov(targetFov);
  rotator.StartReset(false, {0, 0, 0}, settings ? settings->resetSpeed : 7);
  startFov = GetPresetFov(viewType);
  appliedViewType = viewType;
  transitioning = false;
  if (modelRootRect) modelRootRect->SetAnchoredPosition(targetPosition);
  viewType_ = viewType;
  ModelPreviewModule::CurrentKind = 1;
}

void CharacterPreview::ResetView() {
  if (!settings) return;
  targetFov = settings->fov1;
  SetFov(settings->fov1);
  targetPosition = currentPosition = settings->position1;
  if (modelRootRect) modelRootRect->SetAnchoredPosition(settings->position1);
}

void CharacterPreview::SetAnchoredPosition(float x, float y) {
  if (modelRoot && modelRootRect) modelRootRect->SetAnchoredPosition({x, y});
}

float CharacterPreview::GetFov() const { return camera ? camera->fieldOfView() : 0; }

void CharacterPreview::SetFov(float fov) {
  if (!camera || engine::Mathf::Approximately(camera->fieldOfView(), fov)) return;
  camera->SetFieldOfView(fov);
  if (engine::Mathf::Approximately(fovBaseline, 0)) {
    fovBaseline = fov;
    targetFov = fov;
  }
}

void CharacterPreview::ReplayShowcase() {
  if (showcasePlaying) return;
  if (skinSetId > 0) rotator.SetEnabled(false);
  replayPending = true;
  replayRequestTime = engine::Time::time();
  rotator.StartReset(false, {0, 0, 0}, settings ? settings->resetSpeed : 7);
}

void CharacterPreview::PlayShowcase() {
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
    object->SetActive(false);
    object->SetActive(true);
  }
  PostShowcaseSounds();
}

void CharacterPreview::PostShowcaseSounds() const {
  if (!skinSetRow) return;
  if (!skinSetRow->GetColumn14().empty()) UiAudio::PostEvent(skinSetRow->GetColumn14());
  auto sounds = config::ConfigTables::GetConfigTable80();
  for (int32_t id : skinSetRow->GetColumn12()) {
    const config::ConfigRow80* row = sounds ? sounds->GetRow(id) : nullptr;
    if (row) UiAudio::PostEvent(row->GetColumn1());
  }
}

void CharacterPreview::RestoreHiddenObject() {
  if (settings && settings->hiddenObject) settings->hiddenObject->gameObject()->SetActive(true);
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
    if (!showcaseDone && duration > 0 && now - showcaseStart > duration) {
      rotator.SetEnabled(true);
      showcaseDone = true;
      interactive = true;
      showcasePlaying = false;
    }
  }
  if (progress <= 5) {
    progress += engine::Time::deltaTime() * zoomSpeed;
    SetFov(Lerp01(startFov, targetFov, progress));
    transitioning = true;
    if (modelRootRect) modelRootRect->SetAnchoredPosition(Lerp01(currentPosition, targetPosition, progress));
    if (std::fabs(GetFov() - targetFov) <= 0.01f) transitioning = false;
  }
  if (appliedViewType != requestedViewType && std::fabs(GetFov() - targetFov) <= 0.01f) {
    startFov = GetPresetFov(requestedViewType);
    appliedViewType = requestedViewType;
    viewType_ = appliedViewType;
    transitioning = false;
  }
}

void CharacterPreview::Close() {
  PreviewViewBase::Close();
  if (dragArea_) rotator.Detach(dragArea_);
  if (skinSetRow) {
    if (!skinSetRow->GetColumn14().empty()) UiAudio::PostEvent(skinSetRow->GetColumn14());
    skinSetRow = nullptr;
  }
  EventMessenger::Broadcast<std::string>(EventIds::At(kBankEventIndex), kCloseBank, true);
  if (model) engine::Object::Destroy(model);
  model = nullptr;
  closed = true;
  render::QualityManager::GetInstance().RestorePresetQuality();
  RestoreHiddenObject();
}

// ---------------------------------------------------------------- item and config model (least)

void ItemPreview::Open(int id, const engine::Ref<engine::GameObject>& dragArea, const std::vector<int>* attachments,
                       int viewType) {
  itemId = id;
  attachmentIds = attachments ? *attachments : std::vector<int>();
  OpenOn(dragArea, viewType);
}

void ItemPreview::Close() {
  PreviewViewBase::Close();
  if (dragArea_) rotator.Detach(dragArea_);
  dragArea_ = nullptr;
}

void ConfigModelPreview::Open(int id, const engine::Ref<engine::GameObject>& dragArea, int viewType) {
  rowId = id;
  OpenOn(dragArea, viewType);
}

void ConfigModelPreview::Close() {
  PreviewViewBase::Close();
  if (dragArea_) rotator.Detach(dragArea_);
  dragArea_ = nullptr;
}

}  // namespace kestrel::ui
