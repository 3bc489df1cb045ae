/*
 * Builds alert requests and keeps the one on screen at the front of queue_. The public show
 * methods fill in a request of their kind and pass it to Show, which closes the current one,
 * stores the new one and opens the view. The dialog's buttons and timeout also call CloseCurrent,
 * so closing takes the same path.
 */
#include "ui/AlertQueue.h"

#include "engine/Coroutine.h"
#include "ui/AlertDialogView.h"
#include "ui/ViewManager.h"

namespace kestrel::ui {

namespace {
engine::Routine YieldOnce() { co_yield nullptr; }
}  // namespace

engine::EnumeratorPtr AlertQueue::Init() { return YieldOnce().Share(); }

void AlertQueue::Show(AlertRequest request) {
  CloseCurrent();
  auto shared = std::make_shared<const AlertRequest>(std::move(request));
  queue_.push_back(shared);
  // This second reference keeps the request, and whatever its actions captured, alive after
  // closing until Clear.
  shown_.push_back(shared);
  OpenDialogView(shared);
}

void AlertQueue::ShowConfirm(std::string title, std::string message, std::string firstLabel, std::string secondLabel,
                             AlertRequest::Action first, AlertRequest::Action second, AlertRequest::Action close) {
  AlertRequest r;
  r.kind = 0;
  r.title = std::move(title);
  r.message = std::move(message);
  r.firstLabel = std::move(firstLabel);
  r.secondLabel = std::move(secondLabel);
  r.firstAction = std::move(first);
  r.secondAction = std::move(second);
  r.closeAction = std::move(close);
  Show(std::move(r));
}

void AlertQueue::ShowConfirm(std::string title, std::string message, std::string label, AlertRequest::Action confirm,
                             AlertRequest::Action cancel) {
  // The label is copied, not moved, since both buttons need it. With no close action the close
  // button is hidden, so the dialog's default press is the second button, cancel.
  ShowConfirm(std::move(title), std::move(message), label, label, std::move(confirm), std::move(cancel), nullptr);
}

void AlertQueue::ShowAlert(std::string title, std::string message, std::string firstLabel,
                           AlertRequest::Action first) {
  AlertRequest r;
  r.kind = 1;
  r.title = std::move(title);
  r.message = std::move(message);
  r.firstLabel = std::move(firstLabel);
  r.firstAction = std::move(first);
  Show(std::move(r));
}

void AlertQueue::ShowTimed(std::string title, std::string message, float duration) {
  AlertRequest r;
  r.kind = 2;
  r.title = std::move(title);
  r.message = std::move(message);
  r.duration = duration;
  Show(std::move(r));
}

void AlertQueue::CloseCurrent() {
  if (queue_.empty()) return;
  // Popped before the hide, so code that runs during it no longer sees this request as current.
  queue_.pop_front();
  ViewManager::GetInstance().Hide<AlertDialogView>();
  if (!queue_.empty()) OpenDialogView(queue_.front());
}

void AlertQueue::OpenDialogView(const AlertRequestPtr& request) {
  AlertDialogView::RegisterType();
  ViewManager& views = ViewManager::GetInstance();
  views.Hide<AlertDialogView>();
  views.Open<AlertDialogView>(kDialogLayer, true, std::any(ViewArgs{std::any(request)}));
}

}  // namespace kestrel::ui
