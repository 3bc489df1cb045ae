#include "ui/preview/PreviewViews.h"

#include "config/ConfigTables.h"
#include "config/tables/character_tables.gen.h"
#include "ui/preview/ModelPreviewModule.h"

namespace kestrel::ui {

PreviewViewBase::~PreviewViewBase() = default;

void PreviewViewBase::RestoreHiddenObject() {
  if (hidden_) hidden_->SetActive(true);
}

void PreviewViewBase::SetHiddenObject(engine::Ref<engine::GameObject> object) {
  hidden_ = std::move(object);
  if (hidden_) hidden_->SetActive(false);
}

void PreviewViewBase::Close() {
  if (dragArea_) rotator_.Detach(dragArea_);
  dragArea_ = nullptr;
  RestoreHiddenObject();
}

void PreviewViewBase::OpenOn(const engine::Ref<engine::GameObject>& dragArea, int viewType) {
  dragArea_ = dragArea;
  if (dragArea_) rotator_.Attach(dragArea_, model_ ? model_->transform() : engine::Ref<engine::Transform>());
  ApplyViewType(viewType);
}

void PreviewViewBase::ApplyViewType(int viewType) {
  viewType_ = viewType;
  ModelPreviewModule::CurrentKind = Kind();
}

void CharacterPreview::Open(int id, const engine::Ref<engine::GameObject>& dragArea, int viewType) {
  characterId = id;
  auto characters = config::ConfigTables::GetCharacterTable();
  if (const config::CharacterRow* row = characters ? characters->GetRow(id) : nullptr) {
    if (skinId == 0) skinId = row->GetDefaultSkinId();
    if (skinBId == 0) skinBId = row->GetDefaultSkinBId();
  }
  OpenOn(dragArea, viewType);
}

void ItemPreview::Open(int id, const engine::Ref<engine::GameObject>& dragArea, const std::vector<int>* attachments,
                       int viewType) {
  itemId = id;
  attachmentIds = attachments ? *attachments : std::vector<int>();
  OpenOn(dragArea, viewType);
}

void ConfigModelPreview::Open(int id, const engine::Ref<engine::GameObject>& dragArea, int viewType) {
  rowId = id;
  OpenOn(dragArea, viewType);
}

}  // namespace kestrel::ui
