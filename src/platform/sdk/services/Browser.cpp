/*
 * Runs a single web view screen for the scripts and carries calls between its page and Lua. The
 * script functions at the end go through BrowserOpener, which keeps the one open screen in a
 * shared slot and does nothing, or returns a default, when the slot is empty. The screen is the
 * web view's delegate: navigations and page messages come in there, are matched against the
 * injection table, and go out as queued Lua callbacks or as JavaScript answers. Closing has two
 * steps, the close event at once and the release of the slot on a later turn of the main queue.
 */
#include "platform/sdk/services/Browser.h"

#include <lua.hpp>

#include <cmath>
#include <cstdlib>

#include "engine/TaskQueue.h"
#include "platform/Alert.h"
#include "platform/ViewController.h"
#include "platform/sdk/core/LuaCallbackQueue.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkJson.h"

namespace kestrel::platform::sdk {

using nlohmann::json;

namespace {

// Unparsable text and JSON that is not an object both become an empty object, so callers can look
// up keys without testing the result first.
json ObjectOf(const std::string& text) {
  std::optional<json> v = ParseJson(text);
  return v && v->is_object() ? *v : json::object();
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// "+" as a blank, then percent-decoding; nothing when an escape is broken
/// or the bytes are not UTF-8.
std::optional<std::string> DecodeBody(const std::string& body) {
  std::string out;
  out.reserve(body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      // An escape needs two more characters, so a body ending in "%4" is refused. In "a%20b" the
      // escape at index 1 passes (3 < 5), gives a blank, and the index skips to the last digit.
      if (i + 2 >= body.size()) return std::nullopt;
      int hi = HexValue(body[i + 1]), lo = HexValue(body[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(char(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  // An empty body gives nothing too, so didReceiveScriptMessage drops it without an answer.
  if (out.empty() || !sdkarg::IsUtf8(out)) return std::nullopt;
  return out;
}

/// The id's text inside the answer: a text as it is, nothing as empty, any other value as JSON.
std::string IdText(const json& id) {
  if (id.is_null()) return "";
  if (id.is_string()) return id.get<std::string>();
  return id.dump();
}

// The payload is turned into text right away and the callback owns a copy, so it may run after the
// caller's JSON is gone. Invalid UTF-8 is replaced during the dump; the library's default would
// throw.
void PostEvent(int64_t id, const json& payload) {
  std::string text = payload.dump(-1, ' ', false, json::error_handler_t::replace);
  post_lua_callback(BrowserViewControllerModern::kEventType, id, [text](lua_State* L) {
    lua_pushlstring(L, text.data(), text.size());
    return 1;
  });
}

// The slot is allocated once and never freed, so a screen still open at exit is not torn down
// among the static destructors. Callers get a reference because they assign and reset through it.
std::shared_ptr<BrowserViewControllerModern>& Current() {
  static auto* slot = new std::shared_ptr<BrowserViewControllerModern>();
  return *slot;
}

}  // namespace

// --- injection and options ---------------------------------------------------------

BrowserInjection::BrowserInjection(const std::string& jsonText) : jsonDict_(ObjectOf(jsonText)) {}

std::optional<json> BrowserInjection::getItemByUrl(const std::string& url) const {
  std::optional<std::string> host = UrlHost(url);
  if (!host) return std::nullopt;
  std::string best;
  std::optional<json> item;
  for (const auto& [key, value] : jsonDict_.items()) {
    // Keys no longer than the best match so far can't win and are skipped, so the result doesn't
    // depend on the table's order. A key whose value is not an object is passed over as well,
    // which lets a shorter matching key win.
    if (key.empty() || key.size() <= best.size() || !value.is_object()) continue;
    // The length test comes first because the dot check reads the character before the suffix. For
    // key "example.com", host "a.example.com" matches, while "notexample.com" fails: the character
    // before the suffix is "t".
    bool match = *host == key || (host->size() > key.size() && host->compare(host->size() - key.size(), key.size(), key) == 0 &&
                                  (*host)[host->size() - key.size() - 1] == '.');
    if (!match) continue;
    best = key;
    item = value;
  }
  return item;
}

// Each option is read by itself: a missing or wrongly typed one keeps its default and doesn't
// affect the others. closeEventData takes a value of any JSON type, null included.
BrowserOption::BrowserOption(const std::string& jsonText) {
  json o = ObjectOf(jsonText);
  if (auto it = o.find("compactMode"); it != o.end() && it->is_boolean()) compactMode = it->get<bool>();
  if (auto it = o.find("closeEventData"); it != o.end()) closeEventData = *it;
  if (auto it = o.find("screen_orientation"); it != o.end() && it->is_string()) screenOrientation = it->get<std::string>();
}

// `presenting` is raised by the page dialogs and lowered here or when the dialog is answered.
// `done` runs before this returns, and not at all when the request is refused.
bool NavigationController::dismissViewControllerAnimated(bool, const std::function<void()>& done) {
  if (presenting <= 0) return false;
  --presenting;
  if (done) done();
  return true;
}

// --- the screen ---------------------------------------------------------------------

BrowserViewControllerModern::BrowserViewControllerModern(std::string url,
                                                         std::shared_ptr<const BrowserInjection> injection,
                                                         bool transparentable, json closeEventData,
                                                         std::optional<std::string> orientation)
    : BrowserViewOrientation(std::move(orientation)),
      url_(std::move(url)),
      injection_(std::move(injection)),
      transparentable_(transparentable),
      closeEventData_(std::move(closeEventData)) {}

// The web view is shared through webView() and may outlive the screen. Its delegate is a plain
// pointer to this object, so it has to be cleared here.
BrowserViewControllerModern::~BrowserViewControllerModern() {
  if (webView_) {
    webView_->StopLoading();
    webView_->SetDelegate(nullptr);
  }
}

// Creates the web view; until this has run, the other methods find webView_ null and skip their
// web view work. The message handler is added before the first load so that a page can post as
// soon as its scripts run.
void BrowserViewControllerModern::viewDidLoad() {
  BrowserViewOrientation::viewDidLoad();
  webView_ = WebKit::Get().CreateWebView();
  webView_->AddScriptMessageHandler(kHandlerName);
  if (transparentable_) webView_->SetTransparent(true);
  reloadPage();
}

void BrowserViewControllerModern::viewWillDisappear() {
  BrowserViewOrientation::viewWillDisappear();
  networkActivity_ = false;
}

void BrowserViewControllerModern::didReceiveMemoryWarning() {
  if (webView_) webView_->StopLoading();
  networkActivity_ = false;
}

// Loads url_, the address last set by the opener, not the page the user has since moved to. It
// serves the first load, a repeated open and the restart after the content process ended.
void BrowserViewControllerModern::reloadPage() {
  if (!webView_) return;
  WebRequestSpec request{url_, {}};
  if (!url_.empty()) {
    std::string header;
    // Cookies are set before Load so the first request already has them. They go both to the web
    // view's store and into one header text; two cookies give "a=1;b=2;". An empty address skips
    // this and is loaded without a Cookie header.
    for (const WebCookie& c : WebKit::Get().SharedCookiesFor(url_)) {
      webView_->SetCookie(c);
      header += c.name + "=" + c.value + ";";
    }
    if (!header.empty()) request.headers["Cookie"] = header;
  }
  // Set before Load, so that the callbacks of this very navigation reach the screen.
  webView_->SetDelegate(this);
  webView_->Load(request);
}

void BrowserViewControllerModern::closeBrowser() {
  if (closed_) return;  // one close event per screen
  closed_ = true;
  // The address is read before the empty page is loaded below; otherwise the close event could
  // report the blank page instead of the one the user left.
  std::optional<std::string> current = webView_ ? webView_->Url() : std::nullopt;
  PostEvent(1, json{{"url", current.value_or("about:blank")}, {"type", "close"}, {"args", closeEventData_}});
  if (webView_) {
    webView_->RemoveScriptMessageHandler(kHandlerName);
    webView_->LoadHtml("");
  }
  viewWillDisappear();
  if (presenter) presenter->Dismiss(kScreenName);
  // The dismissal completes on the next turn of the main queue.
  std::weak_ptr<BrowserViewControllerModern> self = weak_from_this();
  // closeBrowser can be running inside a page message handled by this same object, and completion
  // may drop the slot's reference to it. Waiting a turn keeps the object alive until those calls
  // have returned. The weak pointer lets the task do nothing if the screen is already gone, and
  // the locked one holds it while completion runs. Until then isOpened still returns true.
  engine::TaskQueue::Main().Post([self] {
    if (auto screen = self.lock(); screen && screen->completion) screen->completion();
  });
}

void BrowserViewControllerModern::callJS(const std::string& source) {
  if (!webView_) return;
  webView_->EvaluateJavaScript(source, [](const std::optional<std::string>& error) {
    if (error) SdkLogError("webview callJS failed: " + *error);
  });
}

// Dumping the id as JSON adds the quotes and escapes, so a page's id can't break out of the
// literal. Id "7" with an empty result becomes vantelsdk.nativeCallback("7", {"retval":{}}).
void BrowserViewControllerModern::Answer(const std::string& idText, const json& answer) {
  if (!webView_) return;
  std::string source = "vantelsdk.nativeCallback(" + json(idText).dump(-1, ' ', false, json::error_handler_t::replace) +
                       ", " + answer.dump(-1, ' ', false, json::error_handler_t::replace) + ")";
  webView_->EvaluateJavaScript(source, [](const std::optional<std::string>& error) {
    if (error) SdkLogError("webview answer failed: " + *error);
  });
}

// The late answer to an async call, whose id the scripts received as "cbid" from notifyLua. The
// text is reduced to its leading decimal number: "12abc" answers id 12, and text without a number
// answers id 0.
void BrowserViewControllerModern::callbackJSWithId(const std::string& idText, const std::string& message) {
  long long id = std::strtoll(idText.c_str(), nullptr, 10);
  Answer(std::to_string(id), json{{"retval", message}});
}

// Needs both the screen's own flag, taken from compactMode, and an item with "transparent" set to
// the boolean true. A text or number there counts as no.
bool BrowserViewControllerModern::isUrlTransparentable(const std::string& url) const {
  if (!transparentable_) return false;
  std::optional<json> item = injection_->getItemByUrl(url);
  if (!item) return false;
  auto it = item->find("transparent");
  return it != item->end() && it->is_boolean() && it->get<bool>();
}

void BrowserViewControllerModern::setTransparentBackground(bool transparent) {
  if (webView_) webView_->SetTransparent(transparent);
}

// Tells the scripts about the navigation but never blocks it. An address without a matching item
// is still reported, with an empty item.
bool BrowserViewControllerModern::decidePolicyForNavigation(const std::optional<std::string>& url) {
  std::optional<json> item = url ? injection_->getItemByUrl(*url) : std::nullopt;
  PostEvent(2, json{{"url", url.value_or("")}, {"item", item.value_or(json::object())}, {"args", json::object()}});
  return true;
}

// Transparency is decided anew for each navigation, so a page without permission doesn't inherit
// it from the page before.
void BrowserViewControllerModern::didStartNavigation() {
  setTransparentBackground(isUrlTransparentable(webView_ ? webView_->Url().value_or("") : ""));
  networkActivity_ = true;
}

void BrowserViewControllerModern::didFinishNavigation() {
  networkActivity_ = false;
  if (webView_) title_ = webView_->Title();
}

// Turns the background opaque even if the address would be allowed transparency.
void BrowserViewControllerModern::didFailNavigation() {
  setTransparentBackground(false);
  networkActivity_ = false;
}

void BrowserViewControllerModern::webContentProcessDidTerminate() { reloadPage(); }

void BrowserViewControllerModern::didReceiveScriptMessage(const WebScriptMessage& message) {
  if (message.handlerName != kHandlerName || !message.body || !webView_) return;
  std::optional<std::string> body = DecodeBody(*message.body);
  if (!body) return;
  std::string pageUrl = webView_->Url().value_or("");
  std::optional<std::string> origin = UrlOrigin(pageUrl);
  // A message counts only if it comes from the main frame and its origin equals that of the page
  // now shown. A page address without an origin fails as well. Such messages are logged and get no
  // answer.
  if (!message.mainFrame || !origin || message.frameOrigin != *origin) {
    SdkLog("webview message from another frame or origin ignored: " + message.frameOrigin);
    return;
  }
  json call = ObjectOf(*body);
  json id = call.contains("id") ? call["id"] : json();
  std::string name = call.contains("name") && call["name"].is_string() ? call["name"].get<std::string>() : "";
  json args = call.contains("args") ? call["args"] : json();
  // Only the boolean true makes a call async; a text "true" leaves it synchronous.
  bool async = call.contains("asyncCall") && call["asyncCall"].is_boolean() && call["asyncCall"].get<bool>();
  // Checked after parsing because the refusal has to carry the call's id. It is sent for async
  // calls too, unlike the result further down.
  if (!injection_->getItemByUrl(pageUrl)) {
    Answer(IdText(id), json{{"error", "not allow in current domain"}});
    return;
  }
  json answer = jsMethodDispatch(async, name, pageUrl, args, id);
  // After closeBrowser the page has been replaced by an empty one, so nobody is left to answer. An
  // async call is answered later, through callbackJSWithId.
  if (name == "closeBrowser" || async) return;
  Answer(IdText(id), answer);
}

// Gives {"retval": ...} for a known name and {"error": ...} for an unknown one. A known method
// with nothing to return, such as notifyLua, leaves retval an empty object.
json BrowserViewControllerModern::jsMethodDispatch(bool async, const std::string& name, const std::string& url,
                                                   const json& args, const json& id) {
  json result = json::object();
  if (name == "getStartupData") {
    std::optional<json> item = injection_->getItemByUrl(url);
    if (item && item->contains("startupData")) result = (*item)["startupData"];
  } else if (name == "closeBrowser") {
    closeBrowser();
  } else if (name == "notifyLua") {
    json payload = {{"url", url}, {"item", injection_->getItemByUrl(url).value_or(json::object())}};
    if (!args.is_null()) payload["args"] = args;
    // The id is passed on only for async calls, so the presence of "cbid" tells the scripts that
    // the page waits for their answer.
    if (async && !id.is_null()) payload["cbid"] = id;
    PostEvent(0, payload);
  } else if (name == "transparentBackground") {
    // The page can ask for the background to be re-evaluated but not choose it: its arguments are
    // ignored and the table decides.
    bool transparent = isUrlTransparentable(url);
    setTransparentBackground(transparent);
    result = json{{"transparentable", transparent}};
  } else {
    return json{{"error", "no native method name `" + name + "`"}};
  }
  return json{{"retval", result}};
}

void BrowserViewControllerModern::runAlertPanel(const std::string& message, std::function<void()> done) {
  // While the dialog is up the count is above zero, which lets dismissViewControllerAnimated pass.
  // That call may already have lowered it, so the callback tests before decrementing and the count
  // never goes below zero.
  ++navigation.presenting;
  Alerts::Get().Show({"", message, "OK", {}}, [this, done](int) {
    if (navigation.presenting > 0) --navigation.presenting;
    if (done) done();
  });
}

void BrowserViewControllerModern::runConfirmPanel(const std::string& message, std::function<void(bool)> done) {
  ++navigation.presenting;
  Alerts::Get().Show({"Notice", message, "Cancel", {"OK"}}, [this, done](int index) {
    if (navigation.presenting > 0) --navigation.presenting;
    // Index 1 alone confirms; every other index is reported to the page as a refusal.
    if (done) done(index == 1);
  });
}

// --- the opener ------------------------------------------------------------------------

void BrowserOpener::open(ViewController* from, const std::string& url, const std::string& injection,
                         const std::string& options) {
  auto table = std::make_shared<const BrowserInjection>(injection);
  BrowserOption option(options);
  // An open screen is reused: it takes the new address and table and reloads. The new options are
  // not applied, so compact mode, close data and orientation stay as first opened.
  if (auto screen = Current()) {
    screen->setUrl(url);
    screen->setInjection(table);
    screen->reloadPage();
    return;
  }
  auto screen = std::make_shared<BrowserViewControllerModern>(url, table, option.compactMode, option.closeEventData,
                                                              option.screenOrientation);
  // Stored before the view steps below, so code they call already finds this screen as the current
  // one.
  Current() = screen;
  std::weak_ptr<BrowserViewControllerModern> weak = screen;
  // The screen owns this function, so capturing it strongly would form a cycle and it would never
  // be freed. The comparison clears the slot only if it still holds this screen, not one that has
  // taken its place.
  screen->completion = [weak] {
    if (auto s = weak.lock()) s->restoreOrientation();
    if (Current() == weak.lock()) Current().reset();
  };
  screen->navigation.navigationBarHidden = option.compactMode;
  screen->presenter = from ? from : &RootViewController();
  screen->presentedAnimated = !option.compactMode;
  screen->presenter->Present(BrowserViewControllerModern::kScreenName);
  // The opener runs the view steps itself, in this order; viewDidLoad comes first because it
  // creates the web view.
  screen->viewDidLoad();
  screen->viewWillAppear();
  screen->viewDidAppear();
}

void BrowserOpener::close() {
  if (auto screen = Current()) screen->closeBrowser();
}

bool BrowserOpener::isOpened() { return Current() != nullptr; }

void BrowserOpener::callJS(const std::string& source) {
  if (auto screen = Current()) screen->callJS(source);
}

void BrowserOpener::callbackJSWithId(const std::string& idText, const std::string& message) {
  if (auto screen = Current()) screen->callbackJSWithId(idText, message);
}

uint64_t BrowserOpener::browserUIInterfaceOrientationMask() {
  auto screen = Current();
  return screen ? screen->supportedInterfaceOrientations() : kNoScreenMask;
}

std::shared_ptr<BrowserViewControllerModern> BrowserOpener::current() { return Current(); }

void BrowserOpener::Reset() { Current().reset(); }

// --- script functions -----------------------------------------------------------------

namespace {

// Missing arguments become empty texts, which means an empty table and default options. Exceptions
// are logged here, so the script gets no return value whether or not opening worked.
int WebviewOpen(lua_State* L) {
  try {
    std::string url = sdkarg::Text(L, 1).value_or("");
    std::string injection = sdkarg::Text(L, 2).value_or("");
    std::string options = sdkarg::Text(L, 3).value_or("");
    BrowserOpener::open(sdk_root_view_controller(), url, injection, options);
  } catch (const PlatformException& e) {
    SdkLogError("_webview_open catch exception, " + e.name() + ", " + e.reason());
  } catch (const std::exception& e) {
    SdkLogError(std::string("_webview_open catch exception, ") + typeid(e).name() + ", " + e.what());
  }
  return 0;
}

int WebviewClose(lua_State* L) {
  return Guarded(L, [](lua_State*) {
    BrowserOpener::close();
    return 0;
  });
}

int WebviewIsOpened(lua_State* L) {
  return Guarded(L, [](lua_State* S) {
    lua_pushboolean(S, BrowserOpener::isOpened());
    return 1;
  });
}

int WebviewCallJs(lua_State* L) {
  BrowserOpener::callJS(sdkarg::Text(L, 1).value_or(""));
  return 0;
}

int WebviewCallbackJs(lua_State* L) {
  BrowserOpener::callbackJSWithId(sdkarg::Text(L, 1).value_or(""), sdkarg::Text(L, 2).value_or(""));
  return 0;
}

}  // namespace

// The first three functions handle exceptions in their own bodies or run through Guarded. The last
// two do neither and are therefore wrapped in NativeRow; a new function needs one of these forms.
std::vector<SdkFunctionRow> BrowserSdkFunctions() {
  return {
      {"webview_open", &WebviewOpen},
      {"webview_close", &WebviewClose},
      {"webview_is_opened", &WebviewIsOpened},
      {"webview_call_js", &NativeRow<WebviewCallJs>},
      {"webview_callback_js", &NativeRow<WebviewCallbackJs>},
  };
}

}  // namespace kestrel::platform::sdk
