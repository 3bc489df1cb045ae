#pragma once
// The social network's kit: the login manager with its access token and
// profile, the share, message and game-request dialogs (whether they can
// show, their validation, their outcome), graph requests, the kit's
// application-delegate answers and the deferred app link.
//
// The stand-in shows nothing: it keeps every login, dialog and graph request
// it was asked for, and the test answers them (FinishLogin, FinishDialog,
// FinishGraph), sets which dialogs can show and what the kit answers.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

class ViewController;

struct FacebookAccessToken {
  std::string token, userId;
};

struct FacebookError {
  int64_t code = 0;
  std::optional<std::string> description;  ///< the localized description, when the error has one
};

enum class FacebookDialog { Share, Message, GameRequest };

/// What a share or message dialog carries.
struct FacebookShareContent {
  enum class Kind { Link, Photos, MessengerCard };
  Kind kind = Kind::Link;
  std::string shareId;  ///< unique per content
  std::string contentUrl;
  std::vector<std::string> photos;  ///< image bytes, in order
  // A Messenger card.
  std::string title, subtitle;
  std::optional<std::string> imageUrl;
  std::optional<std::string> buttonTitle, buttonUrl;
};

struct FacebookGameRequest {
  std::string message, title, data;
};

struct FacebookDialogOutcome {
  enum class Kind { Completed, Failed, Cancelled };
  Kind kind = Kind::Completed;
  std::string resultsJson = "{}";  ///< the dialog's results object
  FacebookError error;
};

class IFacebook {
 public:
  /// A login ends with a result (cancelled or not) or an error.
  using LoginHandler = std::function<void(bool cancelled, const std::optional<FacebookError>& error)>;
  using DialogDelegate = std::function<void(const FacebookDialogOutcome& outcome)>;
  using GraphHandler = std::function<void(const std::string& resultJson, const std::optional<FacebookError>& error)>;
  using AppLinkHandler = std::function<void(const std::optional<std::string>& url, const std::optional<FacebookError>& error)>;
  virtual ~IFacebook() = default;

  virtual void LogIn(const std::vector<std::string>& permissions, LoginHandler done) = 0;
  virtual void LogOut() = 0;
  virtual std::optional<FacebookAccessToken> CurrentAccessToken() const = 0;
  virtual void ClearCurrentAccessToken() = 0;
  virtual void ClearCurrentProfile() = 0;

  /// Whether a dialog of this kind can be shown now.
  virtual bool CanShow(FacebookDialog dialog) const = 0;
  /// Shows a share or message dialog; nothing when shown (the outcome comes
  /// through `delegate`), the validation error when it cannot show.
  virtual std::optional<FacebookError> ShowShareDialog(FacebookDialog dialog, const FacebookShareContent& content,
                                                      ViewController* presenter, DialogDelegate delegate) = 0;
  virtual std::optional<FacebookError> ShowGameRequestDialog(const FacebookGameRequest& request,
                                                            DialogDelegate delegate) = 0;

  virtual void GraphRequest(const std::string& path, GraphHandler done) = 0;

  virtual bool DidFinishLaunching(const std::map<std::string, std::string>& options) = 0;
  virtual bool OpenUrl(const std::string& url) = 0;
  virtual void FetchDeferredAppLink(AppLinkHandler done) = 0;
};

class FacebookStandIn final : public IFacebook {
 public:
  struct ShownDialog {
    FacebookDialog dialog = FacebookDialog::Share;
    FacebookShareContent content;
    FacebookGameRequest request;
    std::string presenter;
    bool open = true;
  };

  void LogIn(const std::vector<std::string>& permissions, LoginHandler done) override;
  void LogOut() override;
  std::optional<FacebookAccessToken> CurrentAccessToken() const override;
  void ClearCurrentAccessToken() override;
  void ClearCurrentProfile() override;
  bool CanShow(FacebookDialog dialog) const override;
  std::optional<FacebookError> ShowShareDialog(FacebookDialog dialog, const FacebookShareContent& content,
                                              ViewController* presenter, DialogDelegate delegate) override;
  std::optional<FacebookError> ShowGameRequestDialog(const FacebookGameRequest& request, DialogDelegate delegate) override;
  void GraphRequest(const std::string& path, GraphHandler done) override;
  bool DidFinishLaunching(const std::map<std::string, std::string>& options) override;
  bool OpenUrl(const std::string& url) override;
  void FetchDeferredAppLink(AppLinkHandler done) override;

  /// Dialogs of this kind can show (all can at first); otherwise showing fails with `error`.
  void SetCanShow(FacebookDialog dialog, bool can, FacebookError error = {});
  /// Ends the oldest pending login; a successful one sets the access token.
  bool FinishLogin(bool cancelled, const std::optional<FacebookError>& error, FacebookAccessToken token = {});
  /// Ends the open dialog `index` (of shownDialogs).
  bool FinishDialog(size_t index, const FacebookDialogOutcome& outcome);
  /// Ends the oldest graph request.
  bool FinishGraph(const std::string& resultJson, const std::optional<FacebookError>& error = std::nullopt);
  void SetOpenUrlAnswer(bool answer);
  void SetDeferredAppLink(std::optional<std::string> url, std::optional<FacebookError> error = std::nullopt);

  std::vector<std::vector<std::string>> loginPermissions() const;
  int logOuts() const;
  std::vector<ShownDialog> shownDialogs() const;
  std::vector<std::string> graphPaths() const;
  std::vector<std::string> openedUrls() const;
  int launches() const;
  int appLinkFetches() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::vector<std::string>> logins_;
  std::vector<LoginHandler> pendingLogins_;
  std::optional<FacebookAccessToken> token_;
  int logOuts_ = 0;
  std::map<FacebookDialog, std::optional<FacebookError>> cannotShow_;
  std::vector<ShownDialog> dialogs_;
  std::vector<DialogDelegate> delegates_;
  std::vector<std::string> graphPaths_;
  std::vector<GraphHandler> pendingGraphs_;
  std::vector<std::string> urls_;
  bool openUrlAnswer_ = false;
  int launches_ = 0, appLinkFetches_ = 0;
  std::optional<std::string> appLink_;
  std::optional<FacebookError> appLinkError_;
};

using FacebookKit = ServiceSlot<IFacebook, FacebookStandIn>;

}  // namespace kestrel::platform
