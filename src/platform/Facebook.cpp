/*
 * Keeps logins, dialogs and graph requests pending until a matching Finish call supplies their
 * outcome, while the deferred app link is answered at once from preset values. Logins and graph
 * requests end in the order they were made, whereas dialogs end by index in any order. Callbacks
 * run on the thread that triggers them and after the mutex is released, so they may call back into
 * this object. The history lists only grow, apart from the open flag that a finished dialog loses.
 */
#include "platform/Facebook.h"

#include "platform/ViewController.h"

namespace kestrel::platform {

void FacebookStandIn::LogIn(const std::vector<std::string>& permissions, LoginHandler done) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Two lists because they live differently: logins_ is the lasting history, while pendingLogins_
  // loses its front entry with each FinishLogin.
  logins_.push_back(permissions);
  pendingLogins_.push_back(std::move(done));
}

void FacebookStandIn::LogOut() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the count changes; ClearCurrentAccessToken is what empties token_.
  ++logOuts_;
}

std::optional<FacebookAccessToken> FacebookStandIn::CurrentAccessToken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return token_;
}

void FacebookStandIn::ClearCurrentAccessToken() {
  std::lock_guard<std::mutex> lock(mutex_);
  token_.reset();
}

// No profile is stored here, so there is nothing to clear.
void FacebookStandIn::ClearCurrentProfile() {}

bool FacebookStandIn::CanShow(FacebookDialog dialog) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = cannotShow_.find(dialog);
  // A kind missing from the map can be shown, which makes every kind showable until SetCanShow
  // adds an entry.
  return it == cannotShow_.end() || !it->second;
}

std::optional<FacebookError> FacebookStandIn::ShowShareDialog(FacebookDialog dialog, const FacebookShareContent& content,
                                                              ViewController* presenter, DialogDelegate delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A refused dialog returns before anything is recorded: it takes no index in shownDialogs and
  // its delegate is dropped uncalled.
  if (auto it = cannotShow_.find(dialog); it != cannotShow_.end() && it->second) return it->second;
  ShownDialog shown;
  shown.dialog = dialog;
  shown.content = content;
  // Only the name is copied, so the controller may be destroyed while the dialog is open. A null
  // presenter leaves the name empty.
  if (presenter) shown.presenter = presenter->name();
  dialogs_.push_back(std::move(shown));
  // delegates_ runs parallel to dialogs_: entry i of one belongs to entry i of the other. Both
  // must be appended under the same lock, or FinishDialog would call the wrong delegate.
  delegates_.push_back(std::move(delegate));
  return std::nullopt;
}

std::optional<FacebookError> FacebookStandIn::ShowGameRequestDialog(const FacebookGameRequest& request,
                                                                    DialogDelegate delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Game requests share the refusal map and the dialog list with the other kinds, so their indexes
  // are interleaved: a share followed by a game request gives 0 and 1.
  if (auto it = cannotShow_.find(FacebookDialog::GameRequest); it != cannotShow_.end() && it->second) return it->second;
  ShownDialog shown;
  shown.dialog = FacebookDialog::GameRequest;
  shown.request = request;
  dialogs_.push_back(std::move(shown));
  delegates_.push_back(std::move(delegate));
  return std::nullopt;
}

void FacebookStandIn::GraphRequest(const std::string& path, GraphHandler done) {
  std::lock_guard<std::mutex> lock(mutex_);
  graphPaths_.push_back(path);
  pendingGraphs_.push_back(std::move(done));
}

bool FacebookStandIn::DidFinishLaunching(const std::map<std::string, std::string>&) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++launches_;
  return true;
}

bool FacebookStandIn::OpenUrl(const std::string& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  urls_.push_back(url);
  return openUrlAnswer_;
}

void FacebookStandIn::FetchDeferredAppLink(AppLinkHandler done) {
  std::optional<std::string> url;
  std::optional<FacebookError> error;
  {
    // The preset answer is copied under the lock and handed over outside it. The handler therefore
    // runs before this call returns, and a later SetDeferredAppLink affects only later fetches.
    std::lock_guard<std::mutex> lock(mutex_);
    ++appLinkFetches_;
    url = appLink_;
    error = appLinkError_;
  }
  done(url, error);
}

void FacebookStandIn::SetCanShow(FacebookDialog dialog, bool can, FacebookError error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (can) {
    // Erasing the entry restores the default of being showable, and the `error` argument is
    // ignored in that case.
    cannotShow_.erase(dialog);
  } else {
    cannotShow_[dialog] = error;
  }
}

bool FacebookStandIn::FinishLogin(bool cancelled, const std::optional<FacebookError>& error, FacebookAccessToken token) {
  LoginHandler done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pendingLogins_.empty()) return false;
    done = std::move(pendingLogins_.front());
    pendingLogins_.erase(pendingLogins_.begin());
    // The token is stored before the handler runs, so a handler that reads CurrentAccessToken sees
    // the new one. A cancelled or failed login keeps whatever token was there.
    if (!cancelled && !error) token_ = std::move(token);
  }
  done(cancelled, error);
  return true;
}

bool FacebookStandIn::FinishDialog(size_t index, const FacebookDialogOutcome& outcome) {
  DialogDelegate delegate;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The open flag lets each dialog end once. With three shown, finishing 1 leaves 0 and 2 open,
    // and a second finish of 1 returns false.
    if (index >= dialogs_.size() || !dialogs_[index].open) return false;
    dialogs_[index].open = false;
    // The slot is emptied by the move but not erased, because erasing it would shift the indexes
    // of later dialogs.
    delegate = std::move(delegates_[index]);
  }
  if (delegate) delegate(outcome);
  return true;
}

bool FacebookStandIn::FinishGraph(const std::string& resultJson, const std::optional<FacebookError>& error) {
  GraphHandler done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pendingGraphs_.empty()) return false;
    // Only the handler leaves the queue; the path stays in graphPaths_ for the test to check.
    done = std::move(pendingGraphs_.front());
    pendingGraphs_.erase(pendingGraphs_.begin());
  }
  done(resultJson, error);
  return true;
}

void FacebookStandIn::SetOpenUrlAnswer(bool answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  openUrlAnswer_ = answer;
}

void FacebookStandIn::SetDeferredAppLink(std::optional<std::string> url, std::optional<FacebookError> error) {
  std::lock_guard<std::mutex> lock(mutex_);
  appLink_ = std::move(url);
  appLinkError_ = std::move(error);
}

std::vector<std::vector<std::string>> FacebookStandIn::loginPermissions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return logins_;
}

int FacebookStandIn::logOuts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return logOuts_;
}

std::vector<FacebookStandIn::ShownDialog> FacebookStandIn::shownDialogs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dialogs_;
}

std::vector<std::string> FacebookStandIn::graphPaths() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return graphPaths_;
}

std::vector<std::string> FacebookStandIn::openedUrls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return urls_;
}

int FacebookStandIn::launches() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return launches_;
}

int FacebookStandIn::appLinkFetches() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return appLinkFetches_;
}

}  // namespace kestrel::platform
