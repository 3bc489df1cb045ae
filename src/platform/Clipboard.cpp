/*
 * Keeps one current text and a separate history of every text set.
 */
#include "platform/Clipboard.h"

namespace kestrel::platform {

void ClipboardStandIn::SetText(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  text_ = text;
  history_.push_back(text);
}

std::optional<std::string> ClipboardStandIn::GetText() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

std::vector<std::string> ClipboardStandIn::history() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return history_;
}

void ClipboardStandIn::ClearText() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Leaves no text at all, unlike SetText(""), after which GetText returns an empty string.
  text_.reset();
}

}  // namespace kestrel::platform
