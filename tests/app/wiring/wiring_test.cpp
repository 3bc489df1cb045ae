/*
 * Checks that the program's parts are joined to each other once Wiring::Install has run: a call
 * goes in at one module and its effect is looked for in another. The fixture points the engine at
 * a temp folder, makes a player and installs the wiring, and the tests write the assets they need
 * as small files there. Many of the joined parts are singletons that outlive a test, so the tests
 * that change them put back the old value or clear them at the end. Battle features appear after
 * BattleManager::Begin and one frame, and are gone after End. Script tests register the bindings
 * first and then run short Lua chunks whose return values are checked in C++.
 */
#include <utility>
#include <gtest/gtest.h>

#include "ui/widgets/ContentFilePanel.h"

#include <fstream>

#include "app/GameApp.h"
#include "app/boot/AppPaths.h"
#include "app/boot/MusicState.h"
#include "app/boot/UpdatePaths.h"
#include "app/boot/UpdateRecords.h"
#include "app/boot/UpdateState.h"
#include "app/boot/Wiring.h"
#include "app/resources/BundleCache.h"
#include "app/resources/EngineAssets.h"
#include "app/resources/ResourceAssetSource.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/WebImageLoader.h"
#include "update-flows/FlowHooks.h"
#include "update-flows/PatchFlow.h"
#include "core/SettingsAssets.h"
#include "core/StateBehaviours.h"
#include "core/YamlUtil.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Resources.h"
#include "engine/WebRequest.h"
#include "net/battle/runtime/BattleSocketClient.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/NetSend.h"
#include "platform/SoundEngine.h"
#include "presentation/graph/AnimGraph.h"
#include "ui/preview/PreviewViews.h"
#include "presentation/graph/ClipNode.h"
#include "world/GameMain.h"
#include "world/game/PositionMarkers.h"
#include "script/LuaFileSearcher.h"
#include "session/AssetProvider.h"
#include "session/BattleLinkTiming.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/BaseView.h"
#include "ui/SoundCues.h"
#include "ui/TeamRosterPanel.h"
#include "ui/ViewCommands.h"
#include "wordfilter/WordFilter.h"
#include "app/boot/AppBinding.h"
#include "app/boot/AppContext.h"
#include "character/items/RopeController.h"
#include "util/SettingsStore.h"
#include "app/boot/ClientBoot.h"
#include "app/boot/GameScriptApi.h"
#include "battle/BattleClient.h"
#include "battle/BattleContext.h"
#include "battle/routing/BattleRouter.h"
#include "net/lobby/NetworkManager.h"
#include "script/exports/Exports.h"
#include "app/boot/DeviceZones.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/ActiveBattle.h"
#include "battle/BattleFlag.h"
#include "battle/BattleManager.h"
#include "battle/buffs/BuffSet.h"
#include "config/tables/battle_tables.gen.h"
#include "engine/ui/Graphic.h"
#include "ui/battle/BuffOverlay.h"
#include "ui/battle/StatusEffectView.h"
#include "config/ConfigTables.h"
#include "engine/Camera.h"
#include "render/scenery/Decals.h"
#include "render/scenery/OcclusionZone.h"
#include "battle/features/Zones.h"
#include "world/scene_objects/SceneObjectCommands.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "net/battle/messages/messages_world.gen.h"
#include "util/TeamRegistry.h"
#include "battle/PrefabInstancePool.h"
#include "session/ServerTime.h"
#include "battle/SpawnedItemList.h"
#include "core/AppEventQueue.h"
#include "core/EventMessenger.h"
#include "core/LogConsole.h"
#include "core/ScriptUtil.h"
#include "core/ViewFilter.h"
#include "core/VoiceMemberTable.h"
#include "engine/DateTime.h"
#include "engine/Text.h"
#include "net/lobby/lobby.gen.h"
#include "battle/match/CurrentMatchHolder.h"
#include "script/LuaCallbacks.h"
#include "platform/VoiceChat.h"
#include "script/LuaEnv.h"
#include "battle/routing/DirectHandlers.h"
#include "ui/notice/NoticeFeed.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "script/LuaError.h"
#include "script/LuaHost.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;
using app::AssetType;
using app::ResourceManager;

// Makes missing parent folders and replaces any older file. Binary mode keeps line ends as
// written, which the word list with \r\n relies on, and the temporary stream closes at the end of
// the statement, so the file can be read at once.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A player on a manual clock, the engine's folders and built-in resources in a temp folder.
class WiringTest : public ::testing::Test, public FrameDriver {
 protected:
  // The folders are set before the wiring is installed, so whatever it joins sees the temp folder
  // and not a real one. The package and the persistent folder are kept apart so a test can tell
  // which of them a path came from.
  void SetUp() override {
    engine::ApplicationSettings settings;
    settings.persistentDataPath = dir / "persistent";
    settings.streamingAssetsPath = dir / "streaming";
    settings.temporaryCachePath = dir / "cache";
    settings.dataPath = dir / "data";
    engine::Application::Configure(settings);
    engine::Resources::SetRoot(dir / "Resources");
    app::EngineAssets::Install();
    NewPlayer();
    app::Wiring::Install();
  }
  TempDir dir;
};

TEST_F(WiringTest, PatchFlowStepsReachTheScriptsStartupReport) {
  // The hooks carry the flow's steps over to the script side. The logged complaint about the
  // settings is the sign that a step got there.
  app::InstallFlowHooks();
  LogCapture log;
  auto flow = engine::GameObject::Create("patch")->AddComponent<app::PatchFlow>();
  flow->RequestVersion();
  // The report makes sure of the client settings, which this folder lacks.
  EXPECT_TRUE(log.Contains("client settings asset is missing")) << log.Dump();
}

TEST_F(WiringTest, BundleCacheReadsInstalledBundlesFromTheUpdateFolder) {
  app::ResourceList list;
  // Three entries for three outcomes: a bundle with its file, a bundle without one, and an entry
  // of another folder. Only the first counts as installed.
  list.Entries = {{"ui", std::string(32, 'a'), 3, "bundles"},
                  {"gone", std::string(32, 'b'), 3, "bundles"},  // listed, file missing
                  {"en.bytes", std::string(32, 'c'), 3, "lang"}};
  YamlUtil::SerializeFile(app::UpdatePaths::BundleListFile(), list);
  WriteFile(fs::path(app::Wiring::InstalledBundleRoot()) / "ui", "new");
  EXPECT_EQ(app::Wiring::InstalledBundles(), std::vector<std::string>{"ui"});

  app::BundleCache& cache = app::BundleCache::GetInstance();
  // Init is a coroutine, so calling it does nothing visible until it is stepped.
  engine::EnumeratorPtr init = cache.Init();
  init->MoveNext();  // the first step builds the path providers
  ASSERT_NE(cache.GetPathProvider(), nullptr);
  EXPECT_EQ(fs::path(cache.GetPathProvider()->GetPath("ui")), fs::path(app::Wiring::InstalledBundleRoot()) / "ui");
  // The fallback for a bundle the update folder cannot supply. It serves both gone, which is
  // listed without a file, and common, which is not listed at all.
  std::string packaged = engine::Application::streamingAssetsPath() + "/bundles/main/";
  EXPECT_EQ(cache.GetPathProvider()->GetPath("gone"), packaged + "gone");
  EXPECT_EQ(cache.GetPathProvider()->GetPath("common"), packaged + "common");

  LogCapture log;
  // The open bracket makes the YAML unreadable. That has to count as nothing installed plus a log
  // line, so bundles are then taken from the package.
  WriteFile(app::UpdatePaths::BundleListFile(), "Entries: [unclosed");
  EXPECT_TRUE(app::Wiring::InstalledBundles().empty());
  EXPECT_TRUE(log.Contains("bundle list unreadable")) << log.Dump();
}

TEST_F(WiringTest, AssetProviderLoadsThroughTheResourceManagerOnce) {
  WriteFile(dir / "Resources/effects/spark.txt", "spark");
  session::AssetProvider& provider = session::AssetProvider::GetInstance();
  ASSERT_TRUE(provider.HasSource());
  // Asking whether an asset is loaded must not load it.
  EXPECT_FALSE(provider.IsLoaded<engine::TextAsset>("effects/spark"));
  engine::Ref<engine::TextAsset> text = provider.Load<engine::TextAsset>("effects/spark");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "spark");
  EXPECT_TRUE(provider.IsLoaded<engine::TextAsset>("effects/spark"));

  // A preload's load-and-record keeps the one reference the source holds.
  engine::Ref<engine::TextAsset> again = provider.LoadResource<engine::TextAsset>("effects/spark");
  provider.Record("effects/spark", typeid(engine::TextAsset), again);
  const AssetType& type = app::AssetTypeFor(typeid(engine::TextAsset));
  const app::ResourceCacheEntry* entry =
      ResourceManager::GetInstance().FindEntry(ResourceManager::NormalizePath("effects/spark"), type);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->RefCount, 1);
  // The battle's end gives back what was loaded through the provider.
  world::GameMain::GetInstance().EndBattle();
  // The entry stays in the cache with a count of 0, which is why the pointer can still be read
  // after the release.
  EXPECT_EQ(entry->RefCount, 0);
  EXPECT_FALSE(provider.IsLoaded<engine::TextAsset>("effects/spark"));

  // A path without a file gives an empty reference, not an exception.
  EXPECT_FALSE(provider.LoadResource<engine::TextAsset>("effects/none"));
}

// Follows one asset's reference count through its owners. The provider holds one, each holder adds
// one of its own however often it loads, and each gives back only its own: 1, then 3 with two
// holders, 2 after one releases, 3 when that one loads again, 1 when both are gone and 0 after the
// provider unloads.
TEST_F(WiringTest, AssetHoldersKeepTheirOwnReferencesAndTheProviderUnloadsItsOwn) {
  WriteFile(dir / "Resources/effects/flare.txt", "flare");
  session::AssetProvider& provider = session::AssetProvider::GetInstance();
  const app::ResourceCacheEntry* entry = nullptr;
  // Looks the entry up afresh on each call, and counts an entry that is not there as 0 references.
  auto refs = [&] {
    entry = ResourceManager::GetInstance().FindEntry(ResourceManager::NormalizePath("effects/flare"),
                                                     app::AssetTypeFor(typeid(engine::TextAsset)));
    return entry ? entry->RefCount : 0;
  };
  ASSERT_TRUE(provider.Load<engine::TextAsset>("effects/flare"));
  {
    session::AssetHolder a;
    session::AssetHolder b;
    EXPECT_FALSE(a.Has<engine::TextAsset>("effects/flare"));
    ASSERT_TRUE(a.Load<engine::TextAsset>("effects/flare"));
    ASSERT_TRUE(a.Load<engine::TextAsset>("effects/flare"));  // recorded: no second reference
    ASSERT_TRUE(b.Load<engine::TextAsset>("effects/flare"));
    EXPECT_TRUE(a.Has<engine::TextAsset>("effects/flare"));
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(refs(), 3);
    a.ReleaseAll();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(refs(), 2);
    ASSERT_TRUE(a.Load<engine::TextAsset>("effects/flare"));  // loads again after a release
    EXPECT_EQ(refs(), 3);
  }
  EXPECT_EQ(refs(), 1);  // both holders gave theirs back when destroyed
  provider.Unload<engine::TextAsset>("effects/flare");
  EXPECT_EQ(refs(), 0);
  EXPECT_FALSE(provider.IsLoaded<engine::TextAsset>("effects/flare"));
  provider.Unload<engine::TextAsset>("effects/flare");  // not held: nothing more given back
  EXPECT_EQ(refs(), 0);

  // A view owns a holder too: Destroy gives its assets back without a release for each one.
  ui::BaseView view;
  ASSERT_TRUE(view.GetAssets().Load<engine::TextAsset>("effects/flare"));
  EXPECT_EQ(refs(), 1);
  view.Destroy();
  EXPECT_EQ(refs(), 0);
}

TEST_F(WiringTest, ContentPanelsReadTheContentFolderBesideTheScripts) {
  // The panel and the updater each work out this folder on their own side. If the two differed,
  // the panels would look where no content is installed.
  EXPECT_EQ(ui::ContentFilePanel::ContentFolder(),
            app::AppPaths::Combine(script::LuaScriptRoot::GetRoot(), app::UpdatePaths::kContentFolderName));
}

TEST_F(WiringTest, WordFilterLoadsItsListThroughTheResourceManagerAndReleasesIt) {
  // The \r has to be dropped when the list is read, or the word would be stored with it and not
  // match plain text.
  WriteFile(dir / "Resources/wordfilter/words.txt", "bad\r\n");
  ui::WordFilter& filter = ui::WordFilter::GetInstance();
  // Init takes two steps: the first reports that more is to come, the second that it has finished.
  engine::EnumeratorPtr init = filter.Init();
  EXPECT_TRUE(init->MoveNext());
  EXPECT_FALSE(init->MoveNext());
  // The list has the word in small letters and the text in capitals, so the match ignores case.
  EXPECT_TRUE(filter.Contains(u"so BAD"));
  const app::ResourceCacheEntry* entry = ResourceManager::GetInstance().FindEntry(
      ResourceManager::NormalizePath("wordfilter/words"), app::AssetTypeFor(typeid(engine::TextAsset)));
  ASSERT_NE(entry, nullptr);
  // The filter keeps the words and not the asset, so the reference is back as soon as Init is
  // done.
  EXPECT_EQ(entry->RefCount, 0);
  // The cached entry would outlive this test's player and folder.
  ResourceManager::GetInstance().ReleaseAll();
}

// The scripts make filters of their own, step their Init and ask them about
// UTF-8 texts; misuse raises script errors.
TEST_F(WiringTest, WordFilterFromScripts) {
  WriteFile(dir / "Resources/wordfilter/words.txt", "bad\n坏词\n");
  script::LuaHost& host = script::LuaHost::GetInstance();
  // One step of Init is enough for the host to run the chunks below.
  host.Init()->MoveNext();
  app::AppBinding::Register();
  // The leading = makes Lua use the name as it stands in error messages.
  auto run = [&host](const std::string& code) { return host.DoString(code, "=check"); };
  run("filter = WordFilter.New()");
  // Asking too early has to raise an error. A filter that answered false would let every text
  // through unnoticed.
  try {
    run("return filter:Contains('x')");
    ADD_FAILURE() << "Contains before Init ran";
  } catch (const script::LuaError& e) {
    EXPECT_NE(std::string(e.what()).find("before its Init"), std::string::npos) << e.what();
  }
  // The bytes passed to Replace are the two characters of the listed word with a full stop between
  // them. The word is still found, and the stop is covered as well: three characters become three
  // stars, although they take seven bytes. Reset raises an error, so pcall gives false, and Load
  // is not offered to scripts.
  script::LuaArgs r = run(
      "local init = filter:Init()\n"
      "local first, second = init:MoveNext(), init:MoveNext()\n"
      "local resetOk = pcall(function() init:Reset() end)\n"
      "filter:Update(); filter:Release()\n"
      "return first, second, resetOk, filter:Contains('a BAD one'), filter:Replace('x\xe5\x9d\x8f.\xe8\xaf\x8d bad'),"
      " filter:Contains('fine'), filter.Load == nil");
  ASSERT_EQ(r.size(), 7u);
  EXPECT_TRUE(r[0].Truthy());
  EXPECT_FALSE(r[1].Truthy());
  EXPECT_FALSE(r[2].Truthy());
  EXPECT_TRUE(r[3].Truthy());
  EXPECT_EQ(r[4].AsString(), "x*** ***");
  EXPECT_FALSE(r[5].Truthy());
  EXPECT_TRUE(r[6].Truthy());
  EXPECT_THROW(run("return filter:Contains(nil)"), script::LuaError);
  host.Release();
}

// Types with a fixed counterpart are compared by address, as they must be the very same AssetType
// object. The others are compared by the name they were registered under, so registration comes
// first.
TEST(AssetTypeForTest, MapsEngineTypesToTheResourceLayersTypes) {
  ViewPreloadSettings::Register();
  engine::ComponentRegistry::Register<engine::Animator>("Animator");
  EXPECT_EQ(&app::AssetTypeFor(typeid(engine::GameObject)), &AssetType::GameObjectType());
  EXPECT_EQ(&app::AssetTypeFor(typeid(engine::ScriptableObject)), &AssetType::ScriptableObjectType());
  const AssetType& settings = app::AssetTypeFor(typeid(ViewPreloadSettings));
  EXPECT_EQ(settings.name(), "ViewPreloadSettings");
  EXPECT_TRUE(settings.DerivedFromScriptable());
  const AssetType& component = app::AssetTypeFor(typeid(engine::Animator));
  EXPECT_EQ(component.name(), "Animator");
  EXPECT_TRUE(component.DerivedFromComponent());
  EXPECT_EQ(app::AssetTypeFor(typeid(engine::TextAsset)).name(), "TextAsset");
}

// Two joins in one test: a controller file read through the asset provider, and the item preview's
// builder supplied by the model factory.
TEST_F(WiringTest, ControllerFilesLoadAsControllersAndThePreviewsBuildThroughTheModelFactory) {
  WriteFile(dir / "Resources/controllers/hero.controller",
            R"({"kind": "animator-controller", "name": "hero", "layers": [{"states": [{"name": "Idle"}]}]})");
  engine::Ref<engine::RuntimeAnimatorController> controller =
      session::AssetProvider::GetInstance().Load<engine::RuntimeAnimatorController>("controllers/hero");
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->name(), "hero");
  // Gives back the controller loaded above, since the source holds a reference for each asset it
  // loaded.
  app::Wiring::AssetSource()->Release();

  // The item preview's builder is the model factory's: it looks the item up (no tables here).
  LogCapture log;
  ui::ItemFocusInfo focus;
  // The id is in no table, so nothing is built. Finding it in the log shows that the call reached
  // the factory.
  EXPECT_FALSE(ui::PreviewModelHooks::CreateItemModel(4242, focus, nullptr));
  EXPECT_TRUE(log.Contains("4242")) << log.Dump();
}

TEST_F(WiringTest, ViewPreloadSettingsLoadThroughTheResourceManager) {
  ViewPreloadSettings::Register();
  WriteFile(dir / "Resources/settings/ViewPreloadSettings.asset",
            R"({"kind": "settings", "type": "ViewPreloadSettings", "name": "ViewPreloadSettings",
                "fields": {"PreloadFirst": false}})");
  ViewPreloadSettings* settings = ViewPreloadSettings::Instance();
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(settings->PreloadFirst);
  // The entry is filed under the general scriptable object type, not under ViewPreloadSettings, so
  // a lookup by the class's own type would ask for another key.
  EXPECT_NE(ResourceManager::GetInstance().FindEntry(ResourceManager::NormalizePath(ViewPreloadSettings::kResourcePath),
                                                     AssetType::ScriptableObjectType()),
            nullptr);
}

TEST_F(WiringTest, AnimatorAndInterfaceSoundsReachTheSoundEngineWhileTheSettingsSwitchIsOn) {
  platform::SoundEngine::Install(nullptr);
  ui::UiAudio::PostEvent("Ui_Click");
  EXPECT_TRUE(platform::SoundEngine::StandIn()->posted().empty()) << "no battle settings: the switch is off";
  WriteFile(dir / "Resources" / "settings" / "BattleSettings.asset",
            R"({"kind": "settings", "type": "BattleSettings", "fields": {"AudioEnabled": true}})");
  engine::Resources::UnloadAll();  // a missing settings asset is looked for again once the resources change
  auto go = engine::GameObject::Create("walker");
  auto animator = go->AddComponent<engine::Animator>();
  StateSoundTrigger trigger;
  engine::AnimatorStateInfo info;
  // Entering the state and then updating it halfway through yields a single event, the first of
  // the two counted below.
  trigger.OnStateEnter(*animator, info, 0);
  info.normalizedTime = 0.5f;
  trigger.OnStateUpdate(*animator, info, 0);

  auto music = engine::GameObject::Create("music");
  // Interface sounds name no object of their own and are posted on the emitter set here, while the
  // animator's sound is posted on the animator's object.
  app::MusicState::SetEmitter(music);
  ui::UiAudio::PostEvent("Ui_Click");

  std::vector<platform::PostedSoundEvent> posted = platform::SoundEngine::StandIn()->posted();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].eventId, platform::SoundIdFromName(StateSoundTrigger::kDefaultSound));
  EXPECT_EQ(posted[0].emitterId, go->GetInstanceID());
  EXPECT_EQ(posted[1].eventId, platform::SoundIdFromName("Ui_Click"));
  EXPECT_EQ(posted[1].emitterId, music->GetInstanceID());
}

// The sound needs a place to play, which the battle manager provides. Without a manager the call
// is dropped and not kept for later, so exactly one event is counted after the second call.
TEST_F(WiringTest, TheMarkerSoundPlaysOnTheBattleManagersSoundAnchor) {
  platform::SoundEngine::Install(nullptr);
  WriteFile(dir / "Resources" / "settings" / "BattleSettings.asset",
            R"({"kind": "settings", "type": "BattleSettings", "fields": {"AudioEnabled": true}})");
  world::PositionMarkerRegistry::PlayMarkerSound();
  EXPECT_TRUE(platform::SoundEngine::StandIn()->posted().empty()) << "no battle manager";
  battle::BattleManager::Begin();
  Frame();  // the manager sets its anchors up when it starts
  world::PositionMarkerRegistry::PlayMarkerSound();
  std::vector<platform::PostedSoundEvent> posted = platform::SoundEngine::StandIn()->posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].eventId, platform::SoundIdFromName(world::PositionMarkerRegistry::kMarkerSound));
  EXPECT_EQ(posted[0].emitterId, battle::BattleManager::GetInstance()->GetSoundAnchor()->GetInstanceID());
  battle::BattleManager::End();
}

// The palette reads the team from the session at each call, so a change after Init shows at once.
// Without a session it gives 0 and does not fail.
TEST_F(WiringTest, RosterLocalSideIsTheBattleSessionsTeam) {
  net::ConnectionHolder& holder = net::ConnectionHolder::GetInstance();
  EXPECT_EQ(ui::TeamRosterPalette::LocalSide(), 0);  // no session before the holder's Init
  holder.Init();
  holder.GetSessionInfo()->SetTeamId(2);
  EXPECT_EQ(ui::TeamRosterPalette::LocalSide(), 2);
  holder.Release();
}

// Sends one message with a player of the own side and one of the other through the battle context,
// and checks where each ends up in the registry.
TEST_F(WiringTest, TheBattlesTeamEntriesReachTheTeamRegistry) {
  util::TeamRegistry& registry = app::AppContext::GetInstance().GetTeamRegistry();
  // Puts player 11 on the own side with slot 2. Player 21 is left out on purpose, so the message
  // has to sort it to the other side.
  registry.FillOwnFromBattleStart(1, {{11, 2}}, {});
  int changed = 0;
  registry.SetChangedCallback([&] { ++changed; });
  net::BattleMessage2031 message;
  for (uint32_t id : {11u, 21u}) {
    net::BattleMessage2031Data e;
    e.Field1 = id;
    // The four fields from here on become counters 0 to 3 in the same order, and the negative
    // value has to come through with its sign.
    e.Field2 = -5;
    e.Field3 = 1;
    e.Field4 = 2;
    e.Field5 = 3;
    message.Data.Field1.Add(e);
  }
  battle::BattleContext context;
  context.ForwardTeamEntries(&message);
  // One message with two entries calls back once, not once per entry.
  EXPECT_EQ(changed, 1);
  ASSERT_TRUE(registry.GetTeams().First().count(11));
  const util::TeamEntry& own = *registry.GetTeams().First().at(11);
  EXPECT_EQ(own.slot, 2);
  EXPECT_EQ((std::vector<int32_t>{own.counters[0], own.counters[1], own.counters[2], own.counters[3]}),
            (std::vector<int32_t>{-5, 1, 2, 3}));
  ASSERT_TRUE(registry.GetTeams().Second().count(21)) << "a player not on the own side";
  // No slot is known for this player, which is written as -1.
  EXPECT_EQ(registry.GetTeams().Second().at(21)->slot, -1);

  LogCapture log;
  // A message of another type is logged as one error and leaves the registry as it was.
  net::BattleMessage2005 other;
  context.ForwardTeamEntries(&other);
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
  EXPECT_EQ(changed, 1);
  // The callback refers to a local counter and the registry outlives the test, so the callback has
  // to be cleared before the counter goes away.
  registry.ClearChangedCallback();
  registry.ClearPlayerSlots();
  registry.GetTeams() = util::TeamPair();
}

// Does by script what the battle context does by itself in the test above. The script's handler
// gets the message and passes it on, and the registry takes it only while there is an active
// battle.
TEST_F(WiringTest, AScriptsHandlerOfTheTeamEntriesHandsThemToTheTeamRegistryWhileABattleRuns) {
  script::LuaHost& host = script::LuaHost::GetInstance();
  host.Init()->MoveNext();
  app::AppBinding::Register();
  host.GetEnv()->Protected([](lua_State* L) { script::exports::OpenBattleExports(L); });
  // The program's router: no route of its own may take the entries before the scripts do.
  auto client = std::make_shared<battle::BattleClient>(nullptr, nullptr);
  battle::routing::BattleRouter::Install(*client);
  net::NetworkManager::GetInstance().SetClient(client);
  util::TeamRegistry& registry = app::AppContext::GetInstance().GetTeamRegistry();
  registry.FillOwnFromBattleStart(1, {{11, 2}}, {});
  host.DoString("taken = {}\n"
                "BattleClient.SetHandler(2031, function(_, m) taken[#taken + 1] = TeamRegistry.ApplyBattleEntries(m) end)",
                "=check");
  // Builds a new message for each Dispatch, which is handed the unique_ptr.
  auto entries = [] {
    auto m = std::make_unique<net::BattleMessage2031>();
    for (uint32_t id : {11u, 21u}) {
      net::BattleMessage2031Data e;
      e.Field1 = id;
      e.Field2 = 300;
      e.Field3 = 3;
      m->Data.Field1.Add(e);
    }
    return m;
  };
  client->Dispatch(entries());  // no battle: nothing taken
  EXPECT_TRUE(registry.GetTeams().Second().empty());
  // An active context is all the entries need; no battle manager is started here.
  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  client->Dispatch(entries());
  // The results in order of arrival: -1 for the message that came without a battle, then 2 for the
  // two entries taken.
  script::LuaArgs r = host.DoString("return taken[1], taken[2]", "=check");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].AsInteger(), -1);
  EXPECT_EQ(r[1].AsInteger(), 2);
  ASSERT_TRUE(registry.GetTeams().First().count(11));
  EXPECT_EQ(registry.GetTeams().First().at(11)->counters[0], 300);
  EXPECT_TRUE(registry.GetTeams().Second().count(21)) << "a player not on the own side";
  // The script's handler ran both times, so even the message refused without a battle does not
  // count as dropped.
  EXPECT_TRUE(client->DroppedById().empty());
  // The battle, the client and the teams are reached through singletons, so each is cleared here
  // for the tests that follow.
  battle::ActiveBattle::Clear();
  net::NetworkManager::GetInstance().SetClient(nullptr);
  registry.GetTeams() = util::TeamPair();
  host.Release();
}

TEST_F(WiringTest, BattleClientsStoreTheirSendTimesForTheScripts) {
  auto& timing = session::BattleLinkTiming::GetInstance();
  // One tick after the start of the calendar, so a later value can only come from the client made
  // below.
  timing.SetLastSend(engine::DateTime(1, engine::DateTimeKind::Utc));
  const auto before = engine::DateTime::UtcNow().Ticks();
  net::BattleSocketClient client(nullptr);  // a new client counts as a send
  // Not strictly greater, because the client may be made within the tick just read.
  EXPECT_GE(timing.GetLastSend().Ticks(), before);
}

// The address is numeric and needs no name server, so the two answers can differ only by the
// reachability. While the engine reports no network the lookup gives an empty string.
TEST_F(WiringTest, HostLookupFollowsTheEnginesReachability) {
  engine::Network::SetInternetReachability(engine::NetworkReachability::NotReachable);
  EXPECT_EQ(app::UpdateState::ResolveHost(std::string("http://127.0.0.1:8080/update")), "");
  engine::Network::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_NE(app::UpdateState::ResolveHost(std::string("http://127.0.0.1:8080/update")), "");
}

TEST_F(WiringTest, ScriptLoaderReadsBuiltInTextAssets) {
  WriteFile(dir / "Resources/lua/menu/main.lua", "return 7");
  // The dots of a module name become folders: menu.main is read from lua/menu/main.lua under the
  // resources.
  std::string name = "menu.main";
  EXPECT_EQ(script::LuaScriptLoader::Load(name), std::optional<std::string>("return 7"));
  std::string missing = "menu.none";
  // A missing script gives no value, which differs from a script that is empty.
  EXPECT_EQ(script::LuaScriptLoader::Load(missing), std::nullopt);
}

// One Update of the game has to serve two modules that do not know each other: the image loader
// starts what was requested, and the lobby sender asks whether the player is signed in.
TEST_F(WiringTest, GameAppFrameTicksWebImagesAndFlushesLobbyMessages) {
  int asked = 0;
  net::NetSend::SetSignedInSource([&] {
    ++asked;
    // Not signed in, so the question is counted and nothing needs a lobby connection.
    return false;
  });
  // The content does not matter, as only the start of the download is counted.
  WriteFile(dir / "picture.png", "not a picture");
  app::WebImageLoader& images = app::WebImageLoader::GetInstance();
  // The loader counts over the whole process, so the test compares with the value before its own
  // request.
  const int started = images.downloadsStarted();
  images.Request("file://" + (dir / "picture.png").string(), true, nullptr);
  app::GameApp::GetInstance().Update();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(images.downloadsStarted(), started + 1);
  // The source refers to the local counter and must not outlive it.
  net::NetSend::SetSignedInSource(nullptr);
}

TEST_F(WiringTest, ScriptHelpersReadTheServerClockOnceKnownAndTheDevice) {
  session::ServerTime& clock = session::ServerTime::GetInstance();
  // A timestamp of 0 stands for a server that has not answered yet.
  clock.SetTimestamp(0);
  const int64_t device = ScriptUtil::ToUnixSeconds(engine::DateTime::UtcNow());
  // The two clocks are read one after the other, so a few seconds of difference are allowed.
  EXPECT_NEAR(static_cast<double>(ScriptUtil::NowUnixSeconds()), static_cast<double>(device), 5.0);
  EXPECT_NE(ScriptUtil::FormatServerNow("yyyy"), "1970") << "the device's clock until the server answers";

  clock.SetTimestamp(86400 * 365 + 3600 * 5);  // 1971-01-01 05:00 UTC
  app::GameApp::GetInstance().Init();
  net::Lobby101Response answer;
  // One year of 365 days, 7 hours, 2 minutes and 3 seconds after 1970 began, two hours on from the
  // time set above. Only the answer can produce it.
  answer.SetField0(86400 * 365 + 3600 * 7 + 60 * 2 + 3);  // the keep-alive answer moves it
  // Has to come between Init and Release, while the game listens for message 101.
  EventMessenger::Broadcast<net::TaggedMessage*>(101, &answer);
  app::GameApp::GetInstance().Release();
  EXPECT_EQ(ScriptUtil::FormatServerNow("yyyy-MM-dd HH:mm:ss"), "1971-01-01 07:02:03");
  const engine::DateTime local = clock.ToLocalDateTime();
  // Until the hour: the time of day comes from the server clock's local form.
  const int untilNextHour = 3600 - (local.Minute() * 60 + local.Second());
  // The remainder turns hour 24 into 0 when the local time is in the last hour of the day.
  EXPECT_EQ(ScriptUtil::FormatTimeUntilHour((local.Hour() + 1) % 24), engine::Format("00:{0:D2}:{1:D2}", {untilNextHour / 60, untilNextHour % 60}));
  clock.SetTimestamp(0);

  platform::DeviceInfo::SetGeneration(19);
  EXPECT_FLOAT_EQ(ScriptUtil::DeviceScaleValue(), 213.0f);
  // Back to 0 before the last check, so no later test runs with the changed generation.
  platform::DeviceInfo::SetGeneration(0);
  EXPECT_FLOAT_EQ(ScriptUtil::DeviceScaleValue(), 243.0f);
}

TEST_F(WiringTest, TheVoiceScriptsMuteEveryoneButTheSignedInPlayer) {
  auto sdk = std::make_shared<platform::VoiceChatStandIn>();
  platform::VoiceChat::Install(sdk);
  net::ConnectionHolder& holder = net::ConnectionHolder::GetInstance();
  holder.Init();
  // Who counts as oneself comes from the lobby session. The script passes no id.
  holder.GetSessionInfo()->SetPlayerId(42);
  // The scripts' voice functions act on the room's members.
  VoiceMemberTable& members = app::AppContext::GetInstance().VoiceMembers();
  members.Clear();
  for (int64_t id : {42, 7, 8}) members.Ensure(id);
  // Registered before the environment is made; the chunk then finds VoiceScriptApi in it.
  app::GameScriptApi::Register();
  script::LuaEnv env;
  script::LuaArgs r = env.DoString("VoiceScriptApi.MuteAllOthers() return VoiceScriptApi.VisitMembers()", "=test");
  EXPECT_EQ(r[0].AsInteger(), 3);
  EXPECT_TRUE(members.Get(7)->MutedByMe() && members.Get(8)->MutedByMe());
  EXPECT_FALSE(members.Get(42)->MutedByMe()) << "never the signed-in player";

  // The member table, the session and the voice service are shared by the process and would carry
  // this player's id and mutes into later tests.
  members.Clear();
  holder.GetSessionInfo()->SetPlayerId(0);
  holder.Release();
  platform::VoiceChat::Install(nullptr);
}

TEST_F(WiringTest, ViewFiltersFindIdsInTheViewTypeMap) {
  // Two classes for the two ways an id lookup can end. Unmapped inherits from Mapped but gets no
  // id from it, as the map goes by the exact type.
  struct Mapped {
    virtual ~Mapped() = default;
  };
  struct Unmapped : Mapped {};
  ui::ViewTypeMap::Clear();
  ui::ViewTypeMap::Bind<Mapped>(5);
  auto onlySix = ViewFilter::ToViewFilter<Mapped>([](int id) { return id == 6; });
  EXPECT_FALSE(onlySix(Mapped{})) << "a mapped class is judged by its id";
  EXPECT_TRUE(onlySix(Unmapped{})) << "a class without an id passes the lenient filter";
  // The strict form treats a class without an id as an error, where the lenient one lets it pass.
  EXPECT_THROW(ViewFilter([](int) { return true; }).Strict(typeid(Unmapped)), ViewIdNotFoundException);
  ui::ViewTypeMap::Clear();
}

// Uses the resources of the source tree in place of the temp folder, so the prefab checked is the
// one the program ships with.
TEST_F(WiringTest, TheLogConsoleShowsTheBuiltInPrefab) {
  app::ClientBoot::RegisterTypes();  // the prefab's interface types
  engine::Resources::SetRoot(SourceDir() / "data" / "Resources");
  LogConsole::ResetForTests();  // the store lives for the process; this forgets its loader too
  // Installed again because the reset above also dropped the loader that the fixture's wiring had
  // set.
  app::Wiring::Install();
  LogCapture log;
  ASSERT_NO_THROW(LogConsole::Show()) << log.Dump();
  engine::Ref<engine::GameObject> root = LogConsole::Root();
  ASSERT_TRUE(root);
  EXPECT_TRUE(LogConsole::IsCompact());
  for (const char* part : {LogConsole::kCommonPart, LogConsole::kCompactPart, LogConsole::kExpandedPart})
    EXPECT_TRUE(root->transform()->Find(part)) << part;
  // The console opens compact: the expanded part exists in the prefab but is switched off, and
  // SetMode(2) below swaps the two.
  EXPECT_FALSE(root->transform()->Find(LogConsole::kExpandedPart)->gameObject()->activeSelf());
  LogConsole::SetMode(2);
  EXPECT_TRUE(root->transform()->Find(LogConsole::kExpandedPart)->gameObject()->activeSelf());
  EXPECT_FALSE(root->transform()->Find(LogConsole::kCompactPart)->gameObject()->activeSelf());
  LogConsole::ResetForTests();
  // The cached assets came from the source tree, and a later test with its own folder must not be
  // served them.
  engine::Resources::UnloadAll();
}

TEST_F(WiringTest, TheSpawnedItemListAndTheObjectRegistryFromScripts) {
  auto prefab = engine::GameObject::Create("Row");
  auto list = engine::GameObject::Create("List")->AddComponent<battle::SpawnedItemList>();
  list->container = engine::GameObject::Create("Content")->transform();
  // The list takes its rows from this pool, and they are made from the prefab.
  list->pool = std::make_shared<battle::PrefabInstancePool>(prefab);
  engine::Ref<engine::GameObject> target = engine::GameObject::Create("Target");
  app::GameScriptApi::Register();
  script::LuaEnv env;
  // Small functions that hand the C++ objects to Lua. They hold references, so the objects stay
  // reachable for as long as the environment does.
  script::binding::Function(env.State(), "Scene.List", [list] { return list; });
  script::binding::Function(env.State(), "Scene.Target", [target] { return target; });
  // Items are counted from 0, so of three items 2 is the last and 3 gives nil. clicked is a global
  // because a later chunk reads it, while locals end with their chunk. Storing nil in the registry
  // is allowed and reads back as nil.
  script::LuaArgs r = env.DoString(R"(
    local list = Scene.List()
    list:SetCount(3)
    clicked = {}
    local event = list:GetItemClickedEvent()
    local token = event:AddListener(function(i) clicked[#clicked + 1] = i end)
    local registry = ObjectRegistry()
    registry:Set("target", Scene.Target())
    registry:Set("nothing", nil)
    local found = registry:Get("target") == Scene.Target()
    registry:Remove("target")
    return list:GetCount(), list:GetItem(2) ~= nil, list:GetItem(3) == nil, token, found,
           registry:Get("target") == nil, registry:Get("nothing") == nil
  )", "=test");
  EXPECT_EQ(r[0].AsInteger(), 3);
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_TRUE(r[2].AsBoolean());
  EXPECT_GT(r[3].AsInteger(), 0);
  EXPECT_TRUE(r[4].AsBoolean());
  EXPECT_TRUE(r[5].AsBoolean());
  EXPECT_TRUE(r[6].AsBoolean());
  list->OnItemClicked(1);
  // The listener got item 1. The 1 in brackets is the first place of a Lua table, not the item.
  EXPECT_EQ(env.DoString("return clicked[1]", "=test")[0].AsInteger(), 1);
  env.DoString("Scene.List():RemoveAllClickListeners()", "=test");
  EXPECT_EQ(env.DoString("return Scene.List():GetItemClickedEvent():Count()", "=test")[0].AsInteger(), 0);
}

TEST_F(WiringTest, PrefabsCarryAnAnimationGraphThatStartsWithItsMotionSet) {
  // Three files refer to each other by resource path without an extension: the prefab names the
  // motion set, the set names its root, and the root is the clip. A mistake in any of them leaves
  // the graph without an active node.
  WriteFile(dir / "Resources/graph/Idle.asset", R"({"kind": "settings", "type": "ClipAsset", "fields": {
      "Clip": {"name": "Idle", "length": 2, "loop": true}}})");
  WriteFile(dir / "Resources/graph/Base.asset", R"({"kind": "settings", "type": "MotionSet",
      "fields": {"Root": "graph/Idle"}})");
  WriteFile(dir / "Resources/Hero.prefab", R"({"kind": "prefab", "name": "Hero", "root": {"name": "Hero",
      "components": [{"type": "Animator"}, {"type": "AnimGraph", "fields": {"MotionSet": "graph/Base"}}]}})");
  // This graph names no rag-doll: with the game's flag on it would ask for one at once.
  uint8_t& eager = world::GameMain::GetInstance().EagerRagdoll;
  // Switches the flag off and keeps the value the wiring set, which is put back at the end because
  // GameMain is shared.
  const uint8_t wired = std::exchange(eager, 0);
  LogCapture log;
  auto prefab = engine::Resources::Load<engine::GameObject>("Hero");
  ASSERT_TRUE(prefab) << log.Dump();
  engine::Ref<engine::GameObject> hero = engine::Object::Instantiate(prefab);
  ASSERT_TRUE(hero);
  engine::Ref<AnimGraph> graph = hero->GetComponent<AnimGraph>();
  ASSERT_TRUE(graph) << log.Dump();
  // The instance starts in this frame, and only then is there an active node to look at.
  Frame();
  auto* idle = dynamic_cast<ClipNode*>(graph->GetActiveNode());
  ASSERT_NE(idle, nullptr) << log.Dump();
  EXPECT_EQ(idle->clip()->name(), "Idle");
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  eager = wired;
}

TEST_F(WiringTest, TheMainGamesFlagMakesGraphsBuildTheirRagdollNodeAtOnce) {
  // Lives on the stack and is only pointed to by the graphs, so every body built below is
  // destroyed before this goes out of scope.
  ClipAsset limp;
  limp.Clip = engine::AnimationClip::Create("Limp", 1.0f, true);
  // Builds one body and tells whether its graph made the rag-doll node on waking. The object is
  // switched off first because the asset has to be in place before the graph is built.
  auto build = [&limp] {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("Body");
    go->SetActive(false);
    engine::Ref<AnimGraph> graph = go->AddComponent<AnimGraph>();
    graph->RagdollAsset = engine::Ref<GraphNodeAsset>(&limp);
    go->SetActive(true);  // wakes: the graph is built
    const bool made = graph->HasRagdollNode();
    engine::Object::DestroyImmediate(engine::Ref<engine::Object>(go.get()));
    return made;
  };
  world::GameMain& game = world::GameMain::GetInstance();
  const uint8_t wired = game.EagerRagdoll;
  // Checks what the wiring set before the test writes its own values.
  EXPECT_EQ(wired, 1) << "the game makes the rag-doll nodes with the graphs";
  game.EagerRagdoll = 0;
  EXPECT_FALSE(build());
  game.EagerRagdoll = 1;
  EXPECT_TRUE(build());
  game.EagerRagdoll = wired;
}

// Follows a zone from the device to the battle's registry and back. Add answers true without a
// battle too, but then nothing is filed and the caller keeps the colliders. With a battle an
// object can have one zone, and Remove takes it out of both places.
TEST_F(WiringTest, ZoneDevicesFileTheirZonesWithTheBattlesRegistry) {
  const world::ZoneEntry first{world::ZoneDeviceModel::BuildZoneColliders({0, 0, 0}), ecs::PackedId(29), 1};
  EXPECT_TRUE(app::DeviceZones::Add(first)) << "no battle: the device keeps its colliders";
  EXPECT_EQ(app::DeviceZones::Count(), 0u);
  // The zone was not filed, so nobody else gives its colliders back.
  first.volume->ReleaseParts();

  battle::BattleManager::Begin();
  // The registry is there once the manager has run a frame.
  Frame();
  const world::ZoneEntry zone{world::ZoneDeviceModel::BuildZoneColliders({0, 0, 0}), ecs::PackedId(29), 1};
  ASSERT_TRUE(app::DeviceZones::Add(zone));
  EXPECT_FALSE(app::DeviceZones::Add(zone)) << "one zone per object";
  settings::BattleZoneRegistry* registry = settings::BattleZoneRegistry::GetInstance();
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(registry->Count(), 1u);
  // The zone belongs to team 1, so this asks whether team 2 stands in a zone that is not its own.
  // The same point gives false for team 1, and a point 20 units away gives false for either.
  EXPECT_TRUE(settings::ZoneQuery::IsInTeamZone(2, {1, 0.5f, 0}));
  EXPECT_FALSE(settings::ZoneQuery::IsInTeamZone(1, {1, 0.5f, 0})) << "the owner's own team";
  EXPECT_FALSE(settings::ZoneQuery::IsInTeamZone(2, {20, 0, 0}));
  const auto& ownTeam = character::LocalCharacterAgent::GetOwnTeamZoneTest();
  ASSERT_TRUE(ownTeam);
  // The local agent's test is the opposite question, so the two answers swap for the same point.
  EXPECT_TRUE(ownTeam(1, {1, 0.5f, 0})) << "the local agent asks for a zone of its own team";
  EXPECT_FALSE(ownTeam(2, {1, 0.5f, 0}));
  EXPECT_TRUE(world::AddTriggerZoneCommand::GetBuilder()) << "the sight-blocking zones are built";

  app::DeviceZones::Remove(ecs::PackedId(77));  // unknown: nothing
  app::DeviceZones::Remove(zone.objectId);
  EXPECT_EQ(registry->Count(), 0u);
  EXPECT_EQ(app::DeviceZones::Count(), 0u);
  EXPECT_EQ(zone.volume->PartCount(), 0u) << "the zone's colliders went back to the pool";
  battle::BattleManager::End();
}

// A character with fixed answers except for the team, which the test changes between checks.
struct TeamBody final : battle::IBattleCharacter {
  int team = 1;
  uint64_t GetPackedId() const override { return 3; }
  int GetTeamId() const override { return team; }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return 3; }
};
// Holds its character by value, so the pointer from GetCharacter is good for as long as the agent
// lives.
struct TeamAgent final : battle::IBattleAgent {
  TeamBody body;
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return &body; }
};

// A zone tells the screen effect through two flags how it stands to the local player: flag B for a
// zone of the own team, flag A for one of another team, neither while there is no local character.
TEST_F(WiringTest, ADeviceZoneFlagsTheScreenEffectByTheLocalSideAndEndsWithTheBattle) {
  app::DeviceZones::Install();
  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  battle::BattleManager::Begin();
  Frame();
  const world::ZoneEntry zone{world::ZoneDeviceModel::BuildZoneColliders({0, 0, 0}), ecs::PackedId(29), 1};
  ASSERT_TRUE(app::DeviceZones::Add(zone));
  settings::BattleZoneRegistry* registry = settings::BattleZoneRegistry::GetInstance();
  const auto* flags = dynamic_cast<const settings::IZoneEffectFlags*>(registry->ZoneAt({1, 0.5f, 0}));
  ASSERT_NE(flags, nullptr) << "a device zone gives the effect its flags";
  EXPECT_FALSE(flags->GetFlagA() || flags->GetFlagB()) << "no local character: neither";
  TeamAgent local;
  battle::ActiveBattle::GetContext()->SetLocalAgent(&local);
  struct Case {
    int team;
    bool a, b;
  } cases[] = {{1, false, true}, {2, true, false}};
  // The same flags object is asked again after each change of team, so the flags have to be worked
  // out at the call and not stored when the zone is made.
  for (const Case& c : cases) {
    local.body.team = c.team;
    EXPECT_EQ(flags->GetFlagA(), c.a) << c.team;
    EXPECT_EQ(flags->GetFlagB(), c.b) << c.team;
  }
  // The agent is a local of this test while the context is held by ActiveBattle, so the pointer is
  // taken out first.
  battle::ActiveBattle::GetContext()->SetLocalAgent(nullptr);

  // The registry clears its zones without going through DeviceZones, which has to notice and drop
  // its own entry. The flags pointer must not be used after this.
  registry->DestroyAll();
  EXPECT_EQ(app::DeviceZones::Count(), 0u) << "no stale entry outlives the battle's zones";
  EXPECT_EQ(zone.volume->PartCount(), 0u);
  battle::BattleManager::End();
  battle::ActiveBattle::Clear();
}

}  // namespace
}  // namespace kestrel::testing

namespace kestrel::testing {
namespace {

// Neither the decal drawer nor the occlusion zone is told about a camera. Both find theirs through
// the battle manager, so the manager's cameras are set before they start.
TEST_F(WiringTest, DecalsAndOcclusionZonesReadTheBattleManagersCameras) {
  battle::BattleManager::Begin();
  Frame();
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  engine::Ref<engine::GameObject> main = engine::GameObject::Create("MainCamera");
  manager->mainCamera = main->AddComponent<engine::Camera>();
  auto viewer = main->AddComponent<util::OcclusionViewer>();
  engine::Ref<engine::GameObject> battleCamera = engine::GameObject::Create("BattleCamera");
  auto battleCam = battleCamera->AddComponent<engine::Camera>();
  // The manager is given only a transform; the drawer has to find the Camera component on the same
  // object.
  manager->SetCameraTransform(battleCamera->transform());

  engine::Ref<engine::GameObject> decals = engine::GameObject::Create("Decals");
  auto drawer = decals->AddComponent<util::DecalDrawer>();
  drawer->Init();
  EXPECT_EQ(drawer->mainCamera, manager->mainCamera);
  EXPECT_EQ(drawer->battleCamera, battleCam);
  ASSERT_TRUE(drawer->buffer());

  engine::Ref<engine::GameObject> zoneObject = engine::GameObject::Create("Zone");
  auto zone = zoneObject->AddComponent<util::OcclusionZone>();
  // The zone looks for its viewer in this frame and finds the one on the main camera's object.
  Frame();
  EXPECT_EQ(zone->viewer(), viewer);
  // The zone and the decals go before the cameras they refer to.
  engine::Object::DestroyImmediate(zoneObject.get());
  engine::Object::DestroyImmediate(decals.get());
  engine::Object::DestroyImmediate(main.get());
  engine::Object::DestroyImmediate(battleCamera.get());
  battle::BattleManager::End();
}

// The message handler is called as the battle's router would call it, with the text and an item id
// but no feed. The wiring has to find the running feed by itself.
TEST_F(WiringTest, TeamMessagesTakeALineOfTheNoticeFeed) {
  const auto& view = battle::routing::DirectHandlers::GetTeamMessageView();
  ASSERT_TRUE(static_cast<bool>(view));
  auto prefab = engine::GameObject::Create("line");
  prefab->AddComponent<ui::NoticeFeedLine>();
  auto feedObject = engine::GameObject::Create("feed");
  ui::NoticeFeed* feed = feedObject->AddComponent<ui::NoticeFeed>().get();
  // Set before Init, which makes the feed's lines from it.
  feed->linePrefab = prefab;
  feed->Init();
  // On the same object as the feed, where the item of the message has to turn up.
  ui::NoticeItemSlot* slot = feedObject->AddComponent<ui::NoticeItemSlot>().get();
  view("Kay: follow me", 1, 3005);
  EXPECT_EQ(feed->lines[0]->shown, "Kay: follow me");
  EXPECT_EQ(slot->GetItem(), 3005) << "the sender's item beside the line";
  feed->Release();
  engine::Object::DestroyImmediate(feedObject.get());
  engine::Object::DestroyImmediate(prefab.get());
}

// An overlay disappears under two conditions together: its row allows it through column 5, and the
// manager's equipment flag is on. The second overlay differs only in its row and so shows that the
// flag alone is not enough.
TEST_F(WiringTest, SuppressibleBuffOverlaysVanishWhileTheBattleManagersEquipmentFlagIsOn) {
  config::ConfigRow14 row;
  row.SetColumn5(1);
  config::ConfigRow14 plain;
  battle::Buff buff(nullptr, 1);
  engine::Ref<engine::GameObject> widget = engine::GameObject::Create("Overlay");
  widget->AddComponent<engine::Image>();
  ui::BuffOverlay overlay(&buff, &row, widget);
  ui::BuffOverlay unsuppressible(&buff, &plain, widget);
  EXPECT_FALSE(overlay.IsSuppressed()) << "no battle manager";
  battle::BattleManager::Begin();
  Frame();
  // The scoped weapon views set the manager's equipment flag with their team.
  battle::BattleFlagBroadcaster* flag = battle::BattleFlagBroadcaster::OfManager();
  ASSERT_NE(flag, nullptr);
  EXPECT_FALSE(overlay.IsSuppressed());
  flag->Set(1, 2);
  EXPECT_TRUE(overlay.IsSuppressed());
  EXPECT_FALSE(unsuppressible.IsSuppressed()) << "the row does not allow it";
  // Only the first value switches the flag. The second names the team, and changing it makes no
  // difference to the overlay.
  flag->Set(1, 1);
  EXPECT_TRUE(overlay.IsSuppressed()) << "another team's scope";
  flag->Set(0, 1);
  EXPECT_FALSE(overlay.IsSuppressed());
  battle::BattleManager::End();
  // The overlay outlives the battle and has to cope with the manager being gone. The flag pointer
  // is not used after End.
  EXPECT_FALSE(overlay.IsSuppressed()) << "the battle is over";
  engine::Object::DestroyImmediate(widget.get());
}

TEST_F(WiringTest, EverySampleBuffDisplayRowNamesADisplayKindTheStartUpRegisters) {
  // A row naming a kind nobody registers shows nothing and logs an error each time its buff arrives.
  const std::string folder = config::ConfigTables::TableFolder();
  // The folder is set for the whole process, so it goes back straight after the load and before
  // the checks, where a failure would leave the test early.
  config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
  const auto bytes = config::ConfigTables::LoadTableBytes(config::ConfigTable14::kName);
  config::ConfigTables::SetTableFolder(folder);
  ASSERT_TRUE(bytes);
  const std::shared_ptr<config::ConfigTable14> table = config::ConfigTable14::Load(*bytes);
  ASSERT_TRUE(table);
  // With an empty table the loop below would check nothing and still pass.
  ASSERT_GT(table->Count(), 0);
  for (const config::ConfigRow14& row : table->Rows())
    EXPECT_TRUE(ui::StatusEffectView::HasHandler(row.GetColumn6())) << "row " << row.GetColumn0() << ": " << row.GetColumn6();
}

// The automatic rope follows the player's saved choice in the settings store, off without a store.
TEST_F(WiringTest, TheAutomaticRopeFollowsTheSettingsStoresChoice) {
  app::AppContext& context = app::AppContext::GetInstance();
  // Another test may have left a store in place. Only a store made here is taken away again at the
  // end.
  const bool hadStore = context.GetSettingsStore() != nullptr;
  if (!hadStore) {
    EXPECT_FALSE(character::RopeController::IsAutoRopeOn()) << "no store";
    context.SetSettingsStore(std::make_shared<util::SettingsStore>(dir / "persistent"));
  }
  util::SettingsStore& store = *context.GetSettingsStore();
  // Record gives a reference into the store, so the writes below change the live choice, and this
  // value undoes them.
  const bool before = store.Record().general.autoAction;
  store.Record().general.autoAction = false;
  EXPECT_FALSE(character::RopeController::IsAutoRopeOn());
  store.Record().general.autoAction = true;
  EXPECT_TRUE(character::RopeController::IsAutoRopeOn());
  store.Record().general.autoAction = before;
  if (!hadStore) context.SetSettingsStore(nullptr);
}

// Two callbacks the scripts ask before showing a match's details. Kind 5 forbids them, and so does
// an extra config row whatever the kind; the table tries each cause by itself.
TEST_F(WiringTest, TheRankDetailWaitsOnTheCurrentMatchKindAndTheMainGamesConfigRow) {
  auto& holder = battle::CurrentObjectHolder::GetInstance();
  auto& game = world::GameMain::GetInstance();
  auto matchOfKind = [&](int64_t kind) {
    net::Lobby1014Request push;
    push.SetField1(kind);
    holder.SetMatch(1001, push);
  };
  struct Case {
    int64_t kind;
    bool configRow;
    bool allowed;
  };
  // Each case sets both inputs again, so nothing carries over from the one before.
  for (const Case& c : {Case{0, false, true}, Case{5, false, false}, Case{4, false, true}, Case{0, true, false}}) {
    matchOfKind(c.kind);
    game.SetHasExtraConfigRow(c.configRow);
    EXPECT_EQ(script::LuaCallbacks::IsRankDetailAllowed(), c.allowed) << "kind " << c.kind << " row " << c.configRow;
    EXPECT_EQ(script::LuaCallbacks::IsEndActionAllowed(), c.allowed);
  }
  // The match and the row belong to singletons, so both are cleared for the tests that follow.
  game.SetHasExtraConfigRow(false);
  holder.Reset();
}

}  // namespace
}  // namespace kestrel::testing
