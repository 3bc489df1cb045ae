#pragma once
// Modal alerts with buttons. The platform shows one and later tells which
// button was pressed; index 0 is the cancel button, then the others in order
// (without a cancel button the first other button is index 0).
//
// The stand-in shows nothing: it keeps every alert it was asked to show, and
// the test or the host presses a button of an open one with Press.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

struct AlertContent {
  std::string title;
  std::string message;
  std::string cancelButton;               ///< index 0; empty: no cancel button
  std::vector<std::string> otherButtons;  ///< indices 1, 2, ... (0, 1, ... without a cancel button)
};

class IAlertPresenter {
 public:
  using ButtonHandler = std::function<void(int index)>;
  virtual ~IAlertPresenter() = default;
  /// Shows the alert; `pressed` runs once, on the main thread, with the button's index.
  /// Returns the alert's id.
  virtual int Show(const AlertContent& content, ButtonHandler pressed) = 0;
};

class AlertStandIn final : public IAlertPresenter {
 public:
  struct Shown {
    int id = 0;
    AlertContent content;
    bool open = true;
    int pressed = -1;
  };

  int Show(const AlertContent& content, ButtonHandler pressed) override;

  /// Every alert shown, oldest first.
  std::vector<Shown> shown() const;
  size_t openCount() const;
  /// Presses a button of the newest open alert (or of the alert `id`); false
  /// when there is no such open alert or button. The handler runs here.
  bool Press(int index, int id = 0);

 private:
  mutable std::mutex mutex_;
  std::vector<Shown> shown_;
  std::vector<ButtonHandler> handlers_;
  int nextId_ = 1;
};

using Alerts = ServiceSlot<IAlertPresenter, AlertStandIn>;

}  // namespace kestrel::platform
