#pragma once
// The real-time voice engine: channels joined by user account, local and
// remote audio switches, volumes, routing and profiles, and the engine's
// reports through its delegate. The engine numbers the users of a channel
// with unsigned ids and knows each one's account text.
//
// No engine is here: the stand-in kit creates one shared engine per slot,
// the engine records every call in order, answers account look-ups from what
// the test set, and the test sends the delegate's reports through it. The
// engine reports on the application's main thread, as the real one does.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

using RtcUid = uint32_t;

struct RtcUserInfo {
  RtcUid uid = 0;
  std::string userAccount;
};

struct RtcSpeakerVolume {
  RtcUid uid = 0;  ///< 0: the local user
  int volume = 0;
};

class IRtcEngineDelegate {
 public:
  virtual ~IRtcEngineDelegate() = default;
  virtual void didOccurError(int64_t code) = 0;
  virtual void connectionDidInterrupted() = 0;
  virtual void connectionDidLost() = 0;
  virtual void connectionDidBanned() = 0;
  virtual void didJoinChannel(const std::string& channel, RtcUid uid, int64_t elapsed) = 0;
  virtual void didRejoinChannel(const std::string& channel, RtcUid uid, int64_t elapsed) = 0;
  virtual void didLeaveChannelWithStats() = 0;
  virtual void didJoinedOfUid(RtcUid uid, int64_t elapsed) = 0;
  virtual void didOfflineOfUid(RtcUid uid, int64_t reason) = 0;
  virtual void reportAudioVolumeIndicationOfSpeakers(const std::vector<RtcSpeakerVolume>& speakers,
                                                     int totalVolume) = 0;
  virtual void didRegisteredLocalUser(const std::string& userAccount, RtcUid uid) = 0;
  virtual void didUpdatedUserInfo(const RtcUserInfo& info, RtcUid uid) = 0;
  virtual void didApiCallExecute(int64_t error, const std::string& api, const std::string& result) = 0;
};

class IRtcEngine {
 public:
  virtual ~IRtcEngine() = default;
  virtual int JoinChannelByUserAccount(const std::string& userAccount, const std::string& token,
                                       const std::string& channelId) = 0;
  virtual int LeaveChannel() = 0;
  virtual int EnableAudioVolumeIndication(int64_t interval, int smooth) = 0;
  virtual int MuteLocalAudioStream(bool mute) = 0;
  virtual int MuteRemoteAudioStream(RtcUid uid, bool mute) = 0;
  virtual int MuteAllRemoteAudioStreams(bool mute) = 0;
  virtual int SetEnableSpeakerphone(bool enable) = 0;
  virtual int SetParameters(const std::string& parameters) = 0;
  virtual int AdjustRecordingSignalVolume(int64_t volume) = 0;
  virtual int AdjustPlaybackSignalVolume(int64_t volume) = 0;
  virtual int SetDefaultAudioRouteToSpeakerphone(bool defaultToSpeaker) = 0;
  virtual int SetAudioProfile(int64_t profile, int64_t scenario) = 0;
  virtual int EnableLocalAudio(bool enable) = 0;
  virtual int SetChannelProfile(int64_t profile) = 0;
  virtual int SetClientRole(int64_t role) = 0;
  /// The account the engine knows for a user id; nothing when it knows none.
  virtual std::optional<RtcUserInfo> GetUserInfoByUid(RtcUid uid) = 0;
};

/// Makes the process's shared engine.
class IRtcEngineKit {
 public:
  virtual ~IRtcEngineKit() = default;
  /// The shared engine: created on the first call, later calls give the same
  /// engine with the new delegate.
  virtual std::shared_ptr<IRtcEngine> SharedEngineWithAppId(const std::string& appId,
                                                            IRtcEngineDelegate* delegate) = 0;
};

class RtcEngineStandIn final : public IRtcEngine {
 public:
  int JoinChannelByUserAccount(const std::string& userAccount, const std::string& token,
                               const std::string& channelId) override;
  int LeaveChannel() override;
  int EnableAudioVolumeIndication(int64_t interval, int smooth) override;
  int MuteLocalAudioStream(bool mute) override;
  int MuteRemoteAudioStream(RtcUid uid, bool mute) override;
  int MuteAllRemoteAudioStreams(bool mute) override;
  int SetEnableSpeakerphone(bool enable) override;
  int SetParameters(const std::string& parameters) override;
  int AdjustRecordingSignalVolume(int64_t volume) override;
  int AdjustPlaybackSignalVolume(int64_t volume) override;
  int SetDefaultAudioRouteToSpeakerphone(bool defaultToSpeaker) override;
  int SetAudioProfile(int64_t profile, int64_t scenario) override;
  int EnableLocalAudio(bool enable) override;
  int SetChannelProfile(int64_t profile) override;
  int SetClientRole(int64_t role) override;
  std::optional<RtcUserInfo> GetUserInfoByUid(RtcUid uid) override;

  /// Every call in order, as "name:arg:arg" ("join:p7:room", "muteRemote:7:1");
  /// the join's token is kept apart (tokens()).
  std::vector<std::string> calls() const;
  /// The calls from the `from`th on (none when there are no more).
  std::vector<std::string> callsSince(size_t from) const;
  std::vector<std::string> tokens() const;
  /// What GetUserInfoByUid answers for the id.
  void SetUserInfo(RtcUid uid, const std::string& userAccount);

  /// The delegate the engine reports to (the last one given to the kit).
  IRtcEngineDelegate* delegate() const;
  void SetDelegate(IRtcEngineDelegate* delegate);

 private:
  int Record(std::string call);
  mutable std::mutex mutex_;
  std::vector<std::string> calls_, tokens_;
  std::map<RtcUid, std::string> accounts_;
  IRtcEngineDelegate* delegate_ = nullptr;
};

class RtcEngineKitStandIn final : public IRtcEngineKit {
 public:
  std::shared_ptr<IRtcEngine> SharedEngineWithAppId(const std::string& appId, IRtcEngineDelegate* delegate) override;

  /// The engine once created, else null.
  std::shared_ptr<RtcEngineStandIn> engine() const;
  /// The application ids the kit was asked with, in order.
  std::vector<std::string> appIds() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<RtcEngineStandIn> engine_;
  std::vector<std::string> appIds_;
};

using RtcEngineKit = ServiceSlot<IRtcEngineKit, RtcEngineKitStandIn>;

}  // namespace kestrel::platform
