#include "ui/panels/widgets/PromptDialog.h"

#include "engine/GameObject.h"

namespace kestrel::ui {

void PromptDialog::SetActive(const engine::Ref<engine::Button>& button, bool on) {
  if (button) button->gameObject()->SetActive(on);
}

void PromptDialog::OnButton1Click() {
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

void PromptDialog::Start() {
  engine::Ref<engine::Button>* buttons[] = {&button1, &button2, &button3};
  void (PromptDialog::*clicks[])() = {&PromptDialog::OnButton1Click, &PromptDialog::OnButton2Click,
                                      &PromptDialog::OnButton3Click};
  for (int i = 0; i < 3; ++i) {
    if (*buttons[i]) tokens_[i] = (*buttons[i])->onClick.AddListener([this, click = clicks[i]] { (this->*click)(); });
  }
}

void PromptDialog::OnDestroy() {
  // All three: a listener left on a button that outlives the dialog would call into a dead dialog.
  engine::Ref<engine::Button>* buttons[] = {&button1, &button2, &button3};
  for (int i = 0; i < 3; ++i) {
    if (*buttons[i] && tokens_[i] >= 0) (*buttons[i])->onClick.RemoveListener(tokens_[i]);
    tokens_[i] = -1;
    *buttons[i] = nullptr;
  }
}

void PromptDialog::RemapReferences(const engine::CloneMap& map) {
  button1 = map.Remap(button1);
  button2 = map.Remap(button2);
  button3 = map.Remap(button3);
  titleText_ = map.Remap(titleText_);
  contentText_ = map.Remap(contentText_);
}

}  // namespace kestrel::ui
