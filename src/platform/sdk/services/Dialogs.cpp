/*
 * Implements the toast, modal dialog, share sheet and store review, and the script functions that
 * start them. The toast is one process-wide state behind a mutex, with layout helpers that expect
 * the lock to be held. A modal dialog occupies a single slot from opening until its button is
 * pressed, and its answer returns to the scripts through the callback queue. Options arrive as
 * JSON text, and entries of the wrong type are ignored rather than reported.
 */
#include "platform/sdk/services/Dialogs.h"

#include <cmath>
#include <mutex>

#include <lua.hpp>
#include <nlohmann/json.hpp>

#include "platform/Alert.h"
#include "platform/Device.h"
#include "platform/SystemUi.h"
#include "platform/ViewController.h"
#include "platform/sdk/core/LuaCallbackQueue.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkJson.h"
#include "platform/sdk/core/VantelSDKContext.h"
#include "platform/sdk/services/Sysinfo.h"

namespace kestrel::platform::sdk {

namespace {

constexpr const char* kToastScreen = "toast";

struct Toast {
  // Guards state and host. It is not recursive, so nothing called while it is held may call back
  // into ToastOpener.
  std::mutex mutex;
  ToastOpener::State state;
  ViewController* host = nullptr;  // the controller the container was added to
};

Toast& TheToast() {
  // Allocated once and never destroyed, so it stays valid during static destruction at exit.
  static auto* toast = new Toast();
  return *toast;
}

// Removes the container; the toast's lock is held.
void HideLocked(Toast& t) {
  // Clearing the host means a second hide dismisses nothing. The text, the frames and the created
  // flag survive for the next open.
  if (t.host) t.host->Dismiss(kToastScreen);
  t.host = nullptr;
  t.state.shown = false;
  t.state.modal = false;
}

void CreateLocked(ToastOpener::State& s) {
  DeviceFacts facts = Device::Get().Facts();
  double w = facts.screenWidth, h = facts.screenHeight;
  s.container = {0, 0, w, h};
  s.dimmer = {0, 0, w, h};
  // Starting frames only; UpdateFramesLocked replaces all of them except the label's y, which
  // fixes the vertical position. On a 320 by 480 screen the label starts at (110, 240) and the box
  // at (106, 236).
  s.box = {w / 2 - 54, h / 2 - 4, 100, 28};
  s.label = {w / 2 - 50, h / 2, 100, 20};
  s.created = true;
}

void UpdateFramesLocked(ToastOpener::State& s) {
  double w = Device::Get().Facts().screenWidth;
  LabelSize fit = SystemUi::Get().MeasureLabel(s.text);
  s.label.width = fit.width;
  s.label.height = fit.height;
  // Leaves a margin of 8 on both sides. On a width of 320 the limit is 304: a label measured at
  // 400 is cut to 304 at x 8, giving a box at x 4 that is 312 wide, while one measured at 100 is
  // centred at x 110.
  double limit = std::trunc(w - 16);
  if (s.label.width > limit) {
    s.label.x = 8;
    s.label.width = limit;
  } else {
    s.label.x = (w - s.label.width) / 2;
  }
  s.box = {s.label.x - 4, s.label.y - 4, s.label.width + 8, s.label.height + 8};
}

}  // namespace

void ToastOpener::open(ViewController* controller, const std::string& message, const std::string& optionString) {
  nlohmann::json options = ParseOptions(optionString);
  Toast& t = TheToast();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto modal = options.find("modal");
  // Decided afresh by each open: a missing or non-boolean "modal" makes the toast dismissable
  // again. The type test comes first because get<bool>() throws on other types.
  t.state.modal = modal != options.end() && modal->is_boolean() && modal->get<bool>();
  if (!t.state.created) CreateLocked(t.state);
  // An empty message acts as a toggle: it hides a toast that is shown, but shows an empty one when
  // none is. A non-empty message on a shown toast replaces the text and frames in place, without
  // presenting the container again.
  if (!message.empty() || !t.state.shown) {
    t.state.text = message;
    UpdateFramesLocked(t.state);
    if (!t.state.shown && controller) {
      controller->Present(kToastScreen);
      t.host = controller;
    }
    t.state.shown = true;
  } else {
    HideLocked(t);
  }
}

void ToastOpener::createSingleInstance() {
  Toast& t = TheToast();
  std::lock_guard<std::mutex> lock(t.mutex);
  CreateLocked(t.state);
}

void ToastOpener::updateFrames() {
  Toast& t = TheToast();
  std::lock_guard<std::mutex> lock(t.mutex);
  UpdateFramesLocked(t.state);
}

void ToastOpener::handleSingleTap() {
  Toast& t = TheToast();
  std::lock_guard<std::mutex> lock(t.mutex);
  // A modal toast ignores taps; it goes away through an open with an empty message or through
  // Reset.
  if (t.state.shown && !t.state.modal) HideLocked(t);
}

ToastOpener::State ToastOpener::state() {
  Toast& t = TheToast();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.state;
}

void ToastOpener::Reset() {
  Toast& t = TheToast();
  std::lock_guard<std::mutex> lock(t.mutex);
  // Hidden before the state is cleared, otherwise the container would stay on its host.
  HideLocked(t);
  t.state = {};
}

// --- modal dialog ----------------------------------------------------------------

ModalView::ModalView(const std::string& title, const std::string& optionString, Callback callback)
    : title_(title), callback_(std::move(callback)) {
  nlohmann::json options = ParseOptions(optionString);
  if (auto m = options.find("message"); m != options.end() && m->is_string()) message_ = m->get<std::string>();
  if (auto b = options.find("buttons"); b != options.end() && b->is_array()) {
    for (const auto& item : *b) {
      // Skipped entries do not count towards the index: ["Yes", 5, "No"] yields two buttons, with
      // "No" at index 1.
      if (item.is_string()) buttons_.push_back(item.get<std::string>());
    }
  }
  // Guarantees at least one button, so the alert can always be answered.
  if (buttons_.empty()) buttons_ = {"OK"};
}

void ModalView::show() {
  AlertContent content;
  content.title = title_;
  content.message = message_;
  content.otherButtons = buttons_;  // no cancel button: the first button is index 0
  // The alert keeps the dialog alive until a button is pressed.
  Alerts::Get().Show(content, [self = shared_from_this()](int index) { self->alertViewDidDismissWithButtonIndex(index); });
}

void ModalView::alertViewDidDismissWithButtonIndex(int index) {
  // Taken out before the call, so a second dismissal finds nothing to run and the dialog answers
  // at most once. The explicit null is needed because a moved-from std::function has an
  // unspecified value.
  Callback callback = std::move(callback_);
  callback_ = nullptr;
  if (callback) callback(index);
}

namespace {

// The dialog on screen; emptied just before its answer is posted.
std::shared_ptr<ModalView>& OpenDialog() {
  static auto* slot = new std::shared_ptr<ModalView>();
  return *slot;
}

}  // namespace

void ResetModalSlot() { OpenDialog().reset(); }

// --- share sheet -----------------------------------------------------------------

void SystemShare::share(const std::string& optionString, Callback callback) {
  SdkLog("system share params: " + optionString);
  nlohmann::json options = ParseOptions(optionString);
  ShareSheetContent content;
  if (auto m = options.find("message"); m != options.end() && m->is_string()) {
    content.items.push_back({ShareItem::Kind::Text, m->get<std::string>(), ""});
  }
  if (auto media = options.find("media"); media != options.end() && media->is_array()) {
    for (const auto& item : *media) {
      // An entry without a "type" yields null here, which differs from "image_url", so it is
      // skipped too.
      if (!item.is_object() || item.value("type", nlohmann::json()) != "image_url") continue;
      auto data = item.find("data");
      if (data == item.end() || !data->is_string()) continue;
      std::string name = data->get<std::string>();
      SdkLog("media data: " + name);
      // The size test keeps the subtraction from wrapping on names shorter than four characters.
      // The match is case-sensitive: "a.png" is sent as image/png, "a.PNG" as image/jpeg.
      bool png = name.size() >= 4 && name.compare(name.size() - 4, 4, ".png") == 0;
      // A name that yields no image is left out, and the sheet still opens with the remaining
      // items.
      if (std::optional<std::string> image = SystemUi::Get().NamedImage(name, png)) {
        SdkLog("has image");
        content.items.push_back({ShareItem::Kind::Image, *image, png ? "image/png" : "image/jpeg"});
      }
    }
  }
  if (auto url = options.find("content_url"); url != options.end() && url->is_string()) {
    content.items.push_back({ShareItem::Kind::Url, url->get<std::string>(), ""});
  }
  content.excludedActivityTypes = {"message", "mail", "print", "assign_to_contact", "add_to_reading_list",
                                "post_to_flickr", "post_to_vimeo", "airdrop"};
  int major = Sysinfo::SystemMajorVersion();
  if (major >= 9) content.excludedActivityTypes.push_back("open_in_ibooks");
  if (major >= 11) content.excludedActivityTypes.push_back("markup_as_pdf");
  ViewController* presenter = VantelSDKContext::sharedInstance().gameViewController();
  // On a tablet the sheet is a popover, which needs an anchor point; the centre of the screen
  // serves as one.
  if (SystemUi::Get().IsTablet()) {
    DeviceFacts facts = Device::Get().Facts();
    content.popover = true;
    content.anchorX = facts.screenWidth / 2;
    content.anchorY = facts.screenHeight / 2;
  }
  SystemUi::Get().PresentShareSheet(presenter, content);
  // The sheet's own outcome is not waited for.
  callback(PrettyJson(nlohmann::json{{"succ", true}}));
}

// --- store review ------------------------------------------------------------------

void AppStoreService::requestShowCommentView() {
  ISystemUi& ui = SystemUi::Get();
  // Returns silently when the prompt is unavailable; the scripts get no result in either case.
  if (!ui.StoreReviewAvailable()) return;
  ui.EndEditing();
  ui.RequestStoreReview();
}

std::string AppStoreService::WriteReviewUrl(const std::string& appId) {
  static const char* hex = "0123456789ABCDEF";
  std::string path = "/app/id";
  // Percent-encodes each byte outside the URL's unreserved characters, so "12 3" becomes
  // "/app/id12%203". Iterating as unsigned char keeps bytes above 127 within what isalnum accepts
  // and the hex index within 0 to 15.
  for (unsigned char c : appId) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      path += static_cast<char>(c);
    } else {
      path += '%';
      path += hex[c >> 4];
      path += hex[c & 15];
    }
  }
  return "itms-apps:" + path + "?action=write-review";
}

void AppStoreService::jumpToAppStoreWriteCommentWithAppId(const std::string& appId) {
  if (appId.empty()) {
    SdkLog("appid is empty");
    return;
  }
  Sysinfo::openUrl(WriteReviewUrl(appId));
}

// --- script functions ----------------------------------------------------------------

namespace {

int ToastOpen(lua_State* L) {
  return Guarded(L, [](lua_State* S) {
    std::string message = sdkarg::Text(S, 1).value_or("");
    std::string options = sdkarg::Text(S, 2).value_or("");
    SdkLog("toast_open: " + message + " " + options);
    ToastOpener::open(sdk_root_view_controller(), message, options);
    return 0;
  });
}

int ModalOpen(lua_State* L) {
  // Carries the refusal out of the guarded body, so that the Lua error is raised only after the
  // strings in there are destroyed; a Lua error can jump past C++ destructors.
  bool busy = false;
  int result = Guarded(L, [&busy](lua_State* S) {
    int32_t cbid = sdkarg::CallbackId(S, 1);
    std::string title = sdkarg::Text(S, 2).value_or("");
    std::string options = sdkarg::Text(S, 3).value_or("");
    SdkLog("modal_open: " + title + " " + options);
    // Logs "1" when the slot is free and "0" when a dialog already holds it.
    SdkLog(OpenDialog() ? "0" : "1");
    if (OpenDialog()) {
      busy = true;
      return 0;
    }
    auto dialog = std::make_shared<ModalView>(title, options, [cbid](int index) {
      // Frees the slot before posting, so a script that reacts to the answer can open the next
      // dialog at once. The alert's closure still holds the object while this runs.
      OpenDialog().reset();
      post_lua_callback("ASYNC_CALL", cbid, [index](lua_State* T) {
        lua_pushinteger(T, index);
        return 1;
      });
    });
    // Filled before show: if the alert answered during the call, filling it afterwards would leave
    // the slot occupied by a finished dialog.
    OpenDialog() = dialog;
    dialog->show();
    return 0;
  });
  if (busy) return luaL_error(L, "currently a modal dialog is showing");
  return result;
}

int ShareToSystem(lua_State* L) {
  int32_t cbid = sdkarg::CallbackId(L, 1);
  std::string options = sdkarg::Text(L, 2).value_or("");
  SystemShare::share(options, [cbid](const std::string& text) {
    post_lua_callback("ASYNC_CALL", cbid, [text](lua_State* T) {
      lua_pushlstring(T, text.data(), text.size());
      return 1;
    });
  });
  return 0;
}

int AppstoreScore(lua_State* L) {
  return Guarded(L, [](lua_State*) {
    AppStoreService::requestShowCommentView();
    return 0;
  });
}

int AppstoreWriteComment(lua_State* L) {
  return Guarded(L, [](lua_State* S) {
    // The application id is the second script argument; the first is not read.
    AppStoreService::jumpToAppStoreWriteCommentWithAppId(sdkarg::Text(S, 2).value_or(""));
    return 0;
  });
}

}  // namespace

// Functions that wrap their own body in Guarded are listed directly, while ShareToSystem goes
// through NativeRow.
std::vector<SdkFunctionRow> DialogSdkFunctions() {
  return {
      {"toast_open", &ToastOpen},
      {"modal_open", &ModalOpen},
      {"SHARE_TO_SYSTEM", &NativeRow<ShareToSystem>},
      {"appstore_score", &AppstoreScore},
      {"appstore_write_comment", &AppstoreWriteComment},
  };
}

}  // namespace kestrel::platform::sdk
