#pragma once
// The platform's game-service sign-in for the local player: an
// authentication handler the platform calls whenever the sign-in state
// changes, and the identity-verification data a game server checks.
//
// The stand-in signs nobody in by itself: the test calls the installed
// handler (Authenticate) with a sign-in screen or an error, sets the player,
// and sets what the next signature request answers.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

struct GamePlayer {
  std::string playerId, displayName, alias;
  bool underage = false;
};

struct IdentitySignature {
  std::string publicKeyUrl;
  std::string signature, salt;  ///< raw bytes
  uint64_t timestamp = 0;
};

class IGameCenter {
 public:
  /// A sign-in screen to present (its name) or an error (its debug description).
  using AuthenticateHandler =
      std::function<void(const std::optional<std::string>& signInScreen, const std::optional<std::string>& error)>;
  using SignatureDone = std::function<void(const IdentitySignature& data, const std::optional<std::string>& error)>;
  virtual ~IGameCenter() = default;
  virtual void SetAuthenticateHandler(AuthenticateHandler handler) = 0;
  virtual bool IsAuthenticated() const = 0;
  virtual GamePlayer LocalPlayer() const = 0;
  virtual void GenerateIdentityVerificationSignature(SignatureDone done) = 0;
};

class GameCenterStandIn final : public IGameCenter {
 public:
  void SetAuthenticateHandler(AuthenticateHandler handler) override;
  bool IsAuthenticated() const override;
  GamePlayer LocalPlayer() const override;
  /// Answers at once with the data or error set below.
  void GenerateIdentityVerificationSignature(SignatureDone done) override;

  void SetAuthenticated(bool authenticated);
  void SetPlayer(GamePlayer player);
  void SetSignature(IdentitySignature data);
  void SetSignatureError(std::optional<std::string> error);
  /// Calls the installed handler as the platform would; false when none is installed.
  bool Authenticate(const std::optional<std::string>& signInScreen, const std::optional<std::string>& error);
  int handlersInstalled() const;
  int signatureRequests() const;

 private:
  mutable std::mutex mutex_;
  AuthenticateHandler handler_;
  int handlers_ = 0, requests_ = 0;
  bool authenticated_ = false;
  GamePlayer player_;
  IdentitySignature signature_;
  std::optional<std::string> signatureError_;
};

using GameCenterService = ServiceSlot<IGameCenter, GameCenterStandIn>;

}  // namespace kestrel::platform
