#pragma once
// Signs the client in once the lobby connection is up, then relays the
// session's account pushes. States: 0 not signed in (also after the
// connection closed), 1 started, 2 request 9 sent (sign-in text only), 3
// request 10 sent (session text), 4 session text accepted and the sign-in
// report (103) sent, 5 signed in, 6 cannot sign in (no texts, or the report
// was refused). It owns the handlers of 22 lobby tags, which the game
// application hub attaches and detaches.
//
// The sign-in and session texts are credentials: they are never logged,
// shown or stored beyond this object. Main thread only.

#include <any>
#include <functional>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "battle/match/ScriptRecords.h"
#include "core/Callback.h"
#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"
#include "script/LuaValue.h"

namespace kestrel::app {

class LoginManager final : public Singleton<LoginManager>, public net::LobbyHandlerSet {
 public:
  static constexpr int kSignedIn = 5;
  static constexpr int kCannotSignIn = 6;
  static constexpr int kAlertText = 53409;
  static constexpr int kAlertButton = 53204;
  static constexpr int kWaitViewLayer = 10;

  /// The connection events, then the 22 tag handlers.
  void AddLobbyHandlers() override;
  void RemoveLobbyHandlers() override;

  void OnLobbyConnected();
  void OnLobbyDisconnected();
  void SendSignInReport();
  void Send112(const std::string& text);
  void Send109(int64_t value);
  void Send108(int64_t value, std::function<void()> callback);
  /// Takes the value stored under the key by the sign-in reply; empty when there is none.
  std::any TakeValue(const std::string& key);
  bool CheckKey(const std::string& key) const;

  int GetState() const { return state_; }
  void SetState(int state) { state_ = state; }
  void SetAccount(std::string account) { account_ = std::move(account); }
  void SetToken(std::string token) { token_ = std::move(token); }
  /// The client version the scripts report: the sign-in report carries its
  /// dotted text (else the update flow's version text) and its first text.
  void SetAppVersion(std::optional<battle::AppVersion> version) { appVersion_ = std::move(version); }
  const std::optional<battle::AppVersion>& GetAppVersion() const { return appVersion_; }
  /// The scripts' two sign-in options, kept for them.
  void SetLoginOptions(bool flag, script::LuaValue object) {
    optionFlag_ = flag;
    optionObject_ = std::move(object);
  }
  bool GetOptionFlag() const { return optionFlag_; }
  const script::LuaValue& GetOptionObject() const { return optionObject_; }
  bool HasAccount() const { return !account_.empty(); }
  bool HasToken() const { return !token_.empty(); }
  int64_t GetAccountNumber() const { return accountNumber_; }
  /// The result code of the last refused session text (tag 10), 0 when none was refused.
  int64_t LastRefusal() const { return lastRefusal_; }
  /// The result of the last refused sign-in report (tag 103), 0 when none was refused.
  int64_t LastReportRefusal() const { return lastReportRefusal_; }
  const std::map<std::string, int64_t>& Values() const { return values_; }

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<LoginManager>;
  LoginManager();
  void OnSessionReply(net::TaggedMessage& message);
  void OnSignInReply(net::TaggedMessage& message);
  void OnPush(int tag, net::TaggedMessage& message);

  int state_ = 0;
  std::string account_;
  std::optional<battle::AppVersion> appVersion_;
  std::string token_;
  bool optionFlag_ = false;
  script::LuaValue optionObject_;
  int64_t accountNumber_ = 0;
  int64_t lastRefusal_ = 0;
  int64_t lastReportRefusal_ = 0;
  std::map<std::string, int64_t> values_;
  Callback<> onConnected_, onDisconnected_;
};

/// The empty type beside the login manager that the scripts can create.
class LoginManagerTag final : public Singleton<LoginManagerTag> {
 private:
  friend class Singleton<LoginManagerTag>;
  LoginManagerTag() = default;
};

}  // namespace kestrel::app
