#pragma once
// A button that opens a web address when clicked (the update flow's store
// address, as its store button). An empty address opens nothing.

#include <string>

#include "update/UpdatePrompt.h"

#include "engine/Behaviour.h"
#include "engine/ui/Selectable.h"

namespace kestrel::ui {

class OpenUrlButton final : public engine::Behaviour, public app::IUpdateAddressButton {
 public:
  engine::Ref<engine::Button> button;

  void SetUrl(const std::string& url) override { url_ = url; }
  const std::string& url() const { return url_; }
  /// Asks the system to open the address (Application::OpenURL) unless it is empty.
  void Click();
  /// A click on the button once listening; before, the click's action stands in for it.
  void Press() override;
  /// A button object under `parent` (inactive) with its address button.
  static engine::Ref<OpenUrlButton> Create(const engine::Ref<engine::GameObject>& parent);

  void Start() override;
  void OnDestroy() override;
  void RemapReferences(const engine::CloneMap& map) override { button = map.Remap(button); }

 private:
  std::string url_;
  int token_ = -1;
};

}  // namespace kestrel::ui
