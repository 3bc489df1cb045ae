/*
 * Routes clicks on three buttons to an event per button and to two shared callbacks, and writes
 * the dialog's texts. Create builds the object tree and leaves it hidden; Start then subscribes
 * the click handlers and stores one token per button. Those tokens are the shared state: Press
 * reads them to choose between a real button click and a direct handler call, and OnDestroy uses
 * them to unsubscribe. Missing buttons and texts are skipped throughout.
 */
#include "ui/panels/widgets/PromptDialog.h"

#include "engine/GameObject.h"
#include "engine/Text.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

void PromptDialog::SetActive(const engine::Ref<engine::Button>& button, bool on) {
  if (button) button->gameObject()->SetActive(on);
}

void PromptDialog::OnButton1Click() {
  // The event goes out before the callback, so event listeners run ahead of the owner's reaction.
  // An unset callback is skipped, because calling an empty std::function throws.
  event1_.Invoke();
  if (callback1) callback1();
}

void PromptDialog::OnButton2Click() {
  event2_.Invoke();
  if (callback2) callback2();
}

void PromptDialog::OnButton3Click() {
  event3_.Invoke();
  if (callback2) callback2();
}

void PromptDialog::ShowTitle(const std::string& text) {
  if (titleText_) titleText_->Display(text);
}

void PromptDialog::ShowContent(const std::string& text) {
  if (contentText_) contentText_->Display(text);
}

void PromptDialog::SetButtonsActive(bool first, bool second, bool third) {
  SetButton1Active(first);
  SetButton2Active(second);
  SetButton3Active(third);
}

void PromptDialog::SetCallbacks(std::function<void()> first, std::function<void()> second) {
  callback1 = std::move(first);
  callback2 = std::move(second);
}

void PromptDialog::Press(int index) {
  // The index is zero-based: 0 is button1 and 2 is button3. Other values return before they can
  // index the arrays.
  if (index < 0 || index > 2) return;
  engine::Ref<engine::Button> buttons[] = {button1, button2, button3};
  if (!buttons[index]) return;
  // Once listening, the press is a click on the button itself; before, the handler stands in for it.
  if (tokens_[index] >= 0) {
    buttons[index]->onClick.Invoke();
    return;
  }
  void (PromptDialog::*clicks[])() = {&PromptDialog::OnButton1Click, &PromptDialog::OnButton2Click,
                                      &PromptDialog::OnButton3Click};
  (this->*clicks[index])();
}

engine::Ref<PromptDialog> PromptDialog::Create(const engine::Ref<engine::GameObject>& parent) {
  auto child = [](const engine::Ref<engine::GameObject>& under, const char* name) {
    auto go = engine::GameObject::Create(name);
    go->transform()->SetParent(under->transform(), false);
    engine::RectTransform::Of(go);
    return go;
  };
  // Built active so the texts wake now and show what is set while hidden.
  auto root = child(parent, "dialog");
  auto text = [&](const char* name) {
    auto go = child(root, name);
    go->AddComponent<engine::Text>();
    return go->AddComponent<LocalizedText>();
  };
  // The dialog has to exist before the texts and buttons below can be stored in it; they become
  // children of the same root, so hiding the root hides them too.
  auto dialog = root->AddComponent<PromptDialog>();
  dialog->SetTitleText(text("title"));
  dialog->SetContentText(text("content"));
  dialog->button1 = child(root, "button 1")->AddComponent<engine::Button>();
  dialog->button2 = child(root, "button 2")->AddComponent<engine::Button>();
  dialog->button3 = child(root, "button 3")->AddComponent<engine::Button>();
  root->SetActive(false);
  return dialog;
}

void PromptDialog::Start() {
  engine::Ref<engine::Button>* buttons[] = {&button1, &button2, &button3};
  void (PromptDialog::*clicks[])() = {&PromptDialog::OnButton1Click, &PromptDialog::OnButton2Click,
                                      &PromptDialog::OnButton3Click};
  for (int i = 0; i < 3; ++i) {
    // The member pointer is copied into the lambda because the clicks array is gone by the time a
    // click arrives. A missing button keeps its token at -1.
    if (*buttons[i]) tokens_[i] = (*buttons[i])->onClick.AddListener([this, click = clicks[i]] { (this->*click)(); });
  }
}

void PromptDialog::OnDestroy() {
  // All three: a listener left on a button that outlives the dialog would call into a dead dialog.
  engine::Ref<engine::Button>* buttons[] = {&button1, &button2, &button3};
  for (int i = 0; i < 3; ++i) {
    if (*buttons[i] && tokens_[i] >= 0) (*buttons[i])->onClick.RemoveListener(tokens_[i]);
    // With the token at -1 and the reference cleared, a second call finds nothing to remove and a
    // later Press returns early.
    tokens_[i] = -1;
    *buttons[i] = nullptr;
  }
}

void PromptDialog::RemapReferences(const engine::CloneMap& map) {
  // The copy constructor takes over the source's references, so they are passed through the clone
  // map here; Start then subscribes to whatever buttons these fields hold.
  button1 = map.Remap(button1);
  button2 = map.Remap(button2);
  button3 = map.Remap(button3);
  titleText_ = map.Remap(titleText_);
  contentText_ = map.Remap(contentText_);
}

}  // namespace kestrel::ui
