/*
 * Copies the label's text at a click, through a handler that is registered from Attach until
 * Detach.
 */
#include "ui/CopyTextOnClick.h"

#include "engine/GameObject.h"
#include "engine/ReferenceRemaps.h"
#include "platform/Clipboard.h"

namespace kestrel::ui {

std::unique_ptr<engine::Component> CopyTextOnClick::Clone() const {
  static const bool remaps = (engine::ReferenceRemaps::Member("label", &CopyTextOnClick::label), true);
  (void)remaps;
  // Only the label is carried over; the copy starts with its own event and no listener, so its own
  // Attach has to register it.
  auto copy = std::make_unique<CopyTextOnClick>();
  copy->label = label;
  return copy;
}

void CopyTextOnClick::Attach() {
  listener_ = PointerEventListener::Get(gameObject());
  token_ = listener_->AddClickHandler([this](engine::PointerEventData&) { OnClick(); });
}

void CopyTextOnClick::Detach() {
  if (!listener_) return;
  listener_->RemoveClickHandler(token_);
  listener_ = nullptr;
  token_ = 0;
}

void CopyTextOnClick::OnClick() {
  // Without a label, the clipboard and the event both get an empty text.
  const std::string text = label ? label->text() : std::string();
  platform::Clipboard::Get().SetText(text);
  copied_->Invoke(text);
}

void CopyTextOnClick::SetText(const std::string& text) {
  if (!label || label->text() == text) return;
  label->SetText(text);
}

}  // namespace kestrel::ui
