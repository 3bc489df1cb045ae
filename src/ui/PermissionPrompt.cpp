/*
 * Drives the permission panel with built-in texts. The prompt holds the state and a raw pointer to
 * the view, and the view points back to pass on focus changes. Binding comes first, since it
 * connects the two and fills the fixed texts; showing then picks the message and the confirm
 * action. A trip to the settings ends when focus returns, which hides the panel and marks the
 * prompt done.
 */
#include "ui/PermissionPrompt.h"

#include <array>

#include "engine/Application.h"
#include "ui/LanguageManager.h"
#include "ui/RuntimePermissions.h"

namespace kestrel::ui {

namespace {

using Table = std::array<const char*, 8>;

// Both tables must keep the same order and all eight entries, since a number alone picks the text.
// A left-out entry would be a null pointer, from which no std::string may be built.
constexpr Table kFirstTable = {
    "\u63d0\u793a",                                   // 1 title
    "\u53bb\u8bbe\u7f6e",                             // 2 to the settings
    "\u9000\u51fa",                                   // 3 quit
    "\u786e\u5b9a",                                   // 4 confirm
    "\u9700\u8981\u6743\u9650",                       // 5 permission needed
    "\u8bf7\u5141\u8bb8\u8bbf\u95ee",                 // 6 please allow access
    "\u8bf7\u5141\u8bb8\u6240\u9700\u7684\u6743\u9650", // 7 undecided
    "\u6743\u9650\u88ab\u62d2\u7edd\uff0c\u8bf7\u5728\u8bbe\u7f6e\u4e2d\u5f00\u542f",  // 8 denied
};
constexpr Table kSecondTable = {
    "Notice",
    "Settings",
    "Quit",
    "OK",
    "Permission required",
    "Please allow access",
    "Please allow the permissions the game needs",
    "The permission was denied; please turn it on in the settings",
};

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (text) text->SetText(value);
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

std::string PermissionPrompt::GetText(int index, const std::string& language) {
  if (index < 1 || index > 8) return std::string();
  const Table& table = language == kFirstTableLanguage ? kFirstTable : kSecondTable;
  // Indices count from 1, so 8 reads element 7. The range check above keeps 0 from wrapping round
  // to a huge size_t.
  return table[static_cast<size_t>(index - 1)];
}

void PermissionPrompt::Bind(PermissionPromptView* view) {
  view_ = view;
  if (view_) view_->Init(this);
  waiting_ = false;
  done_ = true;
}

void PermissionPrompt::Show(int state) {
  if (state == RuntimePermissions::kGranted) {
    done_ = true;
    return;
  }
  if (!view_) return;
  // The action keeps its own view pointer because Close clears the member. Both pointers are raw,
  // so the prompt and the view must outlive the listener.
  PermissionPromptView* view = view_;
  view_->ShowKind(state == RuntimePermissions::kDenied ? kDeniedKind : kUndecidedKind, [this, view] {
    view->Hide();
    done_ = true;
  });
}

void PermissionPrompt::GoToSettings() {
  // Set before the settings open, so a focus change during that call already finds it.
  waiting_ = true;
  RuntimePermissions::OpenSettings();
}

void PermissionPrompt::OnFocus(bool hasFocus) {
  // Losing focus keeps the wait going, and gaining it without a trip to the settings changes
  // nothing.
  if (!hasFocus || !waiting_) return;
  if (view_) view_->Hide();
  waiting_ = false;
  done_ = true;
}

void PermissionPrompt::Close() {
  if (view_) view_->Hide();
  view_ = nullptr;
}

void PermissionPromptView::Init(PermissionPrompt* prompt) {
  owner = prompt;
  // The language is read once here, and later messages use this stored name until the next Init.
  languageName = LanguageManager::GetInstance().GetSavedOrSystemLanguage();
  gameObject()->SetActive(false);
  SetText(textA, PermissionPrompt::GetText(5, languageName));
  SetText(textB, PermissionPrompt::GetText(1, languageName));
  SetText(textC, PermissionPrompt::GetText(2, languageName));
  SetText(textD, PermissionPrompt::GetText(4, languageName));
  if (quit) {
    // Clearing first leaves a single quit listener however often the view is bound.
    quit->onClick.RemoveAllListeners();
    quit->onClick.AddListener([] { engine::Application::Quit(); });
  }
}

void PermissionPromptView::ShowKind(int kind, std::function<void()> action) {
  gameObject()->SetActive(true);
  SetActive(groupA, kind != PermissionPrompt::kDeniedKind);
  SetActive(groupB, kind == PermissionPrompt::kDeniedKind);
  // Only kind 6 hides the quit button; the prompt's own kinds, 7 and 8, keep it.
  if (quit) quit->gameObject()->SetActive(kind != 6);
  const std::string message = PermissionPrompt::GetText(kind, languageName);
  // One group is visible at a time, so both message texts are filled and the right one shows.
  SetText(message1, message);
  SetText(message2, message);
  for (const engine::Ref<engine::Button>& button : {confirm1, confirm2}) {
    if (!button) continue;
    // Drops the action of an earlier show, which would otherwise run as well. With an empty action
    // the buttons are left without a listener.
    button->onClick.RemoveAllListeners();
    if (action) button->onClick.AddListener(action);
  }
}

void PermissionPromptView::Hide() { gameObject()->SetActive(false); }

}  // namespace kestrel::ui
