#pragma once
// Module 602. The queue of alert requests in its least form: it records the
// alerts and confirmations it is asked to show and which one is current, and
// closing the current one runs nothing. Confirmations keep their callbacks, so
// a test or the interface can answer them. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::ui {

class AlertQueue final : public Singleton<AlertQueue>, public ModuleBase {
 public:
  static constexpr int kModuleId = 602;

  struct Request {
    bool confirm = false;
    std::string title, text, button, cancelButton;
    std::function<void()> onConfirm, onCancel;
    bool closed = false;
  };

  void ShowAlert(std::string title, std::string text, std::string button);
  void ShowConfirm(std::string title, std::string text, std::string button, std::function<void()> onConfirm,
                   std::function<void()> onCancel);
  /// Marks the current request closed.
  void CloseCurrent();

  /// Every request in the order asked, closed ones too.
  const std::vector<Request>& Requests() const { return requests_; }
  /// The last request that is not closed, or null.
  const Request* Current() const;
  int ClosedCount() const { return closedCount_; }
  void Release() override { Clear(); }
  void Clear();

 private:
  friend class Singleton<AlertQueue>;
  AlertQueue() = default;
  std::vector<Request> requests_;
  int closedCount_ = 0;
};

}  // namespace kestrel::ui
