#pragma once
// The social-network adapter ("FB"): sign-in with its access token, shares to
// the timeline (links or photos, from image addresses or from bytes in the
// command's chunk) or to Messenger (a link or a card), game requests to
// friends, a capability query, extra read permissions, and the event
// "EVT_FACEBOOK_GAMEREQUEST_PULLUP" after a sign-in when the application was
// opened from a game request. Every share and invite gets exactly one answer
// {"code": 0 or -1, "body": ...}. Tokens never reach the log.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/Facebook.h"
#include "platform/sdk/core/SDKProxy.h"

namespace kestrel::platform::sdk {

inline constexpr const char* kFacebookVersion = "1.2.3";
inline constexpr const char* kFacebookBanner = "SDK_VER:FB=1.2.3";

/// The parts of a share command the adapter builds its content from.
struct FacebookShareParams {
  std::string platform, title, message, contentUrl;
  struct Media {
    std::string type;
    std::string url;              ///< "image_url"
    uint64_t index = 0, length = 0;  ///< "image_chunk"
    bool rangeValid = false;      ///< the range was given as two non-negative integers
  };
  std::vector<Media> media;
};

class SDKProxyFacebook final : public SDKProxyBase {
 public:
  static constexpr const char* kClassName = "SDKProxyFacebook";
  static constexpr const char* kName = "FB";
  static constexpr int64_t kInvalidParam = 5000001;
  static constexpr int64_t kShareCanceled = 5000002;

  void initSDK(TriSDKDelegate* delegate) override;
  std::string getSdkName() override { return kName; }
  void login(const Bytes& params) override;
  void logout(const Bytes& params) override;
  void cast(const std::string& type, const Bytes& params, const Bytes& chunk) override;
  Bytes sync_call(const std::string& type, const Bytes& params, const Bytes& chunk) override;
  void async_call(int32_t cid, const std::string& type, const Bytes& params, const Bytes& chunk) override;
  bool didFinishLaunchingWithOptions(const LaunchOptions& options) override;
  bool openURLWithOptions(const std::string& url, const LaunchOptions& options) override;
  bool openURLSourceApplication(const std::string& url, const std::string& sourceApplication,
                                const std::string& annotation) override;

  void initWithConfig(const Bytes& params);
  /// Keeps the first request id of a game-request address ("authorize#...").
  void handleOpenURLLink(const std::string& url);
  void handleGameRequestOnLogin();
  std::vector<std::string> requestPermissions() const;
  std::optional<std::string> lastRequestId() const;

  /// The share parameters of a command's JSON text (nothing when it is not an object).
  static std::optional<FacebookShareParams> ParseShareParams(const std::string& text);
  /// The first id of "request_ids" in the "target_url" of an opened address's "authorize#" part.
  static std::optional<std::string> GameRequestIdOf(const std::string& url);
  /// The bytes a chunk item selects; nothing when the range leaves the chunk.
  static std::optional<std::string> ChunkSlice(const std::string& chunk, uint64_t index, uint64_t length);

 private:
  void Share(int32_t cid, const std::string& params, const std::string& chunk);
  void ShowShare(FacebookDialog dialog, FacebookShareContent content, int32_t cid);
  void Invite(int32_t cid, const std::string& params);
  void ShareOutcome(const std::string& shareId, const FacebookDialogOutcome& outcome);
  void GameRequestOutcome(const FacebookDialogOutcome& outcome);
  void luaCallbackWithSuccess(bool success, int32_t cid, const nlohmann::json& body);

  mutable std::mutex mutex_;
  int32_t gameRequestCbid_ = 0;
  std::map<std::string, int32_t> shareCallback_;
  std::optional<std::string> lastRequestId_;
  std::vector<std::string> requestPermissions_ = {"public_profile"};
  uint64_t nextShareId_ = 1;
};

}  // namespace kestrel::platform::sdk
