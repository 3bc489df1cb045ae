/*
 * Passes each click of a button to the stored handlers with one fixed index, from construction to
 * destruction; a null button is accepted and never clicks.
 */
#include "ui/battle/SmallWidgets.h"

#include <utility>

namespace kestrel::ui {

IndexedButton::IndexedButton(engine::Ref<engine::Button> button, int index) : index_(index), button_(std::move(button)) {
  if (button_) {
    token_ = button_->onClick.AddListener([this] {
      const Callback<int> clicked = clicked_;  // a handler may change the list
      clicked(index_);
    });
  }
}

IndexedButton::~IndexedButton() {
  if (button_) button_->onClick.RemoveListener(token_);
}

}  // namespace kestrel::ui
