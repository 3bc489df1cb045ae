// The music state and the update state as the scripts see them, through the real VM.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app/boot/AppBinding.h"
#include "app/boot/MusicState.h"
#include "app/boot/ClientSettings.h"
#include "app/boot/UpdateState.h"
#include "core/YamlUtil.h"
#include "battle/BattleContext.h"
#include "battle/DelayedCall.h"
#include "battle/session/ActiveBattle.h"
#include "battle/BattleManager.h"
#include "battle/session/BattleSession.h"
#include "engine/EngineFixture.h"
#include "engine/Application.h"
#include "engine/QualitySettings.h"
#include "render/quality/QualityManager.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "platform/SoundComponents.h"
#include "platform/SoundEngine.h"
#include "script/LuaHost.h"
#include "session/BattleLinkTiming.h"
#include "battle/BattleClient.h"
#include "battle/RequestSender.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/channels/MessageChannelSet.h"
#include "net/channels/PeriodicTimer.h"
#include "peers/BattlePeer.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/lobby/NetworkManager.h"
#include "script/exports/Exports.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/AudioHelper.h"
#include "util/TeamRegistry.h"
#include "app/boot/AppContext.h"
#include "support/PumpUntil.h"
#include "script/ScriptTestSupport.h"

namespace kestrel::app {
namespace {

class ScriptExposureTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    sound = std::make_shared<platform::SoundEngineStandIn>();
    platform::SoundEngine::Install(sound);
    ui::AudioHelper::SetSoundSwitch(nullptr);  // an earlier start-up may have set the settings' switch
    MusicState::Reset();
    script::LuaHost::GetInstance().Init()->MoveNext();
    AppBinding::Register();
  }
  void TearDown() override {
    script::LuaHost::GetInstance().Release();
    MusicState::Reset();
    platform::SoundEngine::Install(nullptr);
  }
  script::LuaArgs Run(const std::string& code) { return script::LuaHost::GetInstance().DoString(code, "=test"); }
  /// Sets a script global to a game object.
  void SetGlobal(const char* name, engine::Ref<engine::GameObject> go) {
    script::LuaHost::GetInstance().GetEnv()->Protected([&](lua_State* L) {
      script::binding::Stack<engine::Ref<engine::GameObject>>::Push(L, go);
      lua_setglobal(L, name);
    });
  }
  /// The names of the posted events, by id.
  std::vector<uint32_t> Posted() {
    std::vector<uint32_t> ids;
    for (const auto& p : sound->posted()) ids.push_back(p.eventId);
    return ids;
  }
  static uint32_t Id(const char* name) { return platform::SoundIdFromName(name); }

  std::shared_ptr<platform::SoundEngineStandIn> sound;
};

TEST_F(ScriptExposureTest, MusicInitLetsTheInstancesListenerHearItsEmitter) {
  platform::RegisterSoundComponents();
  auto music = engine::GameObject::Create("music");
  music->AddComponent<platform::SoundEmitter>();
  music->AddComponent<platform::SoundListener>();
  MusicState::Init(music);
  ASSERT_EQ(sound->listeners().size(), 1u);
  EXPECT_EQ(sound->listeners()[0], std::make_pair(int64_t{music->GetInstanceID()}, int64_t{music->GetInstanceID()}));
  EXPECT_EQ(sound->banks(), (std::vector<std::string>{"Music", "MusicLobby", "MusicBattle"}));
  EXPECT_EQ(MusicState::GetState(), 1);

  kestrel::testing::LogCapture log;
  auto bare = engine::GameObject::Create("bare");
  MusicState::Init(bare);
  EXPECT_EQ(log.Count(engine::LogType::Error, "sound emitter and a sound listener"), 1u) << log.Dump();
  EXPECT_EQ(sound->listeners().size(), 1u);
}

TEST_F(ScriptExposureTest, ScriptsDriveTheMusicStateAndHearItsChanges) {
  auto music = engine::GameObject::Create("music");
  SetGlobal("musicObject", music);
  script::LuaArgs r = Run(R"(
    changes = {}
    local before = MusicState.GetState()
    MusicState.SetState(4)                       -- no banks yet: nothing
    MusicState.Init(musicObject)
    handler = function(s) changes[#changes + 1] = s end
    MusicState.AddStateChanged(handler)
    MusicState.SetState(10)
    MusicState.SetState(3)
    MusicState.SetState(3)
    local removed = MusicState.RemoveStateChanged(handler)
    MusicState.SetState(5)
    MusicState.PostSoundEvent("Music_Custom")
    return before, MusicState.GetState(), table.concat(changes, ","), removed,
           MusicState.GetEmitter() == musicObject
  )");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].AsInteger(), 0);
  EXPECT_EQ(r[1].AsInteger(), 5);
  EXPECT_EQ(r[2].AsString(), "10,3") << "a repeat raises nothing; a removed handler hears nothing";
  EXPECT_TRUE(r[3].AsBoolean());
  EXPECT_TRUE(r[4].AsBoolean());
  EXPECT_EQ(Posted(), (std::vector<uint32_t>{Id("Music_Login"), Id("Music_Replay"), Id(MusicState::kStopEvent),
                                             Id(MusicState::kLobbyIntroEvent), Id("Music_Lobby"), Id("Music_Match"),
                                             Id("Music_Custom")}));

  // A failing script handler is logged; the state still changes and posts.
  kestrel::testing::LogCapture log;
  Run("MusicState.AddStateChanged(function() error('handler broke') end)");
  MusicState::SetState(6);
  EXPECT_EQ(MusicState::GetState(), 6);
  EXPECT_EQ(log.Count(engine::LogType::Error, "handler broke"), 1u) << log.Dump();
  EXPECT_EQ(Posted().back(), Id("Music_Battle"));

  // A destroyed emitter: the scripts see nil and nothing changes.
  engine::Object::DestroyImmediate(engine::Ref<engine::Object>(music.get()));
  r = Run("MusicState.SetState(7); return MusicState.GetEmitter() == nil, MusicState.GetState()");
  EXPECT_TRUE(r[0].AsBoolean());
  EXPECT_EQ(r[1].AsInteger(), 6);
}

TEST_F(ScriptExposureTest, ScriptsReadAndWriteTheUpdateState) {
  kestrel::testing::TempDir dir;
  ClientSettings::Register();
  dir.Write("settings/ClientSettings.asset",
            R"({"kind": "settings", "type": "ClientSettings", "fields": {"NewerClientAllowed": false}})");
  engine::Resources::SetRoot(dir.path());
  UpdateState& state = UpdateState::GetInstance();
  state.PackageVersion = ServerVersionInfo{1, 2, 3, "pkg", "", "", ""};
  state.ResourceVersion.reset();
  state.ServerList.reset();
  state.PackageList = ResourceList{{ResourceEntry{"a.bundle", "abc", 10, "bundles"}}};

  script::LuaArgs r = Run(R"(
    local s = UpdateState.GetInstance()
    local package = s.PackageVersion
    local first = s:GetCurrentVersion():VersionText()
    local v = ServerVersionInfo()
    v.Major = 2; v.Minor = 0; v.Patch = 1; v.ListHash = "res"
    s.ResourceVersion = v
    s.NeedsExtraction = false
    s.ScriptValue = { note = "kept" }
    s.ClientNewerThanServer = true               -- not allowed by the settings: ignored
    local list = s:GetCurrentList()
    return package.Major, package.ListHash, first, s:GetCurrentVersion():FullText(), s.NeedsExtraction,
           s.ScriptValue.note, s.ClientNewerThanServer, s:IsClientNewer(), list.Entries[1].Name,
           list.Entries[1].Size, s.StartTime > 0, UpdateState.IsFolderSwitchOn(),
           type(UpdateState.GetRootAddressHost())
  )");
  ASSERT_EQ(r.size(), 13u);
  EXPECT_EQ(r[0].AsInteger(), 1);
  EXPECT_EQ(r[1].AsString(), "pkg");
  EXPECT_EQ(r[2].AsString(), "1.2.3");
  EXPECT_EQ(r[3].AsString(), "2.0.1 (res)");
  EXPECT_FALSE(r[4].AsBoolean());
  EXPECT_EQ(r[5].AsString(), "kept");
  EXPECT_FALSE(r[6].AsBoolean());
  EXPECT_FALSE(r[7].AsBoolean());
  EXPECT_EQ(r[8].AsString(), "a.bundle");
  EXPECT_EQ(r[9].AsInteger(), 10);
  EXPECT_TRUE(r[10].AsBoolean());
  EXPECT_FALSE(r[11].AsBoolean());
  EXPECT_EQ(r[12].AsString(), "string");
  ASSERT_TRUE(state.ResourceVersion);
  EXPECT_EQ(state.ResourceVersion->Major, 2) << "the script's write reaches the state";
  EXPECT_FALSE(state.NeedsExtraction);

  state.ResourceVersion.reset();
  state.PackageVersion.reset();
  state.PackageList.reset();
  state.NeedsExtraction = true;
  state.ScriptValue = {};
}

TEST_F(ScriptExposureTest, AScriptsYamlTextOfTheVersionAndListReadsBackAsTheSameRecords) {
  UpdateState& state = UpdateState::GetInstance();
  const ServerVersionInfo version{1, 4, 2, "list-hash", "beta", "store: page", ""};
  const ResourceList list{{ResourceEntry{"a.bundle", "ABC", 10, "bundles"}, ResourceEntry{"b: c", "", 0, ""}}};
  state.ResourceVersion = version;
  state.PackageList = list;
  state.ServerList.reset();

  script::LuaArgs r = Run(R"(
    local s = UpdateState.GetInstance()
    return s:GetCurrentVersion():YamlText(), s:GetCurrentList():YamlText()
  )");
  ASSERT_EQ(r.size(), 2u);
  std::optional<ServerVersionInfo> back = YamlUtil::Deserialize<ServerVersionInfo>(r[0].AsString());
  ASSERT_TRUE(back) << r[0].AsString();
  EXPECT_EQ(*back, version) << "a text with a colon is quoted, not cut";
  std::optional<ResourceList> listBack = YamlUtil::Deserialize<ResourceList>(r[1].AsString());
  ASSERT_TRUE(listBack) << r[1].AsString();
  ASSERT_EQ(listBack->Entries.size(), 2u);
  EXPECT_EQ(listBack->Entries[1].Name, "b: c");
  EXPECT_EQ(listBack->Entries[0].Hash, "ABC");

  state.ResourceVersion.reset();
  state.PackageList.reset();
}

TEST_F(ScriptExposureTest, ScriptsReadAndWriteTheBattleLinkTimes) {
  auto& timing = session::BattleLinkTiming::GetInstance();
  timing.SetLastHeartbeatSent(engine::DateTime(2026, 1, 2, 3, 4, 5, 0, engine::DateTimeKind::Utc));
  script::LuaArgs r = Run(R"(
    local before = BattleLinkTiming.GetLatency()
    BattleLinkTiming.SetLatency(42)
    BattleLinkTiming.SetLastReceive(BattleLinkTiming.GetLastHeartbeatSent() + 10000000)
    local bad = pcall(BattleLinkTiming.SetLastSend, -1)
    return before, BattleLinkTiming.GetLatency(), bad
  )");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].AsInteger(), 1);
  EXPECT_EQ(r[1].AsInteger(), 42);
  EXPECT_FALSE(r[2].AsBoolean());
  EXPECT_EQ(timing.GetLastReceive().Ticks() - timing.GetLastHeartbeatSent().Ticks(), 10000000);
  EXPECT_EQ(timing.GetLatency(), 42);
}

TEST_F(ScriptExposureTest, ScriptsHandleTheBattleMessagesOfTheIdsTheyRegister) {
  script::LuaHost::GetInstance().GetEnv()->Protected([](lua_State* L) { script::exports::OpenBattleExports(L); });
  auto client = std::make_shared<battle::BattleClient>(nullptr, nullptr);
  net::NetworkManager::GetInstance().SetClient(client);
  Run(R"(
    got = {}
    BattleClient.SetHandler(2031, function(id, m) got[#got + 1] = { id, m.Data.Field1[1].Field1 } end)
    BattleClient.SetHandler(1012, function(id, m) got[#got + 1] = { id, m == nil } end)
  )");
  net::BattleMessage2031 teams;
  teams.Data.Field1.Add(net::BattleMessage2031Data{});
  teams.Data.Field1.GetItem(0).Field1 = 8;
  client->Dispatch(teams);
  net::BattleMessage1012 unknown;
  client->Dispatch(unknown);
  script::LuaArgs r = Run("return #got, got[1][1], got[1][2], got[2][1], got[2][2]");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].AsInteger(), 2);
  EXPECT_EQ(r[1].AsInteger(), 2031);
  EXPECT_EQ(r[2].AsInteger(), 8);
  EXPECT_EQ(r[3].AsInteger(), 1012);
  EXPECT_TRUE(r[4].AsBoolean());
  Run("BattleClient.SetHandler(2031, nil)");
  EXPECT_FALSE(client->HasHandler(2031));
  net::NetworkManager::GetInstance().SetClient(nullptr);
}

TEST_F(ScriptExposureTest, AScriptHandlerHandsTheBattlesEntryListToTheTeamRegistryWhichKeepsItsOwnCopy) {
  script::LuaHost::GetInstance().GetEnv()->Protected([](lua_State* L) { script::exports::OpenBattleExports(L); });
  auto client = std::make_shared<battle::BattleClient>(nullptr, nullptr);
  net::NetworkManager::GetInstance().SetClient(client);
  util::TeamRegistry& teams = AppContext::GetInstance().GetTeamRegistry();
  teams.KeepEntryList(nullptr);
  Run(R"(
    BattleClient.SetHandler(223, function(_, list) TeamRegistry.KeepEntryList(list) end)
    before = TeamRegistry.GetEntryListCount()
  )");
  net::BattleMessage223 list;
  list.Data.Field1 = 0x8000000000000009ull;
  list.Data.Field2.Add(net::BattleData26{net::NetU32(1), net::NetS32(4)});
  list.Data.Field2.Add(net::BattleData26{net::NetU32(2), net::NetS32(-3)});
  client->Dispatch(list);
  list.Data.Field2.GetItem(1).Field2 = 99;  // the sender's own message changes afterwards

  script::LuaArgs r = Run("return before, TeamRegistry.GetEntryListCount(), (pcall(TeamRegistry.KeepEntryList, 5))");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].AsInteger(), -1) << "nothing kept yet";
  EXPECT_EQ(r[1].AsInteger(), 2);
  EXPECT_FALSE(r[2].AsBoolean()) << "only an entry list is kept";
  ASSERT_NE(teams.GetEntryList(), nullptr);
  EXPECT_EQ(teams.GetEntryList()->Data.Field1.value, 0x8000000000000009ull);
  EXPECT_EQ(teams.GetEntryList()->Data.Field2.GetItem(1).Field2.value, -3) << "the registry keeps a copy";

  teams.CountRoundResult(true);
  teams.Reset();
  EXPECT_EQ(teams.GetEntryList(), nullptr) << "a full reset empties the lists";
  Run("BattleClient.SetHandler(223, nil)");
  net::NetworkManager::GetInstance().SetClient(nullptr);
}

TEST_F(ScriptExposureTest, ScriptsRunDelayedCallsAndSetTheSessionsOverrides) {
  battle::DelayedCall::Clear();
  script::LuaArgs r = Run(R"(
    DelayedCall.Init()
    ran = 0
    DelayedCall.Run(function() ran = ran + 1 end, 0)
    DelayedCall.Run(function() ran = ran + 10 end, 0.25)
    DelayedCall.Update()
    return ran, BattleSession.IsRunning(), BattleSession.GetOverrideModeB()
  )");
  EXPECT_EQ(r[0].AsInteger(), 1);
  EXPECT_FALSE(r[1].AsBoolean());
  EXPECT_EQ(r[2].AsInteger(), 0);
  for (int i = 0; i < 3; ++i) Frame(0.125);
  r = Run("DelayedCall.Update(); return ran");
  EXPECT_EQ(r[0].AsInteger(), 11);

  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
  r = Run(R"(
    BattleSession.SetOverrideModeB(4)
    BattleSession.SetOverrideModeC(2)
    BattleSession.SetOverrideModeC(-1)
    BattleSession.SetOverrideValue(3)
    return BattleSession.GetOverrideModeB(), BattleSession.GetOverrideModeC(), BattleSession.GetOverrideValue()
  )");
  EXPECT_EQ(r[0].AsInteger(), 4);
  EXPECT_EQ(r[1].AsInteger(), 0);
  EXPECT_EQ(r[2].AsInteger(), 3);

  // The variant session's script calls: without a switcher nothing is marked and no variant hears the number.
  battle::BattleManager::Begin();
  r = Run(R"(
    VariantBattleSession.ForwardToView(6)
    VariantBattleSession.ForwardToVariant(2)
    return VariantBattleSession.IsSelectedVariantMarked()
  )");
  EXPECT_FALSE(r[0].AsBoolean());
  EXPECT_EQ(battle::BattleManager::GetInstance()->GetInterfaceValue(), 6);
  battle::BattleManager::End();
  battle::ActiveBattle::Clear();
  battle::DelayedCall::Clear();
}

TEST_F(ScriptExposureTest, ScriptsSendTheMatchFlowRequestsAndTheBattleLogin) {
  // Without a sender the call is a script error.
  net::NetworkManager::GetInstance().SetSender(nullptr);
  script::LuaHost::GetInstance().GetEnv()->Protected([](lua_State* L) { script::exports::OpenEngineExports(L); });
  EXPECT_THAT(kestrel::testing::LuaErrorOf([&] { Run("RequestSender.SendMessage1197()"); }),
              ::testing::HasSubstr("no battle request sender"));

  net::ManualTimerService timers;
  net::MessageChannelSet channels(timers);
  channels.SetLoginAcceptedSource([] { return true; });
  battle::BattleClient client(&channels, nullptr);
  peers::BattlePeer peer;
  peer.Start(peers::BattlePeer::Mode::Plain);
  channels.Connect(2, "127.0.0.1", peer.Port(), &client);
  ASSERT_TRUE(peer.WaitForHandshake());
  ASSERT_TRUE(kestrel::testing::PumpUntil([&] { channels.UpdateAll(); }, [&] { return channels.IsChannelConnected(2); }));
  net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&channels));
  battle::RequestSender::SetLoginSources({nullptr, [] { return std::string("lobby"); }, nullptr});

  Run(R"(
    RequestSender.SendMessage600(3)
    RequestSender.SendMessage640(9, Vector3.New(1, 2, 3), Vector3.New(4, 5, 6), 2)
    RequestSender.SendMessage1197()
    RequestSender.SendMessage1005(-1, "")
  )");
  ASSERT_TRUE(peer.WaitForMessages(4));
  const auto got = peer.Messages();
  const auto* m600 = dynamic_cast<net::BattleMessage600*>(got[0].message.get());
  const auto* m640 = dynamic_cast<net::BattleMessage640*>(got[1].message.get());
  const auto* m1005 = dynamic_cast<net::BattleMessage1005*>(got[3].message.get());
  ASSERT_TRUE(m600 && m640 && m1005);
  EXPECT_EQ(m600->Data.Field1.value, 3);
  EXPECT_EQ(m640->Data.Field1.value, 9u);
  ASSERT_TRUE(m640->Data.Field2);
  EXPECT_EQ(m640->Data.Field2->Field1.X.value, 4.0f);
  EXPECT_EQ(got[2].id, 1197u);
  EXPECT_EQ(m1005->Data.Field2.value, ~uint64_t{0});  // the scripts' 64-bit value as its bits
  EXPECT_EQ(m1005->Data.Field3.value, "lobby");

  battle::RequestSender::SetLoginSources({});
  net::NetworkManager::GetInstance().SetSender(nullptr);
}

TEST_F(ScriptExposureTest, ScriptsSetTheQualityOptionAndThePreviewPair) {
  kestrel::testing::TempDir dir;  // the option is saved in the preferences
  engine::ApplicationSettings app;
  app.persistentDataPath = dir.path();
  engine::Application::Configure(app);
  render::QualityManager& quality = render::QualityManager::GetInstance();
  const int before = quality.GetQualityOption();
  Run("QualityManager.SetQualityOption(2) QualityManager.ApplyPreviewQuality()");
  EXPECT_EQ(engine::QualitySettings::pixelLightCount(), render::QualityManager::kPreviewPixelLights);
  script::LuaArgs r = Run(
      "QualityManager.RestorePresetQuality() QualityManager.SetTargetFrameRate(40)\n"
      "return QualityManager.GetQualityOption(), QualityManager.GetTargetFrameRate()");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].AsInteger(), 2);
  EXPECT_EQ(r[1].AsInteger(), 40);
  EXPECT_EQ(engine::QualitySettings::pixelLightCount(),
            render::QualityManager::GetPreset(quality.GetCurrentPresetIndex()).PixelLightCount);
  quality.SetQualityOption(before);
}

// Values the manager would save for the next start, divide by or turn into pixel counts.
TEST_F(ScriptExposureTest, AScriptsBadQualityValuesAreScriptErrorsAndChangeNothing) {
  kestrel::testing::TempDir dir;
  engine::ApplicationSettings saved = engine::Application::settings();
  engine::ApplicationSettings app = saved;
  app.persistentDataPath = dir.path();
  engine::Application::Configure(app);
  render::QualityManager& quality = render::QualityManager::GetInstance();
  const int option = quality.GetQualityOption(), rate = quality.GetTargetFrameRate();
  const float interval = quality.GetFrameInterval();
  const int width = engine::Screen::width(), height = engine::Screen::height();
  for (const char* call :
       {"QualityManager.SetQualityOption(7)", "QualityManager.SetQualityOption(-1)", "QualityManager.SetTargetFrameRate(0)",
        "QualityManager.SetFrameInterval(0/0)", "QualityManager.SetFrameInterval(-1)",
        "QualityManager.SetResolution(720, 0/0)", "QualityManager.SetResolution(720, 1e30)",
        "QualityManager.ScaleBaseResolution(0/0)", "QualityManager.ScaleBaseResolution(-2)"}) {
    EXPECT_THROW(Run(call), std::exception) << call;
  }
  EXPECT_EQ(quality.GetQualityOption(), option);
  EXPECT_EQ(quality.GetSavedQualityOption(), option) << "nothing saved for the next start";
  EXPECT_EQ(quality.GetTargetFrameRate(), rate);
  EXPECT_FLOAT_EQ(quality.GetFrameInterval(), interval);
  EXPECT_EQ(engine::Screen::width(), width);
  EXPECT_EQ(engine::Screen::height(), height);
  engine::Application::Configure(saved);
}

}  // namespace
}  // namespace kestrel::app
