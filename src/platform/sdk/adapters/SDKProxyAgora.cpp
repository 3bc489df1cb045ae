/*
 * Turns the scripts' named commands into calls on one shared voice engine, and the engine's
 * reports into JSON events for the delegate. The order matters: initSDK settles the app id,
 * CAST_INIT_ENGINE creates the engine with it, and until then other commands are dropped. The two
 * id maps are the shared state: Remember writes them from account reports, PlayerOf reads them for
 * outgoing events, and the remote mute command reads them the other way. Outgoing events pass
 * through Event.
 */
#include "platform/sdk/adapters/SDKProxyAgora.h"

#include <nlohmann/json.hpp>

#include "platform/Device.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkJson.h"
#include "platform/sdk/core/VantelSDKContext.h"

namespace kestrel::platform::sdk {

using nlohmann::json;

namespace {

// Gives the form in which user ids are held in both maps, so lookups must build their key here as
// well.
std::string UidText(RtcUid uid) { return std::to_string(uid); }

/// The engine user id written in a map entry; 0 when it is not a number.
RtcUid UidOf(const std::string& text) { return static_cast<RtcUid>(std::strtoll(text.c_str(), nullptr, 10)); }

}  // namespace

// Clears both id maps, so players are unknown again until the engine reports their accounts anew.
// An engine that already exists is left in place with the app id it was created with.
void SDKProxyAgora::initSDK(TriSDKDelegate* delegate) {
  triSDKDelegate.store(delegate);
  SdkLog("Agora initSDK");
  uidToPlayerId_.clear();
  playerToUid_.clear();
  DeviceFacts facts = Device::Get().Facts();
  // The bundle entry wins whenever the key exists, even with empty text. The adapter's own "appid"
  // setting is read only when the key is missing, and with neither the id is empty.
  if (auto it = facts.bundleInfo.find("AgoraAppId"); it != facts.bundleInfo.end()) {
    appId_ = it->second;
  } else {
    appId_ = TextField(VantelSDKContext::metaDataForClass(kClassName), "appid").value_or("");
  }
  if (delegate) delegate->initDelegate(kName, 0, std::nullopt);
}

// Every synchronous call gets an empty JSON object, whatever its type, so the caller still
// receives text it can parse.
Bytes SDKProxyAgora::sync_call(const std::string&, const Bytes&, const Bytes&) { return PrettyJson(json::object()); }

// Matches the type against a fixed list of names. An unknown name is logged and otherwise ignored,
// and a missing text field is passed on as empty text.
void SDKProxyAgora::cast(const std::string& type, const Bytes& params, const Bytes&) {
  // The join's parameters hold the channel token: never logged.
  if (type == "CAST_JOIN_CHANNEL") {
    SdkLog("agora cast type: " + type);
  } else {
    SdkLog("agora cast type: " + type + ", str: " + params);
  }
  json p = ParseOptions(params);
  if (type == "CAST_INIT_ENGINE") {
    // A repeated init keeps the first engine, so an app id changed since then has no effect on it.
    if (engine_) return;
    SdkLog("initEngine");
    // Passing this makes the adapter the receiver of the engine's reports, which arrive in the
    // methods further down.
    engine_ = RtcEngineKit::Get().SharedEngineWithAppId(appId_, this);
    return;
  }
  if (!engine_) return;
  IRtcEngine& engine = *engine_;
  if (type == "CAST_JOIN_CHANNEL") {
    std::string player = TextField(p, "uid").value_or("");
    std::string channel = TextField(p, "voice_channel").value_or("");
    SdkLog("joinChannel playerId: " + player + ", channel: " + channel);
    // The player id goes in as the account. The engine chooses its own number for it, which comes
    // back through didRegisteredLocalUser.
    engine.JoinChannelByUserAccount(player, TextField(p, "token").value_or(""), channel);
  } else if (type == "CAST_LEAVE_CHANNEL") {
    engine.LeaveChannel();
  } else if (type == "CAST_ENABLE_AUDIO_VOLUME_INDICATION") {
    engine.EnableAudioVolumeIndication(IntegerField(p, "interval"), 3);
  } else if (type == "CAST_MUTE_LOCAL") {
    engine.MuteLocalAudioStream(BoolField(p, "mute"));
  } else if (type == "CAST_MUTE_REMOTE") {
    // Scripts name a player, the engine wants its number. With "p7" mapped to "42",
    // {"uid":"p7","mute":true} mutes user 42; a player not in the map is passed on as user id 0.
    auto it = playerToUid_.find(TextField(p, "uid").value_or(""));
    engine.MuteRemoteAudioStream(it == playerToUid_.end() ? 0 : UidOf(it->second), BoolField(p, "mute"));
  } else if (type == "CAST_MUTE_REMOTE_ALL") {
    engine.MuteAllRemoteAudioStreams(BoolField(p, "mute"));
  } else if (type == "CAST_SET_ENABLE_SPEAKER") {
    engine.SetEnableSpeakerphone(BoolField(p, "enable"));
  } else if (type == "CAST_SET_PARAMETERS") {
    engine.SetParameters(TextField(p, "params").value_or(""));
  } else if (type == "CAST_ADJUST_RECORD_VOLUME") {
    engine.AdjustRecordingSignalVolume(IntegerField(p, "volume"));
  } else if (type == "CAST_ADJUST_PLAYING_VOLUME") {
    engine.AdjustPlaybackSignalVolume(IntegerField(p, "volume"));
  } else if (type == "CAST_SET_DEFAULT_AUDIO_ROUTE_TO_SPEAKER") {
    engine.SetDefaultAudioRouteToSpeakerphone(BoolField(p, "default_to_speaker"));
  } else if (type == "CAST_SET_AUDIO_PROFILE") {
    engine.SetAudioProfile(IntegerField(p, "profile"), IntegerField(p, "scenario"));
  } else if (type == "CAST_ENABLE_LOCAL_AUDIO") {
    engine.EnableLocalAudio(BoolField(p, "enable"));
  } else if (type == "CAST_SET_CHANNEL_PROFILE") {
    engine.SetChannelProfile(IntegerField(p, "profile"));
  } else if (type == "CAST_SET_CLIENT_ROLE") {
    engine.SetClientRole(IntegerField(p, "role"));
  }
}

void SDKProxyAgora::Event(const std::string& type, const json& payload) {
  // The pointer is loaded once, so the null check and the call see the same delegate. Without a
  // delegate the event is dropped.
  if (TriSDKDelegate* hub = triSDKDelegate.load()) hub->luaEvent(kName, type, PrettyJson(payload), std::nullopt);
}

// Both maps are written together. Remember("p7", 42) stores "42" to "p7" and "p7" to "42"; if "p7"
// is later reported as 43, commands use 43 while "42" still resolves to "p7".
void SDKProxyAgora::Remember(const std::string& account, RtcUid uid) {
  std::string text = UidText(uid);
  uidToPlayerId_[text] = account;
  playerToUid_[account] = text;
}

// Empty until an account report has named the user id. Callers then omit "uid" from the event
// instead of sending a placeholder.
std::optional<std::string> SDKProxyAgora::PlayerOf(RtcUid uid) const {
  auto it = uidToPlayerId_.find(UidText(uid));
  if (it == uidToPlayerId_.end()) return std::nullopt;
  return it->second;
}

void SDKProxyAgora::didOccurError(int64_t code) {
  SdkLog("didOccurError: " + std::to_string(code));
  // The engine reports only a code here, so "message" is present but empty.
  Event("EVT_ERROR", json{{"code", code}, {"message", ""}});
}

void SDKProxyAgora::connectionDidInterrupted() {
  SdkLog("didInterrupted");
  Event("EVT_CONNECTION_INTERRUPT", json::object());
}

void SDKProxyAgora::connectionDidLost() {
  SdkLog("didLost");
  Event("EVT_CONNECTION_LOST", json::object());
}

void SDKProxyAgora::connectionDidBanned() {
  SdkLog("didBanned");
  Event("EVT_CONNECTION_BANNED", json::object());
}

// A user id without a player id yet leaves "uid" out of the event.
void SDKProxyAgora::JoinEvent(const char* type, const std::string& channel, RtcUid uid, int64_t elapsed) {
  std::optional<std::string> player = PlayerOf(uid);
  SdkLog("didJoinChannel,channel: " + channel + ", playerId: " + player.value_or("(null)"));
  json payload{{"channel", channel}, {"elapsed", elapsed}};
  if (player) payload["uid"] = *player;
  Event(type, payload);
}

void SDKProxyAgora::didJoinChannel(const std::string& channel, RtcUid uid, int64_t elapsed) {
  JoinEvent("EVT_JOIN_CHANNEL_SUCC", channel, uid, elapsed);
}

void SDKProxyAgora::didRejoinChannel(const std::string& channel, RtcUid uid, int64_t elapsed) {
  JoinEvent("EVT_REJOIN_CHANNEL_SUCC", channel, uid, elapsed);
}

void SDKProxyAgora::didLeaveChannelWithStats() {
  SdkLog("didLeaveChannelWithStats");
  Event("EVT_LEAVE_CHANNEL_SUCC", json::object());
}

// Other users can join before their account report arrives, so an unmapped id is looked up in the
// engine as well. If that also fails, the event still goes out with "elapsed" alone. The answer
// serves this one event: a later didOfflineOfUid for the same id finds a player only if an account
// report came in between.
void SDKProxyAgora::didJoinedOfUid(RtcUid uid, int64_t elapsed) {
  std::optional<std::string> player = PlayerOf(uid);
  if (!player && engine_) {
    SdkLog("player id is nil");
    // Asked only: the maps are filled by the account reports alone.
    if (auto info = engine_->GetUserInfoByUid(uid)) player = info->userAccount;
  }
  SdkLog("didJoinedOfUid, playerId: " + player.value_or("(null)"));
  json payload{{"elapsed", elapsed}};
  if (player) payload["uid"] = *player;
  Event("EVT_USER_JOINED", payload);
}

void SDKProxyAgora::didOfflineOfUid(RtcUid uid, int64_t reason) {
  std::optional<std::string> player = PlayerOf(uid);
  SdkLog("didOfflineOfUid, playerId: " + player.value_or("(null)") + ", reason: " + std::to_string(reason));
  json payload{{"reason", reason}};
  if (player) payload["uid"] = *player;
  Event("EVT_USER_OFFLINE", payload);
}

void SDKProxyAgora::reportAudioVolumeIndicationOfSpeakers(const std::vector<RtcSpeakerVolume>& speakers,
                                                          int totalVolume) {
  json list = json::array();
  for (const RtcSpeakerVolume& speaker : speakers) {
    json entry{{"volume", speaker.volume}};
    // Agora uses user id 0 for the local user in volume reports, which has no map entry under that
    // number, so it is passed as "0". With only 42 mapped to "p7", speakers 0, 42 and 43 give
    // entries with "0", "p7" and no "uid"; the last still carries its volume.
    if (speaker.uid == 0) {
      entry["uid"] = "0";
    } else if (auto player = PlayerOf(speaker.uid)) {
      entry["uid"] = *player;
    }
    list.push_back(std::move(entry));
  }
  Event("EVT_AUDIO_VOLUME_INDICATION", json{{"speakers", std::move(list)}, {"total_volume", totalVolume}});
}

void SDKProxyAgora::didRegisteredLocalUser(const std::string& userAccount, RtcUid uid) {
  SdkLog("didRegisteredLocalUser account: " + userAccount + ", with uid: " + UidText(uid));
  Remember(userAccount, uid);
}

void SDKProxyAgora::didUpdatedUserInfo(const RtcUserInfo& info, RtcUid uid) {
  SdkLog("didUpdatedUserInfo account: " + info.userAccount + ", with uid: " + UidText(uid));
  // The map key is the uid argument; from info only the account is used.
  Remember(info.userAccount, uid);
}

// Goes to the log only: scripts get no event for it, and the numeric error is ignored in favour of
// the result text.
void SDKProxyAgora::didApiCallExecute(int64_t, const std::string& api, const std::string& result) {
  SdkLog("didApiCallExecute, api: " + api + ", error: " + result);
}

}  // namespace kestrel::platform::sdk
