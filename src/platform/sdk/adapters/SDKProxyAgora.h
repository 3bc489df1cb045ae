#pragma once
// The voice-chat adapter ("AGORA"): the scripts create the voice engine,
// tune it, join and leave channels and mute voices with one-way commands;
// the engine's reports come back as events. Scripts know players by their
// player id, the engine by its user ids: the adapter joins with the player
// id as account and keeps both directions of the map from the engine's
// account reports, so commands and events speak player ids.
//
// Commands and engine reports arrive on the main thread; the adapter takes
// no lock.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/RtcEngine.h"
#include "platform/sdk/core/SDKProxy.h"

namespace kestrel::platform::sdk {

inline constexpr const char* kAgoraVersion = "2.0.5";
inline constexpr const char* kAgoraBanner = "SDK_VER:AGORA=2.0.5";

class SDKProxyAgora final : public SDKProxyBase, public IRtcEngineDelegate {
 public:
  static constexpr const char* kClassName = "SDKProxyAgora";
  static constexpr const char* kName = "AGORA";

  void initSDK(TriSDKDelegate* delegate) override;
  std::string getSdkName() override { return kName; }
  void cast(const std::string& type, const Bytes& params, const Bytes& chunk) override;
  Bytes sync_call(const std::string& type, const Bytes& params, const Bytes& chunk) override;

  void didOccurError(int64_t code) override;
  void connectionDidInterrupted() override;
  void connectionDidLost() override;
  void connectionDidBanned() override;
  void didJoinChannel(const std::string& channel, RtcUid uid, int64_t elapsed) override;
  void didRejoinChannel(const std::string& channel, RtcUid uid, int64_t elapsed) override;
  void didLeaveChannelWithStats() override;
  void didJoinedOfUid(RtcUid uid, int64_t elapsed) override;
  void didOfflineOfUid(RtcUid uid, int64_t reason) override;
  void reportAudioVolumeIndicationOfSpeakers(const std::vector<RtcSpeakerVolume>& speakers, int totalVolume) override;
  void didRegisteredLocalUser(const std::string& userAccount, RtcUid uid) override;
  void didUpdatedUserInfo(const RtcUserInfo& info, RtcUid uid) override;
  void didApiCallExecute(int64_t error, const std::string& api, const std::string& result) override;

 private:
  void Event(const std::string& type, const nlohmann::json& payload);
  void Remember(const std::string& account, RtcUid uid);
  /// The player id the engine's account reports gave the user id.
  std::optional<std::string> PlayerOf(RtcUid uid) const;
  void JoinEvent(const char* type, const std::string& channel, RtcUid uid, int64_t elapsed);

  std::shared_ptr<IRtcEngine> engine_;
  std::string appId_;
  std::map<std::string, std::string> uidToPlayerId_;
  std::map<std::string, std::string> playerToUid_;
};

}  // namespace kestrel::platform::sdk
