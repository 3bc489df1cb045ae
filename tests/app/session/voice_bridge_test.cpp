// The voice bridge with the scripts' nine functions recording every call in
// order, the reports it sends read back by the loopback lobby peer, the
// volumes on the sound stand-in and the poll on a game clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "SessionFixture.h"
#include "battle/match/VoiceChatBridge.h"
#include "core/AppEventQueue.h"
#include "core/VoiceMemberTable.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "net/lobby/lobby.gen.h"
#include "platform/SoundEngine.h"
#include "support/FrameDriver.h"
#include "session/AppHooks.h"
#include "util/SettingsStore.h"
#include "util/TeamRegistry.h"

namespace kestrel::app::testing {
namespace {

using battle::VoiceChatBridge;

constexpr const char* kVoiceScripts = R"(
  Voice = {}
  local function note(name) return function(...) Voice[#Voice + 1] = table.concat({ name, ... }, " ") end end
  VoiceChat = {}
  for _, name in ipairs({ "OnJoin", "OnLeave", "OnVolumeA", "OnVolumeB", "OnSend", "OnShutdown" }) do
    VoiceChat[name] = note(name)
  end
  VoiceChat.OnSpeaker = function(on) Voice[#Voice + 1] = "OnSpeaker " .. tostring(on) end
  VoiceChat.OnMicrophone = function(on) Voice[#Voice + 1] = "OnMicrophone " .. tostring(on) end
  VoiceChat.OnMemberFlag = function(id, flag) Voice[#Voice + 1] = "OnMemberFlag " .. id .. " " .. tostring(flag) end
  function VoiceCalls() local out = table.concat(Voice, ","); Voice = {}; return out end
)";

class PollHost final : public engine::Behaviour {};

class VoiceBridgeTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    script::LuaHost::GetInstance().DoString(kVoiceScripts, "voice");
    audio_.volumes = {10.7f, 20.0f, 30.0f, 40.0f, 55.9f, 66.0f};
    VoiceChatBridge::Sources sources;
    sources.audio = [this] { return &audio_; };
    sources.voice = [this] { return &voice_; };
    sources.voiceFlag = [this] { return voiceFlag_; };
    sources.host = [this]() -> engine::Behaviour* { return host_.get(); };
    sources.queueState = [this] { return queueState_; };
    sources.joinedState = &typeid(VoiceJoinedState);
    sources.members = [this] { return &members_; };
    Bridge().Reset();
    Bridge().SetSources(std::move(sources));
    platform::SoundEngine::Install(nullptr);
    Connect();
    net::NetSend::SetSignedInSource([] { return true; });
  }
  void TearDown() override {
    Bridge().Reset();
    Bridge().SetSources({});
    SessionTest::TearDown();
  }
  static VoiceChatBridge& Bridge() { return VoiceChatBridge::GetInstance(); }
  static std::string Calls() { return ScriptText("VoiceCalls()"); }
  /// The field of each 1036 report the peer received after the first `from`.
  std::vector<int64_t> Reports(size_t count) {
    std::vector<int64_t> values;
    PumpUntil([&] {
      values.clear();
      for (const auto& r : peer_.Requests())
        if (r.tag == 1036) values.push_back(std::dynamic_pointer_cast<net::Lobby1036Request>(r.body)->GetField0());
      return values.size() >= count;
    });
    return values;
  }

  util::AudioSettings audio_;
  int saves_ = 0;
  util::VoiceSettings voice_{audio_, [this] { ++saves_; }};
  bool voiceFlag_ = true;
  const std::type_info* queueState_ = nullptr;
  VoiceMemberTable members_;
  engine::Ref<PollHost> host_;
};

TEST_F(VoiceBridgeTest, StartUpSetsTheVolumesInOrderAndHandsTheVoiceVolumesToTheScripts) {
  Bridge().Initialise();
  std::vector<std::pair<uint32_t, float>> set;
  for (const platform::ParameterSetting& p : platform::SoundEngine::StandIn()->parameters())
    set.emplace_back(p.parameterId, p.value);
  EXPECT_EQ(set, (std::vector<std::pair<uint32_t, float>>{
                     {2546141212u, 10.0f}, {363586377u, 30.0f}, {2256065493u, 20.0f}, {553353250u, 40.0f}}));
  EXPECT_EQ(Calls(), "OnVolumeA 55,OnVolumeB 66");

  // Without the voice flag the volumes still go to the sound engine, not to the scripts.
  voiceFlag_ = false;
  Bridge().Initialise();
  EXPECT_EQ(Calls(), "");
  Bridge().SetSpeaker(true);
  Bridge().Join();
  Bridge().SetMemberFlag(7, true);
  EXPECT_EQ(Calls(), "");
  Bridge().PushSpeakerState();
  EXPECT_EQ(Calls(), "OnSpeaker false") << "the stored state is still pushed";
}

TEST_F(VoiceBridgeTest, TheTogglesStayConsistentAndEachChangeIsReported) {
  Bridge().Initialise();
  Calls();
  std::vector<std::string> heard;
  voice_.AddChangedListener([&](const std::string& key, bool on) { heard.push_back(key + (on ? " on" : " off")); });
  // The microphone on with the speaker off: the speaker comes on first.
  Bridge().SetMicrophone(true);
  EXPECT_EQ(Calls(), "OnSpeaker true,OnMicrophone true");
  EXPECT_EQ(Reports(2), (std::vector<int64_t>{1, 3}));
  EXPECT_TRUE(audio_.speakerOn && audio_.micOn);
  // The switches go through the player's voice settings: each change saved and heard.
  EXPECT_EQ(saves_, 2);
  EXPECT_EQ(heard, (std::vector<std::string>{"voice.speaker on", "voice.microphone on"}));

  Bridge().SetSpeaker(true);  // already on: nothing
  EXPECT_EQ(Calls(), "");
  // The speaker off takes the microphone with it: two reports, the last 0.
  Bridge().SetSpeaker(false);
  EXPECT_EQ(Calls(), "OnSpeaker false,OnMicrophone false");
  EXPECT_EQ(Reports(4), (std::vector<int64_t>{1, 3, 0, 0}));

  // A pause reports both off and keeps the toggles; a resume pushes them again.
  Bridge().SetSpeaker(true);
  Calls();
  Bridge().PauseSpeaker();
  Bridge().PauseMic();
  Bridge().ResumeSpeaker();
  Bridge().ResumeMic();
  EXPECT_EQ(Calls(), "OnSpeaker false,OnMicrophone false,OnSpeaker true,OnMicrophone false");
  Bridge().ResetToggles();
  EXPECT_EQ(Calls(), "OnSpeaker false,OnMicrophone false");
  EXPECT_FALSE(audio_.speakerOn);
  EXPECT_EQ(saves_, 6) << "on, on, off, off, on, off";
}

TEST_F(VoiceBridgeTest, WithoutVoiceSettingsTheBridgeKeepsTheTogglesItself) {
  VoiceChatBridge::Sources sources;
  sources.audio = [this] { return &audio_; };
  Bridge().SetSources(std::move(sources));
  Bridge().Initialise();
  Calls();
  Bridge().SetMicrophone(true);
  EXPECT_EQ(Calls(), "OnSpeaker true,OnMicrophone true");
  EXPECT_TRUE(Bridge().SpeakerOn() && Bridge().MicrophoneOn());
  EXPECT_FALSE(audio_.speakerOn || audio_.micOn) << "no settings written";
  Bridge().SetSpeaker(false);
  EXPECT_EQ(Calls(), "OnSpeaker false,OnMicrophone false");
  EXPECT_FALSE(Bridge().SpeakerOn() || Bridge().MicrophoneOn());
  EXPECT_EQ(Reports(4), (std::vector<int64_t>{1, 3, 0, 0}));
}

TEST_F(VoiceBridgeTest, ThePollJoinsEverySecondWhileTheQueueIsJoined) {
  kestrel::testing::FrameDriver game;
  game.NewPlayer();
  host_ = engine::GameObject::Create("voice")->AddComponent<PollHost>();
  Bridge().Initialise();
  Calls();
  Bridge().Join();
  Bridge().Join();  // the poll runs already
  EXPECT_EQ(Calls(), "OnJoin,OnJoin");
  EXPECT_TRUE(Bridge().PollRunning());
  for (int i = 0; i < 11; ++i) game.Frame(0.1);
  EXPECT_EQ(Calls(), "") << "not joined";
  queueState_ = &typeid(VoiceJoinedState);
  std::string seen;
  for (int i = 0; i < 20; ++i) {
    game.Frame(0.1);
    seen += Calls().empty() ? "." : "J";
  }
  // Once a second (ten frames) while joined.
  ASSERT_EQ(std::count(seen.begin(), seen.end(), 'J'), 2) << seen;
  EXPECT_EQ(seen.rfind('J') - seen.find('J'), 10u) << seen;
  Bridge().Shutdown();
  EXPECT_EQ(Calls(), "OnLeave,OnShutdown");
  EXPECT_FALSE(Bridge().PollRunning());
  game.Frame(2.0);
  EXPECT_EQ(Calls(), "");
  engine::Object::DestroyImmediate(host_->gameObject());
}

// The bridge outlives its poll's host (a client started anew in one process): a host destroyed while
// polling leaves nothing to stop, and the next join polls on the new host.
TEST_F(VoiceBridgeTest, APollWhoseHostIsDestroyedEndsWithItAndTheNextJoinPollsOnTheNewHost) {
  kestrel::testing::FrameDriver game;
  game.NewPlayer();
  host_ = engine::GameObject::Create("voice")->AddComponent<PollHost>();
  Bridge().Initialise();
  Bridge().Join();
  ASSERT_TRUE(Bridge().PollRunning());
  engine::Object::DestroyImmediate(host_->gameObject());
  Bridge().Shutdown();  // nothing left to stop on the gone host
  EXPECT_FALSE(Bridge().PollRunning());
  Bridge().Join();
  host_ = engine::GameObject::Create("voice")->AddComponent<PollHost>();
  Bridge().Join();  // the earlier join found no host; this one polls on the new one
  EXPECT_TRUE(Bridge().PollRunning());
  engine::Object::DestroyImmediate(host_->gameObject());
  Bridge().Join();  // its poll died with the host: a join with no host starts none
  EXPECT_FALSE(Bridge().PollRunning());
  Calls();
  Bridge().Shutdown();
}

TEST_F(VoiceBridgeTest, MemberFlagsReachTheScriptsTheTeamEntryAndTheMemberTable) {
  Bridge().Initialise();
  Calls();
  util::TeamRegistry* registry = session::AppHooks::TeamRegistry();
  ASSERT_NE(registry, nullptr);
  registry->SetEntryFlag(7, false);  // the member's entry on the first side
  members_.Ensure(7);
  Bridge().SetMemberFlag(7, true);
  Bridge().SetMemberFlag(8, true);  // no entry: the scripts still hear it
  EXPECT_EQ(Calls(), "OnMemberFlag 7 true,OnMemberFlag 8 true");
  EXPECT_TRUE(registry->FindEntry(7)->voiceFlag);
  EXPECT_TRUE(members_.Get(7)->MutedByMe());
  registry->Clear();

  // The event queue drives the bridge as its voice port.
  AppEventQueue queue(Bridge(), [] { return 42u; });
  queue.Post(AppEvent::WithFlag(kAppEventSpeakerToggle, true));
  EXPECT_EQ(Calls(), "OnJoin,OnSpeaker true");
}

}  // namespace
}  // namespace kestrel::app::testing
