#pragma once
// The device's general clipboard (text only). The stand-in keeps the text in
// memory and records every text it was given.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

class IClipboard {
 public:
  virtual ~IClipboard() = default;
  virtual void SetText(const std::string& text) = 0;
  /// Nothing when the clipboard holds no text.
  virtual std::optional<std::string> GetText() const = 0;
};

class ClipboardStandIn final : public IClipboard {
 public:
  void SetText(const std::string& text) override;
  std::optional<std::string> GetText() const override;
  /// Every text set, oldest first.
  std::vector<std::string> history() const;
  /// Empties the clipboard (no text), keeping the history.
  void ClearText();

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> text_;
  std::vector<std::string> history_;
};

using Clipboard = ServiceSlot<IClipboard, ClipboardStandIn>;

}  // namespace kestrel::platform
