/*
 * Turns each engine call into one line of text in a shared journal and answers 0 where a result
 * code is due; no audio is touched. The kit creates the engine at the first request and hands out
 * the same one afterwards, replacing its delegate each time. Account look-ups are answered from a
 * table filled through SetUserInfo, and the lists are returned as copies taken under the lock.
 */
#include "platform/RtcEngine.h"

namespace kestrel::platform {

namespace {
std::string Flag(bool on) { return on ? "1" : "0"; }
}  // namespace

// Takes the mutex itself, and the mutex is not recursive, so a caller must not hold it.
int RtcEngineStandIn::Record(std::string call) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(std::move(call));
  return 0;
}

int RtcEngineStandIn::JoinChannelByUserAccount(const std::string& userAccount, const std::string& token,
                                               const std::string& channelId) {
  {
    // This lock has to end before Record runs, which takes the same mutex; one lock around both
    // would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    tokens_.push_back(token);
  }
  return Record("join:" + userAccount + ":" + channelId);
}

int RtcEngineStandIn::LeaveChannel() { return Record("leave"); }

int RtcEngineStandIn::EnableAudioVolumeIndication(int64_t interval, int smooth) {
  return Record("volumeIndication:" + std::to_string(interval) + ":" + std::to_string(smooth));
}

int RtcEngineStandIn::MuteLocalAudioStream(bool mute) { return Record("muteLocal:" + Flag(mute)); }

int RtcEngineStandIn::MuteRemoteAudioStream(RtcUid uid, bool mute) {
  return Record("muteRemote:" + std::to_string(uid) + ":" + Flag(mute));
}

int RtcEngineStandIn::MuteAllRemoteAudioStreams(bool mute) { return Record("muteAllRemote:" + Flag(mute)); }

int RtcEngineStandIn::SetEnableSpeakerphone(bool enable) { return Record("speakerphone:" + Flag(enable)); }

int RtcEngineStandIn::SetParameters(const std::string& parameters) { return Record("parameters:" + parameters); }

int RtcEngineStandIn::AdjustRecordingSignalVolume(int64_t volume) {
  return Record("recordingVolume:" + std::to_string(volume));
}

int RtcEngineStandIn::AdjustPlaybackSignalVolume(int64_t volume) {
  return Record("playbackVolume:" + std::to_string(volume));
}

int RtcEngineStandIn::SetDefaultAudioRouteToSpeakerphone(bool defaultToSpeaker) {
  return Record("defaultRouteToSpeaker:" + Flag(defaultToSpeaker));
}

int RtcEngineStandIn::SetAudioProfile(int64_t profile, int64_t scenario) {
  return Record("audioProfile:" + std::to_string(profile) + ":" + std::to_string(scenario));
}

int RtcEngineStandIn::EnableLocalAudio(bool enable) { return Record("localAudio:" + Flag(enable)); }

int RtcEngineStandIn::SetChannelProfile(int64_t profile) { return Record("channelProfile:" + std::to_string(profile)); }

int RtcEngineStandIn::SetClientRole(int64_t role) { return Record("clientRole:" + std::to_string(role)); }

// Writes the journal entry directly instead of through Record, because the lock is already held
// for the look-up. The query is recorded even when the id is unknown.
std::optional<RtcUserInfo> RtcEngineStandIn::GetUserInfoByUid(RtcUid uid) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back("userInfo:" + std::to_string(uid));
  auto it = accounts_.find(uid);
  if (it == accounts_.end()) return std::nullopt;
  return RtcUserInfo{uid, it->second};
}

std::vector<std::string> RtcEngineStandIn::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

// `from` counts from zero, so a size taken from calls() earlier selects just what came after it:
// with "join:p7:room" and "leave" recorded, 1 gives "leave".
std::vector<std::string> RtcEngineStandIn::callsSince(size_t from) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Keeps the start iterator below from passing end() when `from` lies beyond the journal.
  if (from >= calls_.size()) return {};
  return std::vector<std::string>(calls_.begin() + static_cast<std::ptrdiff_t>(from), calls_.end());
}

std::vector<std::string> RtcEngineStandIn::tokens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tokens_;
}

void RtcEngineStandIn::SetUserInfo(RtcUid uid, const std::string& userAccount) {
  std::lock_guard<std::mutex> lock(mutex_);
  accounts_[uid] = userAccount;
}

IRtcEngineDelegate* RtcEngineStandIn::delegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return delegate_;
}

// The pointer is stored without ownership, so the delegate must outlive its use here or be
// replaced, with null if need be.
void RtcEngineStandIn::SetDelegate(IRtcEngineDelegate* delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = delegate;
}

// The application id is recorded but does not select an engine: a second id still gets the first
// engine. The kit's lock is held while SetDelegate takes the engine's; the engine never takes the
// kit's, so the two cannot block each other.
std::shared_ptr<IRtcEngine> RtcEngineKitStandIn::SharedEngineWithAppId(const std::string& appId,
                                                                      IRtcEngineDelegate* delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  appIds_.push_back(appId);
  if (!engine_) engine_ = std::make_shared<RtcEngineStandIn>();
  engine_->SetDelegate(delegate);
  return engine_;
}

std::shared_ptr<RtcEngineStandIn> RtcEngineKitStandIn::engine() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return engine_;
}

std::vector<std::string> RtcEngineKitStandIn::appIds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return appIds_;
}

}  // namespace kestrel::platform
