/*
 * Looks up notice texts by key and side, and wires the selection view's buttons. The elements
 * found while binding are what the listeners attach to, so binding has to come before the
 * listeners are added.
 */
#include "ui/NoticeViews.h"

#include "core/Log.h"
#include "engine/ui/Selectable.h"
#include "ui/LanguageManager.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

// Rows 0 and 1 hold the same ids swapped, as do rows 2 and 3: key 0 for side 1 and key 1 for the
// other side both give 52002. Keys 8 and 9 read alike, and 4 to 6 have no row.
NoticeView::NoticeView()
    : table_{{0, {52002, 52003}}, {1, {52003, 52002}}, {2, {52004, 52005}}, {3, {52005, 52004}},
             {7, {52006, 52009}}, {8, {52007, 52008}}, {9, {52007, 52008}}, {10, {52010, 52011}}} {
  SetName(kPrefabName);
}

std::string NoticeView::GetNoticeText(int key, int side) const {
  auto it = table_.find(key);
  if (it == table_.end()) return std::string();
  return LanguageManagerExt::GetText(side == 1 ? it->second.first : it->second.second);
}

int SelectionSlot::GetDataId() const {
  if (!data_) {
    Log::Error("SelectionSlot: no data to read an id from");
    return -1;
  }
  return data_->GetId();
}

namespace {
engine::Ref<engine::Transform> FindElement(const engine::Ref<engine::GameObject>& root, const char* name) {
  return root ? root->transform()->Find(name) : engine::Ref<engine::Transform>();
}

void OnClick(const engine::Ref<engine::Transform>& element, std::function<void()> action) {
  if (!element) return;
  // An element without a Button component is passed over silently.
  if (auto button = element->GetComponent<engine::Button>()) button->onClick.AddListener(std::move(action));
}
}  // namespace

void SelectionView::OnBindControls() {
  auto root = GetGameObject();
  confirm_ = FindElement(root, kConfirmButton);
  detailPanel_ = FindElement(root, kDetailPanel);
  detailClose_ = FindElement(root, kDetailCloseButton);
  detailMask_ = FindElement(root, kDetailMaskButton);
}

void SelectionView::OnAddListeners() {
  // The buttons live in the view's own object, which goes with the view.
  OnClick(confirm_, [this] { Confirm(); });
  // The closures hold their own copy of the panel reference, taken now; binding again later would
  // not change what they hide.
  auto panel = detailPanel_;
  OnClick(detailClose_, [panel] { UIHelper::SetShownByScale(panel, false); });
  OnClick(detailMask_, [panel] { UIHelper::SetShownByScale(panel, false); });
}

}  // namespace kestrel::ui
