#pragma once
// A label that copies its text to the clipboard when clicked and raises
// Copied with that text. Attached while active. Main thread only.

#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"
#include "ui/PointerEventListener.h"

namespace kestrel::ui {

class CopyTextOnClick final : public engine::Behaviour {
 public:
  using CopiedEvent = engine::UiEvent<std::string>;
  engine::Ref<engine::Text> label;

  void Attach();
  void Detach();
  void OnClick();
  /// Leaves the label alone when it already shows the text.
  void SetText(const std::string& text);
  CopiedEvent& Copied() { return *copied_; }
  const std::shared_ptr<CopiedEvent>& GetCopiedEvent() const { return copied_; }
  void SetCopiedEvent(std::shared_ptr<CopiedEvent> e) { copied_ = e ? std::move(e) : std::make_shared<CopiedEvent>(); }
  /// A copy's label is its own copy's, not the original's.
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void OnEnable() override { Attach(); }
  void OnDisable() override { Detach(); }

 private:
  engine::Ref<PointerEventListener> listener_;
  int token_ = 0;
  std::shared_ptr<CopiedEvent> copied_ = std::make_shared<CopiedEvent>();
};

}  // namespace kestrel::ui
