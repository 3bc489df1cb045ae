#pragma once
// The account sign-in kit's shared sign-in object: configuration, the
// interactive sign-in and sign-out, the previous sign-in and its restore, the
// current user, and URLs coming back from the sign-in flow. Results arrive
// through the delegate (a sign-in ends with a user or an error).
//
// The stand-in signs nobody in by itself: the test ends a sign-in or a
// restore with a user or an error, sets the previous sign-in and the URLs it
// claims.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

class ViewController;

struct GoogleProfile {
  std::string name;
  std::optional<std::string> email, familyName, givenName;
};

struct GoogleUser {
  std::string userId;
  std::string idToken;
  std::optional<GoogleProfile> profile;
};

struct GoogleError {
  int64_t code = 0;
  std::string description;
};

class IGoogleSignIn {
 public:
  using SignInHandler = std::function<void(const std::optional<GoogleUser>& user, const std::optional<GoogleError>& error)>;
  virtual ~IGoogleSignIn() = default;
  virtual void SetPresentingViewController(ViewController* controller) = 0;
  /// The delegate's sign-in callback (a user or an error).
  virtual void SetDelegate(SignInHandler handler) = 0;
  virtual void SetClientId(const std::string& clientId) = 0;
  virtual void SignIn() = 0;
  virtual void SignOut() = 0;
  virtual bool HasPreviousSignIn() const = 0;
  /// Completes later through the delegate.
  virtual void RestorePreviousSignIn() = 0;
  virtual std::optional<GoogleUser> CurrentUser() const = 0;
  virtual bool HandleUrl(const std::string& url) = 0;
};

class GoogleSignInStandIn final : public IGoogleSignIn {
 public:
  void SetPresentingViewController(ViewController* controller) override;
  void SetDelegate(SignInHandler handler) override;
  void SetClientId(const std::string& clientId) override;
  void SignIn() override;
  void SignOut() override;
  bool HasPreviousSignIn() const override;
  void RestorePreviousSignIn() override;
  std::optional<GoogleUser> CurrentUser() const override;
  bool HandleUrl(const std::string& url) override;

  /// A previous sign-in of this user, restorable later.
  void SetPreviousUser(std::optional<GoogleUser> user);
  /// Ends the pending sign-in or restore as the kit would; a user becomes the current one.
  void Finish(const std::optional<GoogleUser>& user, const std::optional<GoogleError>& error);
  void ClaimUrlPrefix(const std::string& prefix);

  std::string clientId() const;
  ViewController* presenter() const;
  int signIns() const;
  int signOuts() const;
  int restores() const;
  std::vector<std::string> handledUrls() const;

 private:
  mutable std::mutex mutex_;
  ViewController* presenter_ = nullptr;
  SignInHandler handler_;
  std::string clientId_;
  std::optional<GoogleUser> previous_, current_;
  std::set<std::string> prefixes_;
  std::vector<std::string> urls_;
  int signIns_ = 0, signOuts_ = 0, restores_ = 0;
};

using GoogleSignIn = ServiceSlot<IGoogleSignIn, GoogleSignInStandIn>;

}  // namespace kestrel::platform
