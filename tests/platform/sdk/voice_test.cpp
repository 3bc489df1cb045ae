#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "core/Log.h"
#include "platform/Device.h"
#include "platform/RtcEngine.h"
#include "platform/sdk/adapters/SDKProxyAgora.h"

namespace kestrel::platform::sdk::testing {
namespace {

using nlohmann::json;

class Voice : public SdkTest {
 protected:
  // The text of meta is pasted in unquoted, so it has to be a complete JSON value.
  void Start(const std::string& meta = R"({"appid":"meta-app"})") {
    WriteConfig(R"({"sdks":[{"class":"SDKProxyAgora","meta_data":)" + meta + "}]}");
    adapter_.initSDK(&hub_);
  }
  void Cast(const std::string& type, const std::string& params = "{}") { adapter_.cast(type, params, ""); }
  // Dereferences the engine pointer, so it may be called only after CAST_INIT_ENGINE.
  RtcEngineStandIn& Engine() { return *RtcEngineKit::StandIn()->engine(); }
  // Gives an empty list when there is no engine, so an empty result alone does not prove that one
  // was made.
  std::vector<std::string> EngineCalls() {
    auto engine = RtcEngineKit::StandIn()->engine();
    return engine ? engine->calls() : std::vector<std::string>{};
  }
  /// The events sent, as "type payload" with the payload compacted.
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (const auto& r : hub_.reports()) {
      // "event:EVT_ERROR" loses its first six characters and becomes "EVT_ERROR"; other kinds,
      // such as "init", are skipped. Parsing and dumping sorts the keys, which is why expected
      // payloads list them alphabetically.
      if (r.kind.rfind("event:", 0) == 0) out.push_back(r.kind.substr(6) + " " + json::parse(r.data).dump());
    }
    return out;
  }

  SDKProxyAgora adapter_;
  RecordingDelegate hub_;
};

TEST_F(Voice, StartUpReadsTheApplicationIdAndTheEngineIsMadeOnce) {
  Start();
  ASSERT_EQ(hub_.reports().size(), 1u);
  EXPECT_EQ(hub_.reports()[0].kind, "init");
  EXPECT_EQ(hub_.reports()[0].name, "AGORA");
  EXPECT_EQ(hub_.reports()[0].code, 0);
  // Contains is compared with a level, so this line checks the text and its log level together.
  EXPECT_EQ(log_.Contains("Agora initSDK"), Log::kVerbose);
  EXPECT_EQ(adapter_.sync_call("ANYTHING", "{\"x\":1}", ""), "{}");

  // Commands before the engine exists change nothing.
  Cast("CAST_MUTE_LOCAL", R"({"mute":true})");
  EXPECT_FALSE(RtcEngineKit::StandIn()->engine());

  Cast("CAST_INIT_ENGINE");
  // Removes the lines of the first start, so that a missing "initEngine" speaks for the second
  // command alone.
  log_.Clear();
  Cast("CAST_INIT_ENGINE");
  EXPECT_FALSE(log_.Contains("initEngine"));
  EXPECT_EQ(RtcEngineKit::StandIn()->appIds(), (std::vector<std::string>{"meta-app"}));
  EXPECT_EQ(Engine().delegate(), &adapter_);
  // Making the engine records no call, so the lists in the other tests begin with the first real
  // command.
  EXPECT_TRUE(EngineCalls().empty());
  EXPECT_TRUE(Events().empty());

  // The application's information list wins over the configuration entry.
  DeviceFacts facts;
  facts.bundleInfo["AgoraAppId"] = "plist-app";
  Device::StandIn()->SetFacts(facts);
  SDKProxyAgora second;
  second.initSDK(&hub_);
  second.cast("CAST_INIT_ENGINE", "", "");
  EXPECT_EQ(RtcEngineKit::StandIn()->appIds().back(), "plist-app");
}

TEST_F(Voice, CommandsReachTheEngineWithTheirValues) {
  Start();
  Cast("CAST_INIT_ENGINE");
  Cast("CAST_SET_CHANNEL_PROFILE", R"({"profile":1})");
  Cast("CAST_SET_CLIENT_ROLE", R"({"role":"2"})");  // a text is read as its number
  // Fractions are cut, not rounded: 5.9 arrives as 5.
  Cast("CAST_SET_AUDIO_PROFILE", R"({"profile":4,"scenario":5.9})");
  Cast("CAST_SET_PARAMETERS", R"({"params":"{\"che.audio.x\":true}"})");
  Cast("CAST_SET_DEFAULT_AUDIO_ROUTE_TO_SPEAKER", R"({"default_to_speaker":1})");
  // The text "YES" counts as true, as does the number 1 in the command before.
  Cast("CAST_SET_ENABLE_SPEAKER", R"({"enable":"YES"})");
  Cast("CAST_ADJUST_RECORD_VOLUME", R"({"volume":150})");
  Cast("CAST_ADJUST_PLAYING_VOLUME", R"({"volume":80})");
  Cast("CAST_ENABLE_LOCAL_AUDIO", R"({"enable":false})");
  // The command carries just the interval; the 3 in "volumeIndication:300:3" is added by the
  // adapter.
  Cast("CAST_ENABLE_AUDIO_VOLUME_INDICATION", R"({"interval":300})");
  Cast("CAST_MUTE_LOCAL", R"({"mute":true})");
  // A missing flag reads as false, so this unmutes: "muteAllRemote:0".
  Cast("CAST_MUTE_REMOTE_ALL", R"({})");
  Cast("CAST_MUTE_REMOTE", R"({"uid":"nobody","mute":true})");  // unknown player: engine user 0
  // Unreadable parameters do not stop a command that needs none; leaving still happens.
  Cast("CAST_LEAVE_CHANNEL", "not json");
  Cast("CAST_UNKNOWN", R"({"x":1})");
  // Compares the whole list in order, which also shows that CAST_UNKNOWN added nothing.
  EXPECT_EQ(EngineCalls(), (std::vector<std::string>{
                               "channelProfile:1", "clientRole:2", "audioProfile:4:5", R"(parameters:{"che.audio.x":true})",
                               "defaultRouteToSpeaker:1", "speakerphone:1", "recordingVolume:150", "playbackVolume:80",
                               "localAudio:0", "volumeIndication:300:3", "muteLocal:1", "muteAllRemote:0",
                               "muteRemote:0:1", "leave"}));
}

TEST_F(Voice, AConversationSpeaksPlayerIdsAndTheTokenIsNeverLogged) {
  Start();
  Cast("CAST_INIT_ENGINE");
  Cast("CAST_JOIN_CHANNEL", R"({"token":"SECRET-TOKEN-123","voice_channel":"room-9","uid":"p1"})");
  // The join entry holds player and channel; the token is kept apart in tokens(), so a failing
  // comparison here does not print it.
  EXPECT_EQ(EngineCalls(), (std::vector<std::string>{"join:p1:room-9"}));
  EXPECT_EQ(Engine().tokens(), (std::vector<std::string>{"SECRET-TOKEN-123"}));
  EXPECT_EQ(log_.Contains("room-9"), Log::kVerbose);

  IRtcEngineDelegate& engine = *Engine().delegate();
  // This callback pairs "p1" with engine user 3. It has to come before didJoinChannel, which
  // delivers just the number 3 and gets its "uid":"p1" from the pair.
  engine.didRegisteredLocalUser("p1", 3);
  engine.didJoinChannel("room-9", 3, 120);
  // Pairs engine user 7 with "p42"; the join, mute, volume and offline steps below all rely on it.
  engine.didUpdatedUserInfo(RtcUserInfo{7, "p42"}, 7);
  engine.didJoinedOfUid(7, 40);
  Cast("CAST_MUTE_REMOTE", R"({"uid":"p42","mute":true})");
  // Covers three cases: user 0 is sent as "0", user 7 becomes "p42", and user 9, who has no known
  // account, keeps the volume but gets no uid key.
  engine.reportAudioVolumeIndicationOfSpeakers({{0, 200}, {7, 31}, {9, 5}}, 180);
  engine.didRejoinChannel("room-9", 3, 10);
  engine.didOfflineOfUid(7, 1);
  engine.didLeaveChannelWithStats();
  // A finished API call is logged and sends no event, so the list below ends with the leave event.
  engine.didApiCallExecute(0, "rtc.api", "ok");
  EXPECT_EQ(EngineCalls().back(), "muteRemote:7:1");
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          R"(EVT_JOIN_CHANNEL_SUCC {"channel":"room-9","elapsed":120,"uid":"p1"})",
                          R"(EVT_USER_JOINED {"elapsed":40,"uid":"p42"})",
                          R"(EVT_AUDIO_VOLUME_INDICATION {"speakers":[{"uid":"0","volume":200},{"uid":"p42","volume":31},{"volume":5}],"total_volume":180})",
                          R"(EVT_REJOIN_CHANNEL_SUCC {"channel":"room-9","elapsed":10,"uid":"p1"})",
                          R"(EVT_USER_OFFLINE {"reason":1,"uid":"p42"})",
                          "EVT_LEAVE_CHANNEL_SUCC {}"}));
  EXPECT_EQ(log_.Contains("didRegisteredLocalUser account: p1, with uid: 3"), Log::kVerbose);
  EXPECT_EQ(log_.Contains("didOfflineOfUid, playerId: p42, reason: 1"), Log::kVerbose);
  EXPECT_EQ(log_.Contains("didApiCallExecute, api: rtc.api, error: ok"), Log::kVerbose);
  EXPECT_FALSE(log_.Contains("SECRET-TOKEN-123"));

  // The maps stay for the next channel.
  Cast("CAST_MUTE_REMOTE", R"({"uid":"p42","mute":false})");
  // User 7 went offline and the channel was left, yet "p42" still resolves to 7. Without the kept
  // pair this would read "muteRemote:0:0", as for an unknown player.
  EXPECT_EQ(EngineCalls().back(), "muteRemote:7:0");
}

TEST_F(Voice, AJoinedUserWithoutAnAccountReportIsAskedOfTheEngine) {
  Start();
  Cast("CAST_INIT_ENGINE");
  // Gives the engine an account for user 8 without any callback, so the adapter can learn it just
  // by asking.
  Engine().SetUserInfo(8, "p8");
  IRtcEngineDelegate& engine = *Engine().delegate();
  engine.didJoinedOfUid(8, 5);
  engine.didJoinedOfUid(9, 6);  // the engine knows no account either
  engine.didOfflineOfUid(8, 0);  // the look-up did not fill the maps
  // No didRegisteredLocalUser came first, so user 4 has no player id and the event goes out
  // without a uid key.
  engine.didJoinChannel("c", 4, 1);
  EXPECT_EQ(log_.Contains("player id is nil"), Log::kVerbose);
  EXPECT_EQ(Events(), (std::vector<std::string>{R"(EVT_USER_JOINED {"elapsed":5,"uid":"p8"})",
                                                R"(EVT_USER_JOINED {"elapsed":6})", R"(EVT_USER_OFFLINE {"reason":0})",
                                                R"(EVT_JOIN_CHANNEL_SUCC {"channel":"c","elapsed":1})"}));
}

TEST_F(Voice, ErrorsAndConnectionTroubleAreEvents) {
  Start();
  Cast("CAST_INIT_ENGINE");
  IRtcEngineDelegate& engine = *Engine().delegate();
  // The hub's report 0 is the one from initSDK, so this error is report 1, whose raw text is
  // checked at the end.
  engine.didOccurError(17);
  engine.connectionDidInterrupted();
  engine.connectionDidLost();
  engine.connectionDidBanned();
  EXPECT_EQ(Events(), (std::vector<std::string>{R"(EVT_ERROR {"code":17,"message":""})", "EVT_CONNECTION_INTERRUPT {}",
                                                "EVT_CONNECTION_LOST {}", "EVT_CONNECTION_BANNED {}"}));
  EXPECT_EQ(log_.Contains("didOccurError: 17"), Log::kVerbose);
  // Events are pretty-printed JSON.
  EXPECT_EQ(hub_.reports()[1].data, "{\n  \"code\": 17,\n  \"message\": \"\"\n}");
}

// Here the hub finds the adapter by the name "AGORA" from the configuration. The fixture's own
// adapter_ stays idle, and the delegate used below belongs to the hub's adapter.
TEST_F(Voice, ScriptsDriveTheAdapterThroughTheHub) {
  WriteConfig(R"({"sdks":[{"class":"SDKProxyAgora","meta_data":{"appid":"a"}}]})");
  AttachScripts();
  RecordCallbacks("TRISDK_EVENT");
  Run(R"(_vantelsdk.trisdk_cast("AGORA", "CAST_INIT_ENGINE", "", ""))");
  Run(R"(_vantelsdk.trisdk_cast("AGORA", "CAST_JOIN_CHANNEL", '{"token":"t0k","voice_channel":"v","uid":"me"}', ""))");
  EXPECT_EQ(Run(R"(return _vantelsdk.trisdk_sync_call("AGORA", "SYNC_X", "", ""))")[0].AsString(), "{}");
  IRtcEngineDelegate& engine = *Engine().delegate();
  engine.didRegisteredLocalUser("me", 11);
  engine.didJoinChannel("v", 11, 2);
  // Callbacks reach the script during the tick, so Got() is read after it.
  DrainTicks();
  EXPECT_EQ(EngineCalls(), (std::vector<std::string>{"join:me:v"}));
  ASSERT_EQ(Got().size(), 1u);
  EXPECT_EQ(Got()[0], "TRISDK_EVENT|integer:4|s:AGORA|s:EVT_JOIN_CHANNEL_SUCC|s:{\n  \"channel\": \"v\",\n"
                      "  \"elapsed\": 2,\n  \"uid\": \"me\"\n}");
  EXPECT_FALSE(log_.Contains("t0k"));
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
