/*
 * Turns an alert request into a filled and wired dialog. OnShow and OnMessage both lead to
 * ShowRequest, which checks the request, picks a layout by kind, looks up that layout's widgets
 * and only then sets texts and listeners. Button clicks and the timeout checked in OnUpdate leave
 * through AlertQueue::CloseCurrent, so the queue entry and the dialog go together. Widget lookups
 * may give null, and a null widget is skipped.
 */
#include "ui/AlertDialogView.h"

#include <stdexcept>

#include "core/Log.h"
#include "core/TransformUtil.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/EventSystem.h"
#include "ui/ViewManager.h"

namespace kestrel::ui {

namespace {
template <class T>
engine::Ref<T> ChildComponent(const engine::Ref<engine::Transform>& root, const char* name) {
  return root ? TransformFinder::FindChildComponent<T>(root, name) : nullptr;
}
void SetLabel(const engine::Ref<engine::Button>& button, const std::string& text) {
  if (!button) return;
  if (auto label = ChildComponent<engine::Text>(button->transform(), AlertDialogView::kLabel)) label->SetText(text);
}
void SetActive(const engine::Ref<engine::Button>& button, bool on) {
  if (button) button->gameObject()->SetActive(on);
}
}  // namespace

AlertDialogView::AlertDialogView() { SetName(kPrefabName); }

void AlertDialogView::RegisterType() {
  ViewManager& views = ViewManager::GetInstance();
  if (!views.IsViewType(typeid(AlertDialogView))) views.RegisterView<AlertDialogView>(kPrefabName);
}

void AlertDialogView::OnShow(const std::any& data) {
  if (const auto* args = std::any_cast<ViewArgs>(&data)) {
    ShowRequest(*args);
    return;
  }
  // Any other value is wrapped as the sole argument; no value becomes an empty array, which
  // ShowRequest answers with an exception.
  ShowRequest(data.has_value() ? ViewArgs{data} : ViewArgs{});
}

void AlertDialogView::OnMessage(BaseView* /*sender*/, const ViewArgs& args) { ShowRequest(args); }

void AlertDialogView::ShowRequest(const ViewArgs& args) {
  if (args.empty() || !args[0].has_value()) throw std::invalid_argument("AlertDialogView: no alert request");
  // The stored type must be exactly AlertRequestPtr: a shared_ptr to a non-const AlertRequest
  // fails the cast too. The checks run before any member changes, so a throw leaves the previous
  // request in place.
  const AlertRequestPtr* request = std::any_cast<AlertRequestPtr>(&args[0]);
  if (!request || !*request) {
    throw std::invalid_argument(std::string("AlertDialogView: the argument is a ") + args[0].type().name() +
                                ", not an alert request");
  }
  request_ = *request;
  engine::Ref<engine::Transform> root = GetGameObject() ? GetGameObject()->transform() : nullptr;
  engine::Ref<engine::Transform> buttons = root ? TransformFinder::FindChild(root, kButtonLayout) : nullptr;
  engine::Ref<engine::Transform> timed = root ? TransformFinder::FindChild(root, kTimedLayout) : nullptr;
  // Both layouts go off first, so a view reused for another kind does not show two at once.
  if (buttons) buttons->gameObject()->SetActive(false);
  if (timed) timed->gameObject()->SetActive(false);
  titleText_ = ChildComponent<engine::Text>(root, kTitle);
  closeAt_ = -1;
  const AlertRequest& r = *request_;
  switch (r.kind) {
    case 0:
      UseLayout(buttons);
      SetLabel(firstButton_, r.firstLabel);
      SetLabel(secondButton_, r.secondLabel);
      if (messageText_) messageText_->SetText(r.message);
      if (titleText_) titleText_->SetText(r.title);
      SetButtonAction(firstButton_, r.firstAction);
      SetButtonAction(secondButton_, r.secondAction);
      // Kind 1 switches this button off in the same layout, so kind 0 has to switch it on again.
      SetActive(secondButton_, true);
      WireClose();
      break;
    case 1:
      UseLayout(buttons);
      SetLabel(firstButton_, r.firstLabel);
      SetButtonAction(firstButton_, r.firstAction);
      if (messageText_) messageText_->SetText(r.message);
      if (titleText_) titleText_->SetText(r.title);
      SetActive(secondButton_, false);
      WireClose();
      break;
    case 2:
      UseLayout(timed);
      if (messageText_) messageText_->SetText(r.message);
      if (titleText_) titleText_->SetText(r.title);
      WireClose();
      // With duration 3 at real time 100 this is 103, and the first update after 103 closes the
      // dialog. The default duration of -1 leaves closeAt_ at -1, which means no timeout.
      if (r.duration > 0) closeAt_ = engine::Time::realtimeSinceStartup() + r.duration;
      break;
    default:
      Log::ErrorFormat("AlertDialogView: unknown alert kind {0}", r.kind);
      break;
  }
}

void AlertDialogView::WireClose() {
  if (request_ && request_->closeAction) {
    SetButtonAction(closeButton_, request_->closeAction);
    SetActive(closeButton_, true);
  } else {
    SetActive(closeButton_, false);
  }
}

void AlertDialogView::UseLayout(const engine::Ref<engine::Transform>& layout) {
  if (!layout) return;
  layout->gameObject()->SetActive(true);
  messageText_ = ChildComponent<engine::Text>(layout, kMessage);
  firstButton_ = ChildComponent<engine::Button>(layout, kFirstButton);
  secondButton_ = ChildComponent<engine::Button>(layout, kSecondButton);
  closeButton_ = ChildComponent<engine::Button>(layout, kCloseButton);
}

void AlertDialogView::SetButtonAction(const engine::Ref<engine::Button>& button, const AlertRequest::Action& action) {
  if (!button) return;
  button->onClick.RemoveAllListeners();
  // Closing comes before the action: an action that shows another alert would otherwise have that
  // new alert closed by the same click. A button without an action still closes the dialog.
  button->onClick.AddListener([] { AlertQueue::GetInstance().CloseCurrent(); });
  if (action) button->onClick.AddListener(action);
}

void AlertDialogView::OnUpdate() {
  BaseView::OnUpdate();
  if (closeAt_ > 0 && closeAt_ < engine::Time::realtimeSinceStartup()) {
    // Reset before closing, so a deadline set by a request opened during the close is not wiped.
    closeAt_ = -1;
    AlertQueue::GetInstance().CloseCurrent();
  }
}

void AlertDialogView::OnHide() {
  for (const auto& b : {firstButton_, secondButton_, closeButton_}) {
    if (b) b->onClick.RemoveAllListeners();
  }
}

// The click goes through the button's own handler, so its usual listeners run. Without a close
// action, kind 0 ends at the second button and kind 1 at the first, since its second is inactive.
void AlertDialogView::PressDefaultButton() {
  engine::Ref<engine::Button> target;
  if (closeButton_ && closeButton_->gameObject()->activeSelf()) {
    target = closeButton_;
  } else if (secondButton_ && secondButton_->gameObject()->activeSelf()) {
    target = secondButton_;
  } else {
    target = firstButton_;
  }
  if (!target) return;
  engine::PointerEventData e;
  e.pointerPress = target->gameObject();
  target->OnPointerClick(e);
}

}  // namespace kestrel::ui
