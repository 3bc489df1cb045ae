#pragma once
// The in-app web view. No browser engine is here: the stand-in records the
// requests it loads (with their headers), the cookies given to its own cookie
// store, the scripts evaluated in the page and its look (transparency); the
// test moves it through navigations, posts page messages from a frame and
// origin of its choice and ends its content process. The shared cookie store
// is the application's (cookies set by the test).

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

struct WebRequestSpec {
  std::string url;
  std::map<std::string, std::string> headers;
};

struct WebCookie {
  std::string name, value, domain, path = "/";
  std::optional<double> expiresInSeconds;  ///< nothing: a session cookie
  bool httpOnly = false;
};

/// A message a page posts to a script message handler.
struct WebScriptMessage {
  std::string handlerName;
  std::optional<std::string> body;  ///< nothing when the body is not a text
  bool mainFrame = true;
  std::string frameOrigin;  ///< "scheme://host[:port]" of the posting frame
};

/// What the screen hears from its web view; everything on the main thread.
class IWebViewDelegate {
 public:
  virtual ~IWebViewDelegate() = default;
  /// Before a navigation to `url` (nothing when it has none); true allows it.
  virtual bool decidePolicyForNavigation(const std::optional<std::string>& url) = 0;
  virtual void didStartNavigation() = 0;
  virtual void didFinishNavigation() = 0;
  virtual void didFailNavigation() = 0;
  virtual void webContentProcessDidTerminate() = 0;
  virtual void didReceiveScriptMessage(const WebScriptMessage& message) = 0;
  virtual void runAlertPanel(const std::string& message, std::function<void()> done) = 0;
  virtual void runConfirmPanel(const std::string& message, std::function<void(bool)> done) = 0;
};

class IWebView {
 public:
  virtual ~IWebView() = default;
  virtual void SetDelegate(IWebViewDelegate* delegate) = 0;
  virtual void AddScriptMessageHandler(const std::string& name) = 0;
  virtual void RemoveScriptMessageHandler(const std::string& name) = 0;
  virtual void SetCookie(const WebCookie& cookie) = 0;
  virtual void Load(const WebRequestSpec& request) = 0;
  virtual void LoadHtml(const std::string& html) = 0;
  virtual void StopLoading() = 0;
  /// `done` gets the error's description, or nothing on success.
  virtual void EvaluateJavaScript(const std::string& source,
                                  std::function<void(const std::optional<std::string>& error)> done) = 0;
  virtual void SetTransparent(bool clear) = 0;
  /// The page's address now (nothing before the first load).
  virtual std::optional<std::string> Url() const = 0;
  virtual std::string Title() const = 0;
};

class IWebKit {
 public:
  virtual ~IWebKit() = default;
  virtual std::shared_ptr<IWebView> CreateWebView() = 0;
  /// The application's shared cookies for an address.
  virtual std::vector<WebCookie> SharedCookiesFor(const std::string& url) const = 0;
};

class WebViewStandIn;

class WebKitStandIn final : public IWebKit {
 public:
  std::shared_ptr<IWebView> CreateWebView() override;
  std::vector<WebCookie> SharedCookiesFor(const std::string& url) const override;

  /// Cookies for addresses whose host is `host` (the test's shared store).
  void SetSharedCookies(const std::string& host, std::vector<WebCookie> cookies);
  /// The last web view made, or null.
  std::shared_ptr<WebViewStandIn> last() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<WebCookie>> cookies_;
  std::weak_ptr<WebViewStandIn> last_;
};

class WebViewStandIn final : public IWebView {
 public:
  void SetDelegate(IWebViewDelegate* delegate) override;
  void AddScriptMessageHandler(const std::string& name) override;
  void RemoveScriptMessageHandler(const std::string& name) override;
  void SetCookie(const WebCookie& cookie) override;
  void Load(const WebRequestSpec& request) override;
  void LoadHtml(const std::string& html) override;
  void StopLoading() override;
  void EvaluateJavaScript(const std::string& source,
                          std::function<void(const std::optional<std::string>&)> done) override;
  void SetTransparent(bool clear) override;
  std::optional<std::string> Url() const override;
  std::string Title() const override;

  /// A navigation to `url` as the page or a link starts it: the policy
  /// question, then start and finish (or failure) with the title.
  bool Navigate(const std::string& url, const std::string& title = "", bool fail = false);
  /// A page message; false when no handler of that name is registered.
  bool Post(const WebScriptMessage& message);
  void TerminateContentProcess();

  std::vector<WebRequestSpec> loads() const;
  std::vector<std::string> htmlLoads() const;
  std::vector<std::string> evaluated() const;
  std::vector<WebCookie> cookies() const;
  std::vector<std::string> handlers() const;
  bool transparent() const;
  bool stopped() const;
  /// Makes evaluations fail with this description (nothing: they succeed).
  void SetEvaluationError(std::optional<std::string> error);

 private:
  IWebViewDelegate* delegate() const;
  mutable std::mutex mutex_;
  IWebViewDelegate* delegate_ = nullptr;
  std::vector<std::string> handlers_;
  std::vector<WebCookie> cookies_;
  std::vector<WebRequestSpec> loads_;
  std::vector<std::string> html_;
  std::vector<std::string> evaluated_;
  std::optional<std::string> url_;
  std::optional<std::string> evaluationError_;
  std::string title_;
  bool transparent_ = false, stopped_ = false;
};

using WebKit = ServiceSlot<IWebKit, WebKitStandIn>;

/// The host of an address ("https://a.b.c:8/x" gives "a.b.c"); nothing when it has none.
std::optional<std::string> UrlHost(const std::string& url);
/// "scheme://host[:port]" of an address; nothing when it has no host.
std::optional<std::string> UrlOrigin(const std::string& url);

}  // namespace kestrel::platform
