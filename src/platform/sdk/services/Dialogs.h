#pragma once
// Small native screens over the game view: a one-line toast, a modal dialog
// whose pressed button comes back to the scripts, the system share sheet, and
// the store's review prompt or write-review page. All run on the script
// thread and are shown over the root view controller the facade keeps.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/core/SdkScriptModule.h"

namespace kestrel::platform {
class ViewController;
}

namespace kestrel::platform::sdk {

struct ToastFrame {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ToastFrame&) const = default;
};

/// One toast per process: a dimmer over the whole screen, a box and a label.
class ToastOpener {
 public:
  struct State {
    bool created = false, shown = false, modal = false;
    std::string text;
    ToastFrame container, dimmer, box, label;
  };
  static void open(ViewController* controller, const std::string& message, const std::string& optionString);
  static void createSingleInstance();
  static void updateFrames();
  /// A tap anywhere on the dimmer.
  static void handleSingleTap();
  static State state();
  /// Forgets the toast (tests).
  static void Reset();
};

/// A platform alert with buttons; the closure gets the pressed button's index.
class ModalView : public std::enable_shared_from_this<ModalView> {
 public:
  using Callback = std::function<void(int index)>;
  ModalView(const std::string& title, const std::string& optionString, Callback callback);
  /// Shows the alert (the object must be held by a shared pointer).
  void show();
  void alertViewDidDismissWithButtonIndex(int index);
  const std::vector<std::string>& buttons() const { return buttons_; }

 private:
  std::string title_, message_;
  std::vector<std::string> buttons_;
  Callback callback_;
};

class SystemShare {
 public:
  using Callback = std::function<void(const std::string& resultJson)>;
  static void share(const std::string& optionString, Callback callback);
};

class AppStoreService {
 public:
  static void requestShowCommentView();
  static void jumpToAppStoreWriteCommentWithAppId(const std::string& appId);
  /// The write-review page of an application.
  static std::string WriteReviewUrl(const std::string& appId);
};

/// Closes the open dialog slot without an answer (tests).
void ResetModalSlot();

std::vector<SdkFunctionRow> DialogSdkFunctions();

}  // namespace kestrel::platform::sdk
