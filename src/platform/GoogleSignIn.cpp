/*
 * SignIn and RestorePreviousSignIn only count the request; the outcome arrives when Finish is
 * called, which updates the users and then runs the delegate's handler. SignOut and
 * SetPreviousUser change the stored users without telling the handler. One mutex guards all the
 * state, and it is released before the handler runs.
 */
#include "platform/GoogleSignIn.h"

namespace kestrel::platform {

void GoogleSignInStandIn::SetPresentingViewController(ViewController* controller) {
  std::lock_guard<std::mutex> lock(mutex_);
  presenter_ = controller;
}

void GoogleSignInStandIn::SetDelegate(SignInHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = std::move(handler);
}

void GoogleSignInStandIn::SetClientId(const std::string& clientId) {
  std::lock_guard<std::mutex> lock(mutex_);
  clientId_ = clientId;
}

void GoogleSignInStandIn::SignIn() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++signIns_;
}

// Forgets the previous user as well as the current one, so HasPreviousSignIn is false afterwards
// and there is nothing left to restore.
void GoogleSignInStandIn::SignOut() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++signOuts_;
  current_.reset();
  previous_.reset();
}

bool GoogleSignInStandIn::HasPreviousSignIn() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return previous_.has_value();
}

void GoogleSignInStandIn::RestorePreviousSignIn() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++restores_;
}

std::optional<GoogleUser> GoogleSignInStandIn::CurrentUser() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

bool GoogleSignInStandIn::HandleUrl(const std::string& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Recorded before the prefix check, so handledUrls also lists URLs that no prefix claimed.
  urls_.push_back(url);
  for (const auto& p : prefixes_) {
    // Searching backwards from position 0 can only match at the start, which makes this a
    // starts-with test: with prefix "app:", "app:/done" is claimed and "my-app:/done" is not.
    if (url.rfind(p, 0) == 0) return true;
  }
  return false;
}

void GoogleSignInStandIn::SetPreviousUser(std::optional<GoogleUser> user) {
  std::lock_guard<std::mutex> lock(mutex_);
  previous_ = std::move(user);
}

void GoogleSignInStandIn::Finish(const std::optional<GoogleUser>& user, const std::optional<GoogleError>& error) {
  SignInHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An error wins over a user: if both are given, the stored users stay unchanged and the
    // handler below gets the error with no user. On success the user also becomes the previous
    // one, ready for a later restore.
    if (user && !error) current_ = previous_ = user;
    handler = handler_;
  }
  // Called on a copy with the lock released, so the handler may call CurrentUser or SignOut on
  // this object.
  if (handler) handler(error ? std::nullopt : user, error);
}

void GoogleSignInStandIn::ClaimUrlPrefix(const std::string& prefix) {
  std::lock_guard<std::mutex> lock(mutex_);
  prefixes_.insert(prefix);
}

std::string GoogleSignInStandIn::clientId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clientId_;
}

ViewController* GoogleSignInStandIn::presenter() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return presenter_;
}

int GoogleSignInStandIn::signIns() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return signIns_;
}

int GoogleSignInStandIn::signOuts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return signOuts_;
}

int GoogleSignInStandIn::restores() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return restores_;
}

std::vector<std::string> GoogleSignInStandIn::handledUrls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return urls_;
}

}  // namespace kestrel::platform
