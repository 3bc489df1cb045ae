#pragma once
// The in-app web view over the game and its page bridge. Pages whose host
// has an item in the injection table the scripts passed may call the game:
// they post URI-encoded JSON messages to the handler "jsinterface" and get
// answers through their own `vantelsdk.nativeCallback(id, answer)`. The
// scripts hear of page calls, navigations and the closing through
// "WEBVIEW_EVENT" callbacks (ids 0, 1 and 2).
//
// A key of the table matches a host equal to it or ending in "." and the key
// (the longest wins); only main-frame messages from the page's own origin
// reach the bridge; the shared cookies of the page go to the web view's
// cookie store and the request's "Cookie" header, never into page scripts;
// the answer's id is an escaped string literal.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/WebView.h"
#include "platform/sdk/core/SdkScriptModule.h"
#include "platform/sdk/services/BrowserViewOrientation.h"

namespace kestrel::platform {
class ViewController;
}

namespace kestrel::platform::sdk {

/// The injection table: host keys to items (JSON objects).
class BrowserInjection {
 public:
  explicit BrowserInjection(const std::string& jsonText);
  /// The item of the longest key matching the address's host; nothing when none.
  std::optional<nlohmann::json> getItemByUrl(const std::string& url) const;
  const nlohmann::json& jsonDict() const { return jsonDict_; }

 private:
  nlohmann::json jsonDict_ = nlohmann::json::object();
};

/// The open options; text that is not a JSON object gives the defaults.
class BrowserOption {
 public:
  explicit BrowserOption(const std::string& jsonText);
  bool compactMode = false;
  nlohmann::json closeEventData = "";
  std::optional<std::string> screenOrientation;  ///< only a text counts
};

/// The browser screen's container: a dismissal request passes only while it
/// presents something itself (a page dialog).
class NavigationController {
 public:
  bool navigationBarHidden = false;
  std::string modalPresentationStyle = "overCurrentContext";
  int presenting = 0;
  /// False (ignored) while it presents nothing.
  bool dismissViewControllerAnimated(bool animated, const std::function<void()>& completion);
};

class BrowserViewControllerModern final : public BrowserViewOrientation,
                                          public IWebViewDelegate,
                                          public std::enable_shared_from_this<BrowserViewControllerModern> {
 public:
  static constexpr const char* kScreenName = "BrowserViewControllerModern";
  static constexpr const char* kHandlerName = "jsinterface";
  static constexpr const char* kEventType = "WEBVIEW_EVENT";

  BrowserViewControllerModern(std::string url, std::shared_ptr<const BrowserInjection> injection,
                              bool transparentable, nlohmann::json closeEventData,
                              std::optional<std::string> orientation);
  ~BrowserViewControllerModern() override;

  void setUrl(std::string url) { url_ = std::move(url); }
  void setInjection(std::shared_ptr<const BrowserInjection> injection) { injection_ = std::move(injection); }
  const std::string& url() const { return url_; }

  void viewDidLoad() override;
  void viewWillDisappear() override;
  void didReceiveMemoryWarning();

  void reloadPage();
  void closeBrowser();
  void callJS(const std::string& source);
  void callbackJSWithId(const std::string& idText, const std::string& message);
  bool isUrlTransparentable(const std::string& url) const;
  void setTransparentBackground(bool transparent);

  // The web view's delegate.
  bool decidePolicyForNavigation(const std::optional<std::string>& url) override;
  void didStartNavigation() override;
  void didFinishNavigation() override;
  void didFailNavigation() override;
  void webContentProcessDidTerminate() override;
  void didReceiveScriptMessage(const WebScriptMessage& message) override;
  void runAlertPanel(const std::string& message, std::function<void()> done) override;
  void runConfirmPanel(const std::string& message, std::function<void(bool)> done) override;

  /// Runs after the dismissal is done (set by the opener).
  std::function<void()> completion;
  NavigationController navigation;
  ViewController* presenter = nullptr;
  bool presentedAnimated = false;

  // What the screen shows (nothing is drawn).
  std::shared_ptr<IWebView> webView() const { return webView_; }
  bool networkActivityIndicator() const { return networkActivity_; }
  const std::string& navigationTitle() const { return title_; }
  bool closed() const { return closed_; }

 private:
  void Answer(const std::string& idText, const nlohmann::json& answer);
  nlohmann::json jsMethodDispatch(bool async, const std::string& name, const std::string& url,
                                  const nlohmann::json& args, const nlohmann::json& id);

  std::string url_;
  std::shared_ptr<const BrowserInjection> injection_;
  bool transparentable_;
  nlohmann::json closeEventData_;
  std::shared_ptr<IWebView> webView_;
  bool networkActivity_ = false;
  std::string title_;
  bool closed_ = false;
};

class BrowserOpener {
 public:
  static constexpr uint64_t kNoScreenMask = 30;
  static void open(ViewController* from, const std::string& url, const std::string& injection,
                   const std::string& options);
  static void close();
  static bool isOpened();
  static void callJS(const std::string& source);
  static void callbackJSWithId(const std::string& idText, const std::string& message);
  static uint64_t browserUIInterfaceOrientationMask();
  /// The open screen, or null.
  static std::shared_ptr<BrowserViewControllerModern> current();
  /// Forgets the open screen (tests).
  static void Reset();
};

std::vector<SdkFunctionRow> BrowserSdkFunctions();

}  // namespace kestrel::platform::sdk
