#pragma once
// Module 603: the scripts' single entry to the 3D model previews. It owns at
// most one preview of each kind (1 character, 2 item, 3 config model), builds
// and destroys the preview scene's background (the scene root), ticks the
// open previews and keeps the kind and view type of the last shown preview.
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "core/IModule.h"
#include "core/Singleton.h"
#include "engine/GameObject.h"
#include "ui/preview/PreviewViews.h"

namespace kestrel::ui {

class ModelPreviewModule final : public Singleton<ModelPreviewModule>, public ModuleBase {
 public:
  static constexpr int kModuleId = 603;
  /// The scene object the scene root goes under, and the one a preview hides while shown.
  static constexpr const char* kPreviewParentName = "PreviewRoot";
  static constexpr const char* kHiddenObjectName = "LobbyScenery";

  static inline int CurrentKind = 1;
  static inline int CurrentViewType = 0;

  /// What releasing the module's resources does (the application's preview resource holder).
  static void SetResourceRelease(std::function<void()> release);

  engine::EnumeratorPtr Init() override;
  void Update() override;
  void LateUpdate() override;

  void OpenCharacter(int characterId, const engine::Ref<engine::GameObject>& dragArea, int skinSetId, int skinBId,
                     int skinId, int viewType, int sceneIndex);
  void OpenItem(int itemId, const engine::Ref<engine::GameObject>& dragArea, const std::vector<int>* attachmentIds,
                int viewType, int sceneIndex);
  void OpenConfigModel(int rowId, const engine::Ref<engine::GameObject>& dragArea, int viewType, int sceneIndex);
  void OpenByKind(int id, const engine::Ref<engine::GameObject>& dragArea, int kind);
  void CloseAll(bool releaseTextures);
  void CreateSceneRoot(int setId);
  /// Destroys the background at once and re-shows hidden objects (the scene flow's entry to state 3).
  void DestroySceneRoot();
  void ReleaseTextures();
  void SetAnchoredPosition(float x, float y);
  void ResetView();
  void SetViewType(int viewType);
  void ReplayShowcase();
  void SetInteractive(bool value);
  bool IsIdle() const;
  int GetCharacterId() const { return character_ ? character_->characterId : 0; }
  int GetSkinId() const { return character_ ? character_->skinId : 0; }
  int GetSkinBId() const { return character_ ? character_->skinBId : 0; }
  int GetSkinSetId() const { return character_ ? character_->skinSetId : 0; }

  CharacterPreview* GetCharacterPreview() const { return character_.get(); }
  ItemPreview* GetItemPreview() const { return item_.get(); }
  ConfigModelPreview* GetConfigModelPreview() const { return configModel_.get(); }
  const engine::Ref<engine::GameObject>& GetSceneRoot() const { return sceneRoot_; }
  int GetSceneIndex() const { return sceneIndex_; }
  int ResourceReleases() const { return resourceReleases_; }

 private:
  friend class Singleton<ModelPreviewModule>;
  ModelPreviewModule() = default;
  template <class F>
  void ForEach(F f) const {
    if (character_) f(static_cast<PreviewViewBase&>(*character_));
    if (item_) f(static_cast<PreviewViewBase&>(*item_));
    if (configModel_) f(static_cast<PreviewViewBase&>(*configModel_));
  }

  std::unique_ptr<CharacterPreview> character_;
  std::unique_ptr<ItemPreview> item_;
  std::unique_ptr<ConfigModelPreview> configModel_;
  engine::Ref<engine::GameObject> sceneRoot_;
  int sceneIndex_ = 0;
  int resourceReleases_ = 0;
};

}  // namespace kestrel::ui
