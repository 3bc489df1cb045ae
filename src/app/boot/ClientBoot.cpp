/*
 * Boots the client in three steps that build on each other: type registration, configuration from
 * a data folder, then loading two scenes. Registration ties the type names written in scene and
 * asset files to C++ types, so it has to come before any scene load. Configuration reads the scene
 * list, sets the resource root, installs the providers and picks the script root. Loading then
 * brings in the start scene and the main scene by index. The last two steps report failure through
 * a false result and an error text, which stays untouched on success.
 */
#include "app/boot/ServerClockTexts.h"
#include "app/boot/TestControllerAnimator.h"
#include "app/boot/ClientBoot.h"
#include "app/boot/ScenePartTypes.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "app/boot/AppLauncher.h"
#include "app/boot/AppPaths.h"
#include "app/boot/ErrorReporter.h"
#include "app/boot/PackageVersionPathRelay.h"
#include "app/boot/ClientSettings.h"
#include "app/boot/BattleLinkAsset.h"
#include "app/boot/ScriptCipherSettings.h"
#include "app/boot/ScriptEvents.h"
#include "app/boot/Wiring.h"
#include "app/resources/ConfigTableSource.h"
#include "app/resources/EngineAssets.h"
#include "core/SettingsAssets.h"
#include "update/UpdateComponents.h"
#include "battle/features/FeatureComponents.h"
#include "battle/commands/ComponentCommands.h"
#include "battle/systems/OwnerValueRequests.h"
#include "character/battle_audio/SoundEntitySystems.h"
#include "character/core/CharacterComponents.h"
#include "ecs/SystemTypes.h"
#include "ecs/instances/GameComponents.h"
#include "engine/ComponentRegistry.h"
#include "platform/SoundIds.h"
#include "engine/Media.h"
#include "engine/RenderComponents.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UiComponents.h"
#include "platform/SoundComponents.h"
#include "platform/SpringBoneChain.h"
#include "presentation/items/ItemViewTypes.h"
#include "presentation/items/MaterialDrivers.h"
#include "util/HudLayoutElement.h"
#include "engine/SerializedFields.h"
#include "script/LuaFileSearcher.h"
#include "script/exports/Exports.h"
#include "settings/BattleSettings.h"
#include "render/culling/RayCulledRenderer.h"
#include "render/pool/ObjectPool.h"
#include "render/walls/WallAsset.h"
#include "settings/SceneSettings.h"
#include "settings/ToolAssets.h"
#include "ui/PermissionPrompt.h"
#include "engine/SerializedRefs.h"
#include "ui/preview/PreviewModelFactory.h"
#include "ui/preview/PreviewViews.h"
#include "ui/widgets/ScriptWidgets.h"
#include "ui/IntroVideoPlayer.h"
#include "ui/LocalizedText.h"
#include "ui/battle/BuffOverlay.h"
#include "ui/ScrollViews.h"
#include "ui/UIRoot.h"
#include "ui/battle/BattleWidgets.h"
#include "ui/panels/PanelComponents.h"
#include "app/resources/WebImageView.h"
#include "session/LobbyCountdown.h"
#include "battle/features/LodForcing.h"
#include "ui/misc/HudWidgets.h"
#include "ui/selection/CharacterPickPanel.h"
#include "ui/framework/CountWidgets.h"
#include "ui/LocalizedText.h"
#include "world/level/LevelComponents.h"
#include "world/level/MapAreaVolume.h"
#include "world/walls/WallSegment.h"
#include "app/panels/QualityDebugPanel.h"
#include "battle/ProxyBatch.h"
#include "battle/effects/ScreenEffectCompositor.h"
#include "battle/manager/BattleSceneComponents.h"
#include "battle/effects/ScreenEffectTriggers.h"

namespace kestrel::app {

// Each string is the name a scene or prefab file uses for the type, so it must stay equal to the
// stored data even if the C++ class is renamed. The calls without a visible name here register
// their types under names kept elsewhere, as ClientSettings does with its kTypeName.
void ClientBoot::RegisterTypes() {
  engine::ComponentRegistry::Register<AppLauncher>("AppLauncher");
  engine::ComponentRegistry::Register<ScriptEvents>("ScriptEvents");
  engine::ComponentRegistry::Register<ScriptNotifier>("ScriptNotifier");
  engine::ComponentRegistry::Register<ErrorReporter>("ErrorReporter");
  // Settings assets come next. They are loaded by resource path rather than attached to scene
  // objects, and ClientSettings for one goes into the scriptable object registry, not the
  // component registry.
  ClientSettings::Register();
  ScriptCipherSettings::Register();
  BattleLinkAsset::Register();
  settings::BattleSettings::Register();
  settings::SceneSettings::Register();
  ViewPreloadSettings::Register();
  render::WallAsset::Register();
  settings::RegisterToolAssets();
  presentation::ProgressToolAsset::Register();
  character::RegisterCharacterTraitAssets();
  // Interface, physics and helper objects in scene and prefab files.
  engine::RegisterUiComponents();
  engine::RegisterPhysicsComponents();
  engine::RegisterRenderComponents();
  render::RegisterCullingComponents();
  render::ObjectPool::Register();
  battle::RegisterBattleSceneComponents();
  settings::RegisterFeatureComponents();
  world::RegisterWallComponents();
  ecs::RegisterAuthoredComponents();
  ui::RegisterScrollViews();
  ui::RegisterInterfaceComponents();
  ui::RegisterBattleWidgets();
  ui::RegisterLanguageComponents();
  ui::RegisterPanelComponents();
  platform::RegisterSoundComponents();
  platform::RegisterSpringBoneChain();
  engine::RegisterMediaComponents();
  engine::ComponentRegistry::Register<ui::IntroVideoPlayer>("IntroVideoPlayer");
  engine::ComponentRegistry::Register<ui::CharacterPickPanel>("CharacterPickPanel");
  engine::ComponentRegistry::Register<ui::CharacterSlot>("CharacterSlot");
  engine::ComponentRegistry::Register<ui::CountFillWidget>("CountFillWidget");
  ui::SideSwitch::Register();
  engine::ComponentRegistry::Register<ui::LocalizedText>("LocalizedText");
  engine::ComponentRegistry::Register<ObjectSwitch>("ObjectSwitch");
  engine::ComponentRegistry::Register<EventRelay>("EventRelay");
  engine::ComponentRegistry::Register<DualEventRelay>("DualEventRelay");
  engine::ComponentRegistry::Register<AudioStopper>("AudioStopper");
  engine::ComponentRegistry::Register<DownloadConfirmPanel>("DownloadConfirmPanel");
  engine::ComponentRegistry::Register<PackageVersionPathRelay>("PackageVersionPathRelay");
  engine::ComponentRegistry::Register<ui::ArrowDropdown>("ArrowDropdown");
  engine::ComponentRegistry::Register<ui::DepthTextureEnabler>("DepthTextureEnabler");
  engine::ComponentRegistry::Register<session::CountdownText>("CountdownText");
  // Two different classes share the C++ name CountdownText, one in the session namespace and one
  // found from this namespace. The separate string keeps their entries apart; swapping the two
  // strings would give scene objects the wrong class.
  engine::ComponentRegistry::Register<CountdownText>("ServerCountdownText");
  engine::ComponentRegistry::Register<WeekRangeText>("WeekRangeText");
  engine::ComponentRegistry::Register<ui::ClickBinder>("ClickBinder");
  ui::ScriptEventRelay::Register();
  engine::ComponentRegistry::Register<ui::RectFollower>("RectFollower");
  engine::ComponentRegistry::Register<ui::PositionBlend>("PositionBlend");
  engine::ComponentRegistry::Register<ui::TextReplacer>("TextReplacer");
  engine::ComponentRegistry::Register<ui::PermissionPromptView>("PermissionPromptView");
  {
    // The panel's texts and buttons, authored in its prefab.
    using View = ui::PermissionPromptView;
    // The same name as in the registration above; it ties the reference fields below to that
    // component type.
    const char* name = "PermissionPromptView";
    engine::RefMember<View, engine::GameObject>(name, "groupA", &View::groupA);
    engine::RefMember<View, engine::GameObject>(name, "groupB", &View::groupB);
    // Only the first entry spells out std::pair. It fixes the element type for the brace lists
    // after it, so every entry must point to a member of the same type as textA.
    for (auto [field, member] : {std::pair{"textA", &View::textA}, {"message1", &View::message1}, {"textB", &View::textB},
                                 {"textC", &View::textC}, {"message2", &View::message2}, {"textD", &View::textD}})
      engine::RefMember<View, engine::Text>(name, field, member);
    // The buttons need a loop of their own because their member pointers have another type than
    // the text ones and cannot share one list.
    for (auto [field, member] : {std::pair{"confirm1", &View::confirm1}, {"quit", &View::quit}, {"confirm2", &View::confirm2}})
      engine::RefMember<View, engine::Button>(name, field, member);
  }
  ui::PreviewViewSettings::Register();
  ui::AttachmentPreviewEffect::Register();
  ui::PreviewRotationHolder::Register();
  engine::ComponentRegistry::Register<FirstPersonTestController>("FirstPersonTestController");
  engine::ComponentRegistry::Register<TestControllerAnimator>("TestControllerAnimator");
  WebImageView::Register();
  QualityDebugPanel::Register();
  engine::ComponentRegistry::Register<battle::ScreenEffectCamera>("ScreenEffectCamera");
  engine::ComponentRegistry::Register<battle::ScreenEffectCompositor>("ScreenEffectCompositor");
  engine::ComponentRegistry::Register<battle::MaterialBlitEffect>("MaterialBlitEffect");
  engine::ComponentRegistry::Register<battle::ScreenEffectSource>("ScreenEffectSource");
  engine::ComponentRegistry::Register<battle::TimedScreenFlash>("TimedScreenFlash");
  // A scene gives each its effect: a ConfigTable65 id.
  engine::SerializedFields::Of<battle::ScreenEffectSource>("ScreenEffectSource")
      .Field("EffectId", &battle::ScreenEffectSource::effectId);
  // The field is bound separately for each class, although both use the name EffectId, because a
  // member pointer belongs to one class.
  engine::SerializedFields::Of<battle::TimedScreenFlash>("TimedScreenFlash")
      .Field("EffectId", &battle::TimedScreenFlash::effectId);
  engine::ComponentRegistry::Register<battle::SortingTag>("SortingTag");
  engine::ComponentRegistry::Register<battle::OverlayIdTag>("OverlayIdTag");
  world::RegisterMapAreaVolume();
  world::RegisterLevelComponents();
  presentation::RegisterItemViewTypes();
  engine::ComponentRegistry::Register<util::HudLayoutElement>("HudLayoutElement");
  engine::SerializedFields::Of<util::HudLayoutElement>("HudLayoutElement").Field("Key", &util::HudLayoutElement::key);
  RegisterScenePartTypes();
  // Entity systems join before the first entity world fixes the list.
  ui::RegisterCountdownSystems();
  battle::RegisterBlendSystems();
  settings::RegisterBattleFeatureSystems();
  character::RegisterSoundEntitySystems();
  battle::RegisterOwnerValueRequests();
  // The default script root, asked for through a callback rather than read now. Configure may
  // replace it through SetScriptRoot, so running this function after Configure would undo the root
  // chosen there.
  script::LuaScriptRoot::SetPersistentRootProvider([] { return AppPaths::GetPersistentRoot(); });
}

// Both failure checks come before the resource root and the providers are set, so a false result
// leaves those as they were. A missing sound id list or script folder is not a failure.
bool ClientBoot::Configure(const std::filesystem::path& dataDir, std::string& error) {
  std::filesystem::path list = dataDir / kSceneList;
  if (!engine::SceneManager::LoadBuildList(list)) {
    error = "cannot read the scene list " + list.string();
    return false;
  }
  // The scenes are used by index 0 and 1, so the list needs at least two entries: with one entry
  // the test is 1 <= 1 and configuration stops here instead of failing later in the scene load.
  if (engine::SceneManager::sceneCountInBuildSettings() <= kMainScene) {
    error = "the scene list " + list.string() + " needs the start scene and the main scene";
    return false;
  }
  engine::Resources::SetRoot(dataDir / kResourcesFolder);
  // The path is captured by value because the loader outlives this call, while dataDir is only a
  // reference to the caller's object. The file is opened when the loader runs, not here, and its
  // bytes are passed on unchanged.
  platform::SoundIds::SetLoader([file = dataDir / kSoundIdList]() -> std::optional<std::string> {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;  // the built-in ids stay
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  EngineAssets::Install();
  ConfigTableSource::Install();
  Wiring::Install();
  // Script search paths come from a settings asset; every new script
  // environment gets the generated and hand-made exports.
  script::exports::ApplyScriptSettings();
  script::exports::Install();
  // With an error code the folder tests do not throw; a missing or unreadable folder simply counts
  // as no folder.
  std::error_code ec;
  if (std::filesystem::is_directory(dataDir / kScriptsFolder, ec)) {
    // The data folder itself is passed, not its script subfolder, because the root is the parent
    // of that subfolder. This choice wins over the build tree's folder, which is tried only in the
    // other branch.
    SetScriptRoot(dataDir);
  } else {
#ifdef KESTREL_SCRIPT_DATA_DIR
    // The sample scripts the build enciphered, for the source data folder.
    std::filesystem::path built = KESTREL_SCRIPT_DATA_DIR;
    // Compiled in only when the build defines the macro. If this folder has no scripts either, the
    // provider set earlier stays in force.
    if (std::filesystem::is_directory(built / kScriptsFolder, ec)) SetScriptRoot(built);
#endif
  }
  return true;
}

// Turns the folder into an absolute path ending in a slash. With /opt/game as the working
// directory, "data" becomes "/opt/game/data/", and a later change of the working directory does
// not move it.
void ClientBoot::SetScriptRoot(const std::filesystem::path& folder) {
  std::string root = std::filesystem::absolute(folder).lexically_normal().string();
  // Normalising keeps a slash that is already there, so one is added only when it is missing;
  // "data/" and "data" give the same root.
  if (root.empty() || root.back() != '/') root += '/';
  // The lambda owns a copy of the text, so the provider stays usable after this function returns.
  script::LuaScriptRoot::SetPersistentRootProvider([root] { return root; });
}

// Needs the registered types and a loaded scene list. It stops at the first failure, and nothing
// here undoes a scene load that already succeeded.
bool ClientBoot::LoadStartThenMain(std::string& error) {
  engine::Scene start = engine::SceneManager::LoadScene(kStartScene);
  if (!start.IsValid()) {
    error = "the start scene could not be loaded";
    return false;
  }
  engine::Scene main = engine::SceneManager::LoadScene(kMainScene);
  if (!main.IsValid()) {
    error = "the main scene could not be loaded";
    return false;
  }
  // A valid main scene is not enough: the launcher component must exist once the scene is loaded,
  // because it is what starts the modules. A scene without it would otherwise load and then do
  // nothing further.
  if (!AppLauncher::instance()) {
    error = "the main scene has no AppLauncher";
    return false;
  }
  return true;
}

}  // namespace kestrel::app
