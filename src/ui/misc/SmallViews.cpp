/*
 * Binds the settings window, the hint feed and the voice status view to their objects, and
 * registers the small views with the view manager. In the settings and voice views OnBindControls
 * must run before OnAddListeners, which uses what it found. The settings window shows one page at
 * a time: the tab bar calls SelectTab, which hides the current page and shows the next, and
 * refreshing, hiding or destroying the window saves the store. The voice status view opens the
 * settings window and another view through its manager.
 */
#include "ui/misc/SmallViews.h"

#include <exception>
#include <string>

#include "core/Log.h"
#include "engine/Transform.h"
#include "ui/MatchSummaryView.h"
#include "ui/NoticeViews.h"
#include "ui/PointerEventListener.h"
#include "ui/ViewManager.h"
#include "ui/misc/PromptViews.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/settings/GeneralSettingsPage.h"
#include "ui/panels/settings/OperationSettingsPage.h"
#include "ui/panels/settings/ReminderSettingsPage.h"
#include "ui/panels/settings/SensitivitySettingsPage.h"
#include "ui/panels/widgets/FloatingTooltipView.h"
#include "util/SettingsStore.h"

namespace kestrel::ui {

namespace {
SettingsView::StoreSource& Store() {
  static SettingsView::StoreSource source;
  return source;
}

engine::Ref<engine::GameObject> FindObject(const engine::Ref<engine::GameObject>& root, const std::string& path) {
  if (!root) return nullptr;
  auto t = root->transform()->Find(path);
  return t ? t->gameObject() : engine::Ref<engine::GameObject>();
}

engine::Ref<engine::RectTransform> FindRect(const engine::Ref<engine::GameObject>& root, const std::string& path) {
  auto go = FindObject(root, path);
  return go ? engine::RectTransform::Of(go) : engine::Ref<engine::RectTransform>();
}

void OnClick(const engine::Ref<engine::GameObject>& go, std::function<void()> action) {
  // A missing object is skipped without a log, which makes the buttons bound through here
  // optional.
  if (!go) return;
  PointerEventListener::Get(go)->AddClickHandler([action](engine::PointerEventData&) { action(); });
}
}  // namespace

// ---- settings ----

void SettingsView::SetStoreSource(StoreSource source) { Store() = std::move(source); }

// The source is asked at every call, so the store may change between calls. The result is null
// when no source is set or the source returns null, and saving is then skipped.
util::SettingsStore* SettingsView::GetStore() { return Store() ? Store()() : nullptr; }

void SettingsView::SaveSettings() {
  util::SettingsStore* store = GetStore();
  if (!store) return;
  store->Save();  // a failure is logged by the store
}

void SettingsView::OnBindControls() {
  auto root = GetGameObject();
  contentRoot_ = FindObject(root, kContentPath);
  closeButton_ = FindObject(root, kCloseButtonPath);
  mask_ = FindObject(root, kMaskPath);
  auto bar = FindObject(root, kTabBarPath);
  tabBar_ = std::make_unique<OptionGroup>(bar ? bar->transform() : engine::Ref<engine::Transform>());
  // The pages are bound below the content root, so the view cannot be built without it; a missing
  // bar, button or mask is passed over here.
  if (!contentRoot_) throw ViewBindingError(std::string("settings: no child '") + kContentPath + "'");
  auto panel = [this](int i) { return BindChild(contentRoot_->transform(), kPagePrefix + std::to_string(i)); };
  std::unique_ptr<ISettingsPage> pages[kPageCount] = {
      std::make_unique<GeneralSettingsPage>(panel(0), 0, this),     std::make_unique<OperationSettingsPage>(panel(1), 1, this),
      std::make_unique<SensitivitySettingsPage>(panel(2), 2, this), std::make_unique<AudioSettingsPage>(panel(3), 3, this),
      std::make_unique<PlainSettingsPage>(panel(4), 4, this),       std::make_unique<ReminderSettingsPage>(panel(5), 5, this)};
  for (auto& page : pages) {
    const int id = page->GetIndex();
    // Filed under the index the page reports; SelectTab looks a page up by the id the tab bar
    // sends, so the two must agree.
    tabs_[id] = std::move(page);
  }
}

void SettingsView::OnAddListeners() {
  OnClick(closeButton_, [this] { HideSelf(); });
  OnClick(mask_, [this] { HideSelf(); });
  tabBar_->AddChanged(Callback<int>([this](const int& id) { SelectTab(id); }));
}

void SettingsView::CloseAll() {
  for (auto& [id, page] : tabs_) page->Hide();
}

void SettingsView::OnShow(const std::any& data) {
  BaseView::OnShow(data);
  CloseAll();
  // Each opening starts on the first tab. SelectTab ignores the id of current_, so OnHide has to
  // clear current_, or page 0, hidden by CloseAll above, would stay hidden.
  if (tabBar_) tabBar_->Select(0, true);
}

void SettingsView::OnHide() {
  BaseView::OnHide();
  CloseAll();
  current_ = nullptr;
  // Saved after CloseAll, so anything a page writes to the store while hiding is included.
  SaveSettings();
}

// Repeats the steps of OnHide, so settings are saved even if the view is destroyed without being
// hidden first.
void SettingsView::OnDestroying() {
  BaseView::OnDestroying();
  CloseAll();
  current_ = nullptr;
  SaveSettings();
}

void SettingsView::DoRefresh() { SaveSettings(); }

ISettingsPage* SettingsView::Page(int id) const {
  auto it = tabs_.find(id);
  return it == tabs_.end() ? nullptr : it->second.get();
}

void SettingsView::SelectTab(int id) {
  if (current_) {
    if (current_->GetIndex() == id) return;
    current_->Hide();
  }
  ISettingsPage* page = Page(id);
  // The former page is already hidden here. With page 2 shown, an unknown id 9 hides it, logs the
  // error and leaves current_ null, so tab 2 can be chosen again.
  if (!page) {
    Log::ErrorFormat("SettingsView: no page {0}", id);
    current_ = nullptr;
    return;
  }
  page->Show({});
  current_ = page;
}

// ---- hints ----

void HintView::OnBindControls() {
  engine::Ref<engine::RectTransform> area = FindRect(GetGameObject(), kAreaPath);
  // The view keeps its own pointer besides the one given to HintCenter, since it updates, switches
  // and releases the presenter itself.
  presenter_ = std::make_shared<ScrollHintHandler>(area ? area->transform() : nullptr);
  // Preloaded: the first lines of a feed come without loading their prefabs.
  HintCenter::SetDefaultHandler(presenter_, true);
}

void HintView::OnDestroying() {
  if (presenter_) presenter_->Release();
}

// Counterpart of OnHide, which switches the presenter off.
void HintView::EnablePresenter() {
  if (presenter_) presenter_->SetEnabled(true);
}

void HintView::OnUpdate() {
  BaseView::OnUpdate();
  if (presenter_) presenter_->Update();
}

void HintView::OnHide() {
  if (presenter_) presenter_->SetEnabled(false);
  BaseView::OnHide();
}

// ---- voice status ----

void VoiceStatusView::OnBindControls() {
  auto root = GetGameObject();
  firstButton_ = FindObject(root, kFirstButtonPath);
  secondButton_ = FindObject(root, kSecondButtonPath);
  engine::Ref<engine::GameObject> indicator = FindObject(root, kIndicatorPath);
  if (!indicator) throw ViewBindingError(std::string("voice status: no child '") + kIndicatorPath + "'");
  indicator_ = std::make_unique<VoiceToggleWidget>(indicator->transform());
}

void VoiceStatusView::OnAddListeners() {
  // A missing first button needs no check: FindObject returns null for a null root, and OnClick
  // ignores null.
  OnClick(FindObject(firstButton_, kFirstClickChild), [this] { OpenFirst(); });
  OnClick(secondButton_, [this] { OpenSecond(); });
}

void VoiceStatusView::OpenFirst() {
  if (ViewManager* m = GetManager()) m->Open<SettingsView>(kTargetLayer, std::any(ViewArgs{}));
}

void VoiceStatusView::OpenSecond() {
  if (ViewManager* m = GetManager()) m->Open<PlainViewB>(kTargetLayer, std::any(ViewArgs{std::any(1)}));
}

void VoiceStatusView::RefreshIndicator() {
  if (indicator_) indicator_->Refresh();
}

void VoiceStatusView::OnDestroying() {
  if (indicator_) indicator_->RemoveSettingsListener();
  BaseView::OnDestroying();
}

void RegisterSmallViews() {
  ViewManager& views = ViewManager::GetInstance();
  // The null pointers passed in only carry the type T and are never dereferenced; the check keeps
  // a repeated call from registering a type twice.
  auto add = [&views]<class T>(T*) {
    if (!views.IsViewType(typeid(T))) views.RegisterView<T>(T::kPrefabName);
  };
  add(static_cast<SettingsView*>(nullptr));
  add(static_cast<PlainViewA*>(nullptr));
  add(static_cast<PlainViewB*>(nullptr));
  add(static_cast<HintView*>(nullptr));
  add(static_cast<VoiceStatusView*>(nullptr));
  add(static_cast<MatchSummaryView*>(nullptr));
  add(static_cast<FloatingTooltipView*>(nullptr));
  add(static_cast<VoicePanelView*>(nullptr));
  add(static_cast<KillerCameraView*>(nullptr));
  // The prompts the game opens by kind through its view port.
  add(static_cast<PlayerPromptView*>(nullptr));
  add(static_cast<TimedPromptView*>(nullptr));
  add(static_cast<SelectionView*>(nullptr));
}

}  // namespace kestrel::ui
