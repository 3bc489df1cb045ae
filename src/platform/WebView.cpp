/*
 * Splits addresses into scheme, host and port, and simulates a web view by recording what it is
 * given and replaying navigations to a delegate. Load stores the request and hands its address to
 * Navigate, which asks the delegate for permission, updates address and title, and reports the
 * result. Recorded state sits behind one mutex per view, and delegate or completion callbacks run
 * with that mutex released, because they may call back into the view. The kit has its own mutex
 * for the shared cookies and the last view.
 */
#include "platform/WebView.h"

#include <algorithm>

namespace kestrel::platform {

namespace {

struct UrlParts {
  std::string scheme, host, port;
};

std::optional<UrlParts> Split(const std::string& url) {
  size_t colon = url.find("://");
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  UrlParts p;
  p.scheme = url.substr(0, colon);
  if (p.scheme.find_first_of("/?#") != std::string::npos) return std::nullopt;
  size_t start = colon + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  // A bracketed IPv6 host contains colons of its own, so the port is looked for only after the
  // closing bracket.
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    p.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size() && authority[close + 1] == ':') p.port = authority.substr(close + 2);
  } else {
    size_t portAt = authority.find(':');
    p.host = authority.substr(0, portAt);
    if (portAt != std::string::npos) p.port = authority.substr(portAt + 1);
  }
  if (p.host.empty()) return std::nullopt;
  return p;
}

}  // namespace

std::optional<std::string> UrlHost(const std::string& url) {
  auto p = Split(url);
  if (!p) return std::nullopt;
  return p->host;
}

std::optional<std::string> UrlOrigin(const std::string& url) {
  auto p = Split(url);
  if (!p) return std::nullopt;
  return p->scheme + "://" + p->host + (p->port.empty() ? "" : ":" + p->port);
}

// --- web kit -----------------------------------------------------------------------

std::shared_ptr<IWebView> WebKitStandIn::CreateWebView() {
  auto view = std::make_shared<WebViewStandIn>();
  std::lock_guard<std::mutex> lock(mutex_);
  // Held weakly: the kit does not keep a view alive, and last() turns null once its owners let go.
  last_ = view;
  return view;
}

std::vector<WebCookie> WebKitStandIn::SharedCookiesFor(const std::string& url) const {
  std::optional<std::string> host = UrlHost(url);
  if (!host) return {};
  std::lock_guard<std::mutex> lock(mutex_);
  // The host must match exactly: cookies stored for "b.c" are not found for an address on "a.b.c".
  auto it = cookies_.find(*host);
  return it == cookies_.end() ? std::vector<WebCookie>{} : it->second;
}

void WebKitStandIn::SetSharedCookies(const std::string& host, std::vector<WebCookie> cookies) {
  std::lock_guard<std::mutex> lock(mutex_);
  cookies_[host] = std::move(cookies);
}

std::shared_ptr<WebViewStandIn> WebKitStandIn::last() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_.lock();
}

// --- web view ------------------------------------------------------------------------

void WebViewStandIn::SetDelegate(IWebViewDelegate* delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Not owned: the delegate must outlive its use here or be cleared with a null pointer first.
  delegate_ = delegate;
}

IWebViewDelegate* WebViewStandIn::delegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return delegate_;
}

void WebViewStandIn::AddScriptMessageHandler(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  handlers_.push_back(name);
}

void WebViewStandIn::RemoveScriptMessageHandler(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Adding does not check for duplicates, and this removes every entry of that name, so one
  // removal undoes repeated adds.
  std::erase(handlers_, name);
}

void WebViewStandIn::SetCookie(const WebCookie& cookie) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Name, domain and path together identify a cookie. Setting it again replaces the old entry and
  // moves it to the end of the list.
  std::erase_if(cookies_, [&](const WebCookie& c) {
    return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
  });
  cookies_.push_back(cookie);
}

void WebViewStandIn::Load(const WebRequestSpec& request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before the delegate is asked, so a load it refuses still appears in loads().
    loads_.push_back(request);
    stopped_ = false;
  }
  Navigate(request.url);
}

void WebViewStandIn::LoadHtml(const std::string& html) {
  std::lock_guard<std::mutex> lock(mutex_);
  html_.push_back(html);
  // Changes the address directly, without a policy question or any start or finish callback; the
  // title stays as it was.
  url_ = "about:blank";
}

void WebViewStandIn::StopLoading() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
}

void WebViewStandIn::EvaluateJavaScript(const std::string& source,
                                        std::function<void(const std::optional<std::string>&)> done) {
  std::optional<std::string> error;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    evaluated_.push_back(source);
    error = evaluationError_;
  }
  // The error was copied under the lock and the callback runs after it is released, so the
  // callback can evaluate another script without deadlocking.
  if (done) done(error);
}

void WebViewStandIn::SetTransparent(bool clear) {
  std::lock_guard<std::mutex> lock(mutex_);
  transparent_ = clear;
}

std::optional<std::string> WebViewStandIn::Url() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return url_;
}

std::string WebViewStandIn::Title() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return title_;
}

bool WebViewStandIn::Navigate(const std::string& url, const std::string& title, bool fail) {
  // Read once, so a single navigation reports to the same delegate throughout, even if a callback
  // installs another.
  IWebViewDelegate* d = delegate();
  // A refusal returns before anything changes: address and title keep their old values and no
  // further callback follows.
  if (d && !d->decidePolicyForNavigation(url.empty() ? std::nullopt : std::optional<std::string>(url))) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    url_ = url;
  }
  if (d) d->didStartNavigation();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set between the two callbacks: didStartNavigation still sees the old title with the new
    // address, while the finish or failure callback sees both new.
    title_ = title;
  }
  if (d) fail ? d->didFailNavigation() : d->didFinishNavigation();
  return true;
}

bool WebViewStandIn::Post(const WebScriptMessage& message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(handlers_.begin(), handlers_.end(), message.handlerName) == handlers_.end()) return false;
  }
  if (IWebViewDelegate* d = delegate()) d->didReceiveScriptMessage(message);
  return true;
}

void WebViewStandIn::TerminateContentProcess() {
  if (IWebViewDelegate* d = delegate()) d->webContentProcessDidTerminate();
}

std::vector<WebRequestSpec> WebViewStandIn::loads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loads_;
}

std::vector<std::string> WebViewStandIn::htmlLoads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return html_;
}

std::vector<std::string> WebViewStandIn::evaluated() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return evaluated_;
}

std::vector<WebCookie> WebViewStandIn::cookies() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cookies_;
}

std::vector<std::string> WebViewStandIn::handlers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return handlers_;
}

bool WebViewStandIn::transparent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return transparent_;
}

bool WebViewStandIn::stopped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_;
}

void WebViewStandIn::SetEvaluationError(std::optional<std::string> error) {
  std::lock_guard<std::mutex> lock(mutex_);
  evaluationError_ = std::move(error);
}

}  // namespace kestrel::platform
