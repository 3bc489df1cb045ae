#include "platform/Alert.h"

#include "engine/Debug.h"
#include "engine/TaskQueue.h"

namespace kestrel::platform {

int AlertStandIn::Show(const AlertContent& content, ButtonHandler pressed) {
  std::lock_guard<std::mutex> lock(mutex_);
  Shown s;
  s.id = nextId_++;
  s.content = content;
  shown_.push_back(s);
  // Sits at the same index as its entry in shown_, which is how Press finds it.
  handlers_.push_back(std::move(pressed));
  return s.id;
}

std::vector<AlertStandIn::Shown> AlertStandIn::shown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shown_;
}

size_t AlertStandIn::openCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  for (const auto& s : shown_) n += s.open ? 1 : 0;
  return n;
}

bool AlertStandIn::Press(int index, int id) {
  ButtonHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = shown_.size(); i-- > 0;) {
      Shown& s = shown_[i];
      if (!s.open || (id != 0 && s.id != id)) continue;
      // A cancel button and two others make 3, so 0 to 2 are accepted and 3 returns false with the
      // alert still open.
      size_t buttons = s.content.otherButtons.size() + (s.content.cancelButton.empty() ? 0 : 1);
      if (index < 0 || static_cast<size_t>(index) >= buttons) return false;
      s.open = false;
      s.pressed = index;
      handler = std::move(handlers_[i]);
      break;
    }
  }
  if (!handler) return false;
  // Runs after the lock is released, so the handler can call Show without deadlocking on mutex_.
  handler(index);
  return true;
}

int HeadlessAlertPresenter::Show(const AlertContent& content, ButtonHandler pressed) {
  int id = nextId_++;
  const std::string& button = content.cancelButton.empty()
                                  ? (content.otherButtons.empty() ? std::string() : content.otherButtons.front())
                                  : content.cancelButton;
  if (button.empty()) {
    // Nothing to press: the alert stays unanswered, as one without buttons would on a screen.
    engine::Debug::LogWarning("alert \"" + content.title + "\" has no button; it stays open");
    return id;
  }
  engine::Debug::Log("alert \"" + content.title + "\" answered by its default button \"" + button + "\"");
  engine::TaskQueue::Main().Post([answered = answered_, pressed = std::move(pressed)] {
    // Counted before the handler runs, and also when the handler is empty.
    ++*answered;
    if (pressed) pressed(0);
  });
  return id;
}

int HeadlessAlertPresenter::answered() const { return answered_->load(); }

}  // namespace kestrel::platform
