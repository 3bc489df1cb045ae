#pragma once
// The connection dialog of the game flow, opened on layer 10 with three
// values: the message, the button text and the button's callback (an empty
// callback gives a dialog without an action). Headless, it keeps them for the
// interface and tests; Confirm runs the callback.

#include <any>
#include <functional>
#include <string>

#include "ui/BaseView.h"

namespace kestrel::ui {

class ConnectionDialogView final : public BaseView {
 public:
  static constexpr int kLayer = 10;
  static constexpr const char* kPrefabName = "ConnectionDialog";

  struct Data {
    std::string message;
    std::string button;
    std::function<void()> callback;
  };

  void OnShow(const std::any& data) override;

  const Data& GetData() const { return data_; }
  int OpenCount() const { return opens_; }
  bool HasAction() const { return static_cast<bool>(data_.callback); }
  /// The button: runs the callback when there is one.
  void Confirm();

  /// Registers the view type with the view manager when it is not yet.
  static void Register();

 private:
  Data data_;
  int opens_ = 0;
};

}  // namespace kestrel::ui
