/*
 * Ties a button object to the system's URL opener: Start subscribes Click to the button, Press
 * goes through that subscription once it exists, and OnDestroy ends it.
 */
#include "ui/panels/widgets/OpenUrlButton.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

void OpenUrlButton::Click() {
  if (!url_.empty()) engine::Application::OpenURL(url_);
}

void OpenUrlButton::Press() {
  // Until Start has run token_ is -1 and an invoked button would not reach Click.
  if (button && token_ >= 0) {
    button->onClick.Invoke();
    return;
  }
  Click();
}

engine::Ref<OpenUrlButton> OpenUrlButton::Create(const engine::Ref<engine::GameObject>& parent) {
  auto go = engine::GameObject::Create("app update");
  go->transform()->SetParent(parent->transform(), false);
  engine::RectTransform::Of(go);
  auto open = go->AddComponent<OpenUrlButton>();
  open->button = go->AddComponent<engine::Button>();
  go->SetActive(false);
  return open;
}

void OpenUrlButton::Start() {
  // The lambda captures this, so OnDestroy needs the token to remove it.
  if (button) token_ = button->onClick.AddListener([this] { Click(); });
}

void OpenUrlButton::OnDestroy() {
  if (button && token_ >= 0) button->onClick.RemoveListener(token_);
  token_ = -1;
  button = nullptr;
}

}  // namespace kestrel::ui
