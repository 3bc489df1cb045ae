#pragma once
// Module 602. The game's modal message dialogs, shown one at a time by the
// alert dialog view on layer 10: two buttons (kind 0), one button (kind 1) or
// none with an optional timeout (kind 2). Every show first closes the request
// on screen, so the queue holds at most one request: a new request drops the
// shown one without running any of its callbacks. Main thread only.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::ui {

struct AlertRequest {
  using Action = std::function<void()>;
  /// The close button's action; the close button shows only when it is set.
  Action closeAction;
  std::string message;
  Action secondAction;
  std::string secondLabel;
  /// 0 two buttons, 1 one button, 2 no button.
  int kind = 0;
  std::string title;
  Action firstAction;
  std::string firstLabel;
  /// Seconds; above 0 a kind-2 dialog closes by itself.
  float duration = -1;
};
using AlertRequestPtr = std::shared_ptr<const AlertRequest>;

class AlertQueue final : public Singleton<AlertQueue>, public ModuleBase {
 public:
  static constexpr int kModuleId = 602;
  static constexpr int kDialogLayer = 10;

  /// Yields once.
  engine::EnumeratorPtr Init() override;
  /// Empties the queue without touching the dialog.
  void Release() override { queue_.clear(); }

  void ShowConfirm(std::string title, std::string message, std::string firstLabel, std::string secondLabel,
                   AlertRequest::Action first, AlertRequest::Action second, AlertRequest::Action close);
  /// Two buttons with one label: the first confirms, the second cancels.
  void ShowConfirm(std::string title, std::string message, std::string label, AlertRequest::Action confirm,
                   AlertRequest::Action cancel);
  void ShowAlert(std::string title, std::string message, std::string firstLabel, AlertRequest::Action first = nullptr);
  void ShowTimed(std::string title, std::string message, float duration = -1);
  /// Drops the current request, hides the dialog and shows the next one if any.
  void CloseCurrent();
  static void OpenDialogView(const AlertRequestPtr& request);

  int Count() const { return static_cast<int>(queue_.size()); }
  AlertRequestPtr Current() const { return queue_.empty() ? nullptr : queue_.front(); }
  /// Every request shown, in order, replaced and closed ones too.
  const std::vector<AlertRequestPtr>& Requests() const { return shown_; }
  /// Empties the queue and the record of shown requests (the dialog stays as it is).
  void Clear() {
    queue_.clear();
    shown_.clear();
  }

 private:
  friend class Singleton<AlertQueue>;
  AlertQueue() = default;
  void Show(AlertRequest request);
  std::deque<AlertRequestPtr> queue_;
  std::vector<AlertRequestPtr> shown_;
};

}  // namespace kestrel::ui
