/*
 * Keeps the values of the latest opening and runs their callback on Confirm.
 */
#include "ui/ConnectionDialogView.h"

#include "core/Log.h"
#include "ui/ViewManager.h"

namespace kestrel::ui {

void ConnectionDialogView::OnShow(const std::any& data) {
  ++opens_;
  // The pointer form of any_cast gives null on another type instead of throwing; the reset below
  // then keeps an earlier opening's callback from running.
  if (const Data* d = std::any_cast<Data>(&data)) {
    data_ = *d;
  } else {
    Log::Error("The connection dialog was opened without its message, button and callback");
    data_ = Data{};
  }
}

void ConnectionDialogView::Confirm() {
  // A copy: the callback may open this dialog again.
  std::function<void()> callback = data_.callback;
  if (callback) callback();
}

void ConnectionDialogView::Register() {
  ViewManager& views = ViewManager::GetInstance();
  if (!views.IsViewType(typeid(ConnectionDialogView))) views.RegisterView<ConnectionDialogView>(kPrefabName);
}

}  // namespace kestrel::ui
