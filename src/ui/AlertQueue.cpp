#include "ui/AlertQueue.h"

#include <utility>

namespace kestrel::ui {

void AlertQueue::ShowAlert(std::string title, std::string text, std::string button) {
  Request r;
  r.title = std::move(title);
  r.text = std::move(text);
  r.button = std::move(button);
  requests_.push_back(std::move(r));
}

void AlertQueue::ShowConfirm(std::string title, std::string text, std::string button, std::function<void()> onConfirm,
                             std::function<void()> onCancel) {
  Request r;
  r.confirm = true;
  r.title = std::move(title);
  r.text = std::move(text);
  r.button = std::move(button);
  r.onConfirm = std::move(onConfirm);
  r.onCancel = std::move(onCancel);
  requests_.push_back(std::move(r));
}

void AlertQueue::CloseCurrent() {
  for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
    if (!it->closed) {
      it->closed = true;
      ++closedCount_;
      return;
    }
  }
}

const AlertQueue::Request* AlertQueue::Current() const {
  for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
    if (!it->closed) return &*it;
  }
  return nullptr;
}

void AlertQueue::Clear() {
  requests_.clear();
  closedCount_ = 0;
}

}  // namespace kestrel::ui
