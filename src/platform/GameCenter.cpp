/*
 * State set through the setters waits behind one mutex until it is read or a callback is run. The
 * setters only store, so a change of sign-in state reaches the handler when Authenticate is
 * called. Both calls that run a callback copy what they need under the lock and call it after
 * release.
 */
#include "platform/GameCenter.h"

namespace kestrel::platform {

void GameCenterStandIn::SetAuthenticateHandler(AuthenticateHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = std::move(handler);
  // Counts installations, so replacing a handler adds one too.
  ++handlers_;
}

bool GameCenterStandIn::IsAuthenticated() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return authenticated_;
}

GamePlayer GameCenterStandIn::LocalPlayer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return player_;
}

void GameCenterStandIn::GenerateIdentityVerificationSignature(SignatureDone done) {
  IdentitySignature data;
  std::optional<std::string> error;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++requests_;
    data = signature_;
    error = signatureError_;
  }
  // The stored data is passed even when an error is set, so the receiver has to look at error
  // first.
  done(data, error);
}

void GameCenterStandIn::SetAuthenticated(bool authenticated) {
  std::lock_guard<std::mutex> lock(mutex_);
  authenticated_ = authenticated;
}

void GameCenterStandIn::SetPlayer(GamePlayer player) {
  std::lock_guard<std::mutex> lock(mutex_);
  player_ = std::move(player);
}

void GameCenterStandIn::SetSignature(IdentitySignature data) {
  std::lock_guard<std::mutex> lock(mutex_);
  signature_ = std::move(data);
}

void GameCenterStandIn::SetSignatureError(std::optional<std::string> error) {
  std::lock_guard<std::mutex> lock(mutex_);
  signatureError_ = std::move(error);
}

// Does not touch authenticated_ or player_; set them first if the handler is to see the new state.
// The handler runs outside the lock because std::mutex is not recursive, and a handler calling
// IsAuthenticated would block on it.
bool GameCenterStandIn::Authenticate(const std::optional<std::string>& signInScreen,
                                     const std::optional<std::string>& error) {
  AuthenticateHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handler = handler_;
  }
  if (!handler) return false;
  handler(signInScreen, error);
  return true;
}

int GameCenterStandIn::handlersInstalled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return handlers_;
}

int GameCenterStandIn::signatureRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

}  // namespace kestrel::platform
