#include "ui/panels/widgets/OpenUrlButton.h"

#include "engine/Application.h"

namespace kestrel::ui {

void OpenUrlButton::Click() {
  if (!url_.empty()) engine::Application::OpenURL(url_);
}

void OpenUrlButton::Start() {
  if (button) token_ = button->onClick.AddListener([this] { Click(); });
}

void OpenUrlButton::OnDestroy() {
  if (button && token_ >= 0) button->onClick.RemoveListener(token_);
  token_ = -1;
  button = nullptr;
}

}  // namespace kestrel::ui
