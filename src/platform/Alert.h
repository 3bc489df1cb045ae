#pragma once
// Modal alerts with buttons. The platform shows one and later tells which
// button was pressed; index 0 is the cancel button, then the others in order
// (without a cancel button the first other button is index 0).
//
// The stand-in shows nothing: it keeps every alert it was asked to show, and
// the test or the host presses a button of an open one with Press.

#include <atomic>
#include <functional>
#include <memory>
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

/// A machine without a screen: every alert is answered by its default button,
/// index 0 (the cancel button, or the first button without one), on the next
/// turn of the main task queue, as a player's press would come. Logs the title
/// and the button, never the message (it may carry what the caller was shown).
class HeadlessAlertPresenter final : public IAlertPresenter {
 public:
  int Show(const AlertContent& content, ButtonHandler pressed) override;
  int answered() const;

 private:
  // Shared with the posted answers, which may run after the presenter is replaced.
  std::shared_ptr<std::atomic<int>> answered_ = std::make_shared<std::atomic<int>>(0);
  std::atomic<int> nextId_{1};
};

using Alerts = ServiceSlot<IAlertPresenter, AlertStandIn>;

}  // namespace kestrel::platform
