/*
 * Forwards each call to whichever previews are open and manages the stage object behind them.
 * Opening a character or an item runs in a fixed order: store the scene index, CloseAll,
 * CreateSceneRoot, then make the preview and open it. Calls such as Update and ResetView go
 * through ForEach, which skips the kinds that are not open, so they do nothing while no preview
 * exists. The showcase, interactive and idle calls also compare the static CurrentKind with the
 * preview they act on.
 */
#include "ui/preview/ModelPreviewModule.h"

#include "engine/Coroutine.h"
#include "render/ModelLoader.h"

namespace kestrel::ui {

namespace {
// A function-local static is constructed on first use, whatever the order of static
// initialisation. It stays empty until SetResourceRelease runs, so CloseAll tests it before the
// call.
std::function<void()>& ResourceRelease() {
  static std::function<void()> release;
  return release;
}
engine::Routine OneFrame() { co_yield nullptr; }
}  // namespace

void ModelPreviewModule::SetResourceRelease(std::function<void()> release) { ResourceRelease() = std::move(release); }

engine::EnumeratorPtr ModelPreviewModule::Init() { return OneFrame().Share(); }

void ModelPreviewModule::Update() {
  ForEach([](PreviewViewBase& p) { p.Update(); });
}

void ModelPreviewModule::LateUpdate() {
  ForEach([](PreviewViewBase& p) { p.LateUpdate(); });
}

// CloseAll has to come before CreateSceneRoot, because it destroys whatever sceneRoot_ holds and
// would take the new stage with it.
void ModelPreviewModule::OpenCharacter(int characterId, const engine::Ref<engine::GameObject>& dragArea,
                                       int skinSetId, int skinBId, int skinId, int viewType, int sceneIndex) {
  sceneIndex_ = sceneIndex;
  CloseAll(false);
  CreateSceneRoot(skinSetId);
  character_ = std::make_unique<CharacterPreview>();
  character_->SetSkins(skinId, skinBId, skinSetId);
  character_->Open(characterId, dragArea, viewType);
  CurrentViewType = viewType;
}

void ModelPreviewModule::OpenItem(int itemId, const engine::Ref<engine::GameObject>& dragArea,
                                  const std::vector<int>* attachmentIds, int viewType, int sceneIndex) {
  sceneIndex_ = sceneIndex;
  CloseAll(false);
  CreateSceneRoot(itemId);
  item_ = std::make_unique<ItemPreview>();
  item_->Open(itemId, dragArea, attachmentIds, viewType);
  CurrentViewType = viewType;
}

void ModelPreviewModule::OpenConfigModel(int rowId, const engine::Ref<engine::GameObject>& dragArea, int viewType,
                                         int sceneIndex) {
  // Kept as the scripts rely on it: no CloseAll here, the other previews stay, and an earlier scene root is no
  // longer tracked.
  sceneIndex_ = sceneIndex;
  CreateSceneRoot(rowId);
  if (configModel_) configModel_->Close();
  configModel_ = std::make_unique<ConfigModelPreview>();
  configModel_->Open(rowId, dragArea, viewType);
  CurrentViewType = viewType;
}

// No scene index is passed, so the stage uses the stored sceneIndex_. A kind other than 1 or 2
// leaves a stage without a preview.
void ModelPreviewModule::OpenByKind(int id, const engine::Ref<engine::GameObject>& dragArea, int kind) {
  CloseAll(false);
  CreateSceneRoot(id);
  if (kind == 2) {
    item_ = std::make_unique<ItemPreview>();
    item_->Open(id, dragArea, nullptr, 1);
  } else if (kind == 1) {
    character_ = std::make_unique<CharacterPreview>();
    character_->Open(id, dragArea, 1);
  }
}

// Textures and scene root go first, while the previews still exist for ForEach to reach. With
// nothing open, the release is still counted and the callback still runs.
void ModelPreviewModule::CloseAll(bool releaseTextures) {
  if (releaseTextures) ReleaseTextures();
  DestroySceneRoot();
  if (character_) character_->Close();
  character_.reset();
  if (item_) item_->Close();
  item_.reset();
  if (configModel_) configModel_->Close();
  configModel_.reset();
  ++resourceReleases_;
  if (ResourceRelease()) ResourceRelease()();
}

// Without the parent object or a stage model this returns with sceneRoot_ unchanged, and the
// caller opens its preview anyway.
void ModelPreviewModule::CreateSceneRoot(int setId) {
  engine::Ref<engine::GameObject> parent = engine::GameObject::Find(kPreviewParentName);
  if (!parent) return;
  engine::Ref<engine::GameObject> root = render::ModelLoader::InstantiateStage(sceneIndex_, setId);
  if (!root) return;
  sceneRoot_ = root;
  engine::Ref<engine::Transform> t = root->transform();
  t->SetParent(parent->transform(), true);
  t->SetLocalPosition({0, 0, 0});
  t->SetLocalRotation(engine::Quaternion::identity());
  t->SetLocalScale({1, 1, 1});
}

void ModelPreviewModule::DestroySceneRoot() {
  if (sceneRoot_) engine::Object::DestroyImmediate(sceneRoot_);
  sceneRoot_ = nullptr;
  ForEach([](PreviewViewBase& p) { p.RestoreHiddenObject(); });
  if (engine::Ref<engine::GameObject> hidden = engine::GameObject::Find(kHiddenObjectName)) hidden->SetActive(true);
}

void ModelPreviewModule::ReleaseTextures() {
  ForEach([](PreviewViewBase& p) { p.ReleaseTextures(); });
}

void ModelPreviewModule::SetAnchoredPosition(float x, float y) {
  ForEach([x, y](PreviewViewBase& p) { p.SetAnchoredPosition(x, y); });
}

void ModelPreviewModule::ResetView() {
  ForEach([](PreviewViewBase& p) { p.ResetView(); });
}

void ModelPreviewModule::SetViewType(int viewType) {
  if (character_) character_->SetViewType(viewType, false);
  if (item_) item_->SetViewType(viewType);
  if (configModel_) configModel_->SetViewType(viewType);
  CurrentViewType = viewType;
}

void ModelPreviewModule::ReplayShowcase() {
  if (!character_ || CurrentKind != 1) return;
  character_->interactive = false;
  character_->ReplayShowcase();
}

void ModelPreviewModule::SetInteractive(bool value) {
  if (!character_ || CurrentKind != 1) return;
  character_->interactive = value;
}

// ReplayShowcase clears interactive, so a character counts as busy until interactive is set again,
// even after its showcase ends. With no preview matching CurrentKind the answer is true.
bool ModelPreviewModule::IsIdle() const {
  if (character_ && CurrentKind == 1)
    return !(character_->IsTransitioning() || character_->showcasePlaying || !character_->interactive);
  if (item_ && CurrentKind == 2) return !item_->IsTransitioning();
  return true;
}

}  // namespace kestrel::ui
