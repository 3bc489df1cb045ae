/*
 * Makes components and settings assets known to the engine by name and ties their stored fields to
 * C++ members. RegisterScenePartTypes runs four group functions and then registers the map asset.
 * Inside a group, Part or Asset registers a type and returns a builder for plain values, while
 * Refs, RefList and RefArray bind references to objects. Custom handlers check a value and return
 * false to refuse it; two of them queue an AfterBuild step to find the objects their paths name.
 * The type name string links the separate calls made for one type.
 */
#include "app/boot/ScenePartTypes.h"

#include <algorithm>
#include <array>

#include "app/LanguageList.h"
#include "app/PlatformServiceOverlay.h"
#include "app/TouchCamera.h"
#include "app/boot/HoldButton.h"
#include "app/boot/MemoryOverlay.h"
#include "app/boot/RenderHelpers.h"
#include "app/boot/RendererGroup.h"
#include "app/boot/ResultShowcase.h"
#include "app/boot/ScreenHelpers.h"
#include "app/boot/StartScreen.h"
#include "app/panels/DebugCommandPanel.h"
#include "app/panels/TeamPanel.h"
#include "battle/BattleSceneRig.h"
#include "battle/SceneSwitches.h"
#include "battle/SpawnedItemList.h"
#include "battle/VariantMarker.h"
#include "battle/audio/BuffEffectAudioDriver.h"
#include "battle/audio/SoundGroupEmitter.h"
#include "battle/audio/SoundListenerHolder.h"
#include "battle/effects/ColorGradingCamera.h"
#include "battle/features/Attachments.h"
#include "battle/features/ObjectivePoint.h"
#include "battle/features/SceneComponents.h"
#include "battle/features/SmallTypes.h"
#include "battle/manager/CameraShakeSettings.h"
#include "battle/systems/TextColourPulse.h"
#include "battle/targets/PrioritizedLink.h"
#include "battle/util/BattleUtilities.h"
#include "character/CharacterModelRig.h"
#include "character/ClipPlane.h"
#include "character/battle_audio/DualEventSoundPlayer.h"
#include "character/core/CharacterControl.h"
#include "character/items/MeleeSweep.h"
#include "character/queries/AimPoints.h"
#include "character/remote_device/DeviceFlightHelper.h"
#include "character/remote_device/DeviceItemView.h"
#include "core/ButtonCooldown.h"
#include "core/ScrollViewUtil.h"
#include "core/SettingsAssets.h"
#include "engine/Lighting.h"
#include "engine/Messaging.h"
#include "engine/ui/EventTrigger.h"
#include "platform/PostProcessing.h"
#include "presentation/items/MaterialDrivers.h"
#include "render/AimRayLine.h"
#include "render/CameraRenderTarget.h"
#include "render/CombinedMeshGroup.h"
#include "render/GizmoNode.h"
#include "render/MaterialPoolSummaryText.h"
#include "render/PoseSnapshot.h"
#include "render/SceneCaptureRig.h"
#include "render/SharedMaterialRef.h"
#include "render/culling/HighlightCameras.h"
#include "render/debug/LobbyRequestTestPanel.h"
#include "render/debug/MessageTestPanel.h"
#include "render/pool/PrefabRegistry.h"
#include "render/scene/LightmapSet.h"
#include "render/scene/SceneComponents.h"
#include "render/scene/SmallTypes.h"
#include "render/scenery/Decals.h"
#include "render/scenery/OcclusionZone.h"
#include "render/walls/WallJobData.h"
#include "script/exports/Exports.h"
#include "settings/EffectSettings.h"
#include "settings/MountDeployableConfig.h"
#include "ui/AutoSizeText.h"
#include "ui/CarouselLayout.h"
#include "ui/CopyTextOnClick.h"
#include "ui/FrameRateMeters.h"
#include "ui/GraphicDrivers.h"
#include "ui/HudLayoutEditor.h"
#include "ui/InterfaceWidgets.h"
#include "ui/ItemIdView.h"
#include "ui/DragInputPanel.h"
#include "ui/LobbyCameraRig.h"
#include "ui/LocalizedText.h"
#include "ui/LogConsolePanel.h"
#include "ui/MessageViews.h"
#include "ui/SceneWidgets.h"
#include "ui/ScriptCallRepeater.h"
#include "ui/ServerPingLabel.h"
#include "ui/SoundCues.h"
#include "ui/SoundEventSource.h"
#include "ui/battle/DistanceMarkers.h"
#include "ui/battle/FloatingTextList.h"
#include "ui/battle/QuickMessages.h"
#include "ui/notice/NoticeFeed.h"
#include "ui/selection/TeamSelectionList.h"
#include "ui/selection/prep/MatchReadyView.h"
#include "ui/widgets/ContentFilePanel.h"
#include "ui/widgets/CountdownButton.h"
#include "ui/widgets/FrameGraphic.h"
#include "ui/widgets/ScriptWidgets.h"
#include "update/CoroutineHost.h"
#include "update/DownloadSystem.h"
#include "update/UpdateComponents.h"
#include "update/UpdateView.h"
#include "util/CameraPosePresets.h"
#include "util/CrosshairArms.h"
#include "util/DebugPanels.h"
#include "util/SegmentBar.h"
#include "util/VisibilityCullingManager.h"
#include "util/debug/DeviceInfoReadout.h"
#include "util/misc/ScreenHelpers.h"
#include "world/walls/DestructibleWall.h"

#include "core/Log.h"
#include "engine/Resources.h"
#include "engine/ComponentRegistry.h"
#include "platform/SpringBoneChain.h"
#include "engine/ScriptableObject.h"
#include "engine/SerializedFields.h"
#include "engine/SerializedRefs.h"
#include "ui/battle/map/BattleMapPanel.h"

namespace kestrel::app {

namespace {

using engine::FieldValue;
using engine::RefMember;

/// A component type by name; its value fields follow on the builder.
template <class T>
engine::SerializedFields::Builder<T> Part(const char* name) {
  // Part does two things under one name: it registers the component type and opens its field
  // table. Later Refs, RefList or Of calls for the type have to repeat the same string to reach
  // that table.
  engine::ComponentRegistry::Register<T>(name);
  return engine::SerializedFields::Of<T>(name);
}

/// A settings-asset type by name; its value fields follow on the builder.
template <class T>
engine::SerializedFields::Builder<T> Asset(const char* name) {
  // The same pairing as in Part, but with the registry for asset objects, which are not components
  // of a scene object.
  engine::ScriptableObjectRegistry::Register<T>(name);
  return engine::SerializedFields::Of<T>(name);
}

/// Several reference fields of one type, each written as a path from the owner.
template <class T, class... R>
void Refs(const char* type, std::pair<const char*, engine::Ref<R> T::*>... fields) {
  (RefMember<T, R>(type, fields.first, fields.second), ...);
}

/// The resource at a path; one that loads nothing is logged (with the field it was for) and stays empty.
template <class R>
engine::Ref<R> LoadLogged(const std::string& path, const char* field, const char* consequence = "") {
  engine::Ref<R> loaded = engine::Resources::Load<R>(path);
  // The consequence is appended as it stands, so it brings its own separator: field "A.b", path
  // "x" and "; no list" give "A.b: nothing at 'x'; no list".
  if (!loaded) Log::Error(std::string(field) + ": nothing at '" + path + "'" + consequence);
  return loaded;
}

/// One resource by path, as above.
template <class R>
bool LoadOne(engine::Ref<R>& out, const FieldValue& value, const char* field, const char* consequence = "") {
  std::string path;
  // False means that the value is not a text, and out is then untouched. A readable path that
  // loads nothing still returns true, with out set to empty, so a caller that cares has to test
  // out as well.
  if (!value.Get(path)) return false;
  out = LoadLogged<R>(path, field, consequence);
  return true;
}

/// Resources by path, in order; one that loads nothing is logged and kept as an empty slot.
template <class R>
bool LoadAll(std::vector<engine::Ref<R>>& out, const FieldValue& value, const char* field) {
  std::vector<std::string> paths;
  // The paths are read into a local list before out is cleared, so a value of the wrong form
  // leaves the old contents in place.
  if (!value.Get(paths)) return false;
  out.clear();
  // Each path gets a slot, which keeps the positions in step with the data: if the second of three
  // paths loads nothing, the third resource is still at index 2.
  for (const std::string& path : paths) out.push_back(LoadLogged<R>(path, field));
  return true;
}

/// One text id per slot: exactly N positive ids.
template <size_t N>
bool TextIds(std::array<int, N>& out, const FieldValue& value) {
  std::vector<int> ids;
  // The count has to match the member's array exactly. For N = 3, two ids are refused, and so are
  // four.
  if (!value.Get(ids) || ids.size() != N) return false;
  for (int id : ids) {
    // Zero and negative ids refuse the whole value: {5, 0, 7} changes nothing. The copy into out
    // comes after this loop, so a refused value can't leave a half-filled array.
    if (id <= 0) return false;
  }
  std::copy(ids.begin(), ids.end(), out.begin());
  return true;
}

// Lets the compiler work out the owner and the referenced type from the member pointer. Since each
// pair carries its own R, one Refs call can bind, say, a transform next to a game object without
// naming either type.
template <class T, class R>
std::pair<const char*, engine::Ref<R> T::*> At(const char* name, engine::Ref<R> T::*member) {
  return {name, member};
}

void RegisterCoreAndAppParts() {
  Part<ButtonCooldown>("ButtonCooldown").Field("delay", &ButtonCooldown::delay);
  // A Part call without a chain binds no plain values; it still registers the type under its name,
  // which is what a stored object needs to have this component.
  Part<PoseSnapshot>("PoseSnapshot");
  Part<ScrollViewHost>("ScrollViewHost");
  Asset<DebugConsoleSettings>("DebugConsoleSettings")
      .Field("ConsolePrefab", &DebugConsoleSettings::ConsolePrefab)
      .Field("WidgetPrefab", &DebugConsoleSettings::WidgetPrefab);
  Asset<SoundEngineSettings>("SoundEngineSettings");

  Part<BobTween>("BobTween").Field("distance", &BobTween::distance).Field("duration", &BobTween::duration).Field(
      "loops", &BobTween::loops);
  Part<ChildGraphicMaterial>("ChildGraphicMaterial");
  Part<ComponentActivator>("ComponentActivator");
  Part<CoroutineHost>("CoroutineHost");
  Part<DebugCommandPanel>("DebugCommandPanel");
  Part<DownloadSystemDriver>("DownloadSystemDriver");
  Part<EmptyGraphic>("EmptyGraphic");
  Part<HalfAspectFitter>("HalfAspectFitter")
      .Custom("referenceResolution", [](HalfAspectFitter& f, const FieldValue& v) {
        // Exactly two positive whole numbers are taken, in the order given. [1920, 1080] passes;
        // [1920], [1920, 0] and a text are refused, and the member keeps its former value.
        std::vector<int> size;
        if (!v.Get(size) || size.size() != 2 || size[0] <= 0 || size[1] <= 0) return false;
        f.referenceResolution = {size[0], size[1]};
        return true;
      });
  Part<HoldButton>("HoldButton");
  Part<InputLengthCounter>("InputLengthCounter");
  // The string has to be the one given to Part just above. Nothing ties the two calls together
  // except this name, so a misspelling here would bind the references to a different type name.
  Refs<InputLengthCounter>("InputLengthCounter", At("input", &InputLengthCounter::input),
                           At("label", &InputLengthCounter::label));
  Part<LanguageList>("LanguageList");
  Part<MemoryOverlay>("MemoryOverlay");
  Part<PlatformServiceOverlay>("PlatformServiceOverlay");
  // meshKey is a plain value, while parts is read in two phases. The handler first checks the
  // records and collects their paths and numbers; once the build is over, a queued step turns the
  // paths into objects and adds the parts to the group.
  Part<RendererGroup>("RendererGroup")
      .Field("meshKey", &RendererGroup::meshKey)
      .Custom("parts", [](RendererGroup& group, const FieldValue& v) {
        // Each part: {"object": path, "cost": n, "first": index offset, "count": index count}.
        if (!v.IsArray()) return false;
        // paths[i] and parts[i] describe the same record; the two lists are filled in pairs and
        // have to stay equally long, because the later step walks them with one index.
        std::vector<std::string> paths;
        std::vector<RendererGroup::Part> parts;
        for (size_t i = 0; i < v.size(); ++i) {
          const FieldValue e = v.At(i);
          std::string path;
          RendererGroup::Part part;
          // The object path is the one member a record must have. A bad record refuses the whole
          // list, and as the group has not been touched yet, no part of the list gets in.
          if (!e.IsObject() || !e.Member("object").Get(path)) return false;
          // A missing or null number keeps the default of Part, but a number that is present and
          // can't be read refuses the list. The same holds for first and count below.
          if (!e.Member("cost").IsNull() && !e.Member("cost").Get(part.cost)) return false;
          if (!e.Member("first").IsNull() && !e.Member("first").Get(part.a)) return false;
          if (!e.Member("count").IsNull() && !e.Member("count").Get(part.b)) return false;
          // Checked after all three reads, so it covers stored and default numbers alike: "count":
          // -1 refuses the list.
          if (part.cost < 0 || part.a < 0 || part.b < 0) return false;
          paths.push_back(std::move(path));
          parts.push_back(part);
        }
        // The queued step runs after this handler has returned, so it holds a Ref instead of the
        // bare address; the test at its start handles a group that is gone by then.
        engine::Ref<RendererGroup> self(&group);
        // An object named by a path may not exist yet while fields are being read, so the lookup
        // waits until the build is done. The lists are captured by value because the locals end
        // with the handler, and mutable allows the captured parts to be filled in.
        engine::SerializedFields::AfterBuild([self, paths, parts]() mutable {
          if (!self) return;
          for (size_t i = 0; i < parts.size(); ++i) {
            // The path starts from the group's own object, not from the root of the scene.
            engine::Transform* t = engine::SerializedFields::ResolvePath(*self, paths[i]);
            if (!t) {
              Log::Error("RendererGroup.parts: nothing at '" + paths[i] + "' from '" + self->gameObject()->name() +
                         "'; left out");
              // Just this part is dropped, and the later ones move up. In a group that starts
              // empty, with the second of three paths missing, the third record ends up at index
              // 1.
              continue;
            }
            parts[i].gameObject = t->gameObject();
            self->parts.push_back(parts[i]);
          }
        });
        // True says that the form was right. A path that leads nowhere can't be known here and
        // shows up later as a log line.
        return true;
      });
  // The prop group a wall switch flips between its separate parts and its combined mesh.
  engine::RefField<world::WallGroupSwitch, RendererGroup>(
      "WallGroupSwitch", "Group",
      [](world::WallGroupSwitch& s, engine::Ref<RendererGroup> g) { s.group = engine::Ref<engine::Component>(g.get()); });
  // The keys count from 1 but ResultShowcase::Anchor counts from 0, so anchor1 is index 0 and
  // takes the first player. An anchor left unset is allowed: ShowEntry then leaves that player's
  // model where it was built.
  Part<ResultShowcase>("ResultShowcase");
  Refs<ResultShowcase>("ResultShowcase", At("anchor1", &ResultShowcase::anchor1), At("anchor2", &ResultShowcase::anchor2),
                       At("anchor3", &ResultShowcase::anchor3), At("anchor4", &ResultShowcase::anchor4),
                       At("anchor5", &ResultShowcase::anchor5), At("stageRoot", &ResultShowcase::stageRoot));
  // The end screen's rig: the camera its featured players are seen through and the objects its script action dims.
  Part<battle::BattleSceneRig>("BattleSceneRig");
  Refs<battle::BattleSceneRig>("BattleSceneRig", At("SceneCamera", &battle::BattleSceneRig::SceneCamera));
  // RefList puts any number of objects under a single key, so the data decides how many there are;
  // Refs needs one key and one member per object.
  engine::RefList<battle::BattleSceneRig, engine::GameObject, battle::BattleSceneRig>(
      "BattleSceneRig", "SceneObjects", &battle::BattleSceneRig::SceneObjects);
  Part<ScalableMarker>("ScalableMarker");
  Refs<ScalableMarker>("ScalableMarker", At("scaleTransform", &ScalableMarker::scaleTransform));
  Part<ShaderFloatDriver>("ShaderFloatDriver")
      .Field("baseValue", &ShaderFloatDriver::baseValue)
      .Field("value", &ShaderFloatDriver::value)
      .Field("propertyName", &ShaderFloatDriver::propertyName);
  Part<StartScreen>("StartScreen").Field("minDisplayTime", &StartScreen::minDisplayTime);
  Refs<StartScreen>("StartScreen", At("view", &StartScreen::view));
  Part<TeamPanel>("TeamPanel").Field("otherSide", &TeamPanel::otherSide);
  Refs<TeamPanel>("TeamPanel", At("tint", &TeamPanel::tint), At("stateOne", &TeamPanel::stateOne),
                  At("stateOther", &TeamPanel::stateOther), At("score", &TeamPanel::score));
  Part<TouchCamera>("TouchCamera").Field("hitLayers", &TouchCamera::hitLayers);
  Part<UpdateView>("UpdateView").Field("CheckInterval", &UpdateView::CheckInterval);
  // The call expands to eight RefMember calls. The members may refer to different types, since
  // each At pair brings its own.
  Refs<UpdateView>("UpdateView", At("progressBar", &UpdateView::progressBar), At("statusText", &UpdateView::statusText),
                   At("percentText", &UpdateView::percentText), At("detailText", &UpdateView::detailText),
                   At("appUpdateButton", &UpdateView::appUpdateButton), At("confirmPanel", &UpdateView::confirmPanel),
                   At("dialog", &UpdateView::dialog), At("audioSource", &UpdateView::audioSource));
  Part<VideoEndSwitch>("VideoEndSwitch").Field("targetState", &VideoEndSwitch::targetState);
  Refs<VideoEndSwitch>("VideoEndSwitch", At("target", &VideoEndSwitch::target));
}

/// The variant switcher of a battle scene: its entries, each an id and a path to the variant's object
/// (whose body the switcher finds there), and the anchor it moves to the selected one.
void RegisterVariantSwitcher() {
  // Works in the same two phases as RendererGroup.parts: the records are checked here, and their
  // objects are looked up once the build is over.
  Part<battle::VariantSwitcher>("VariantSwitcher")
      .Custom("Entries", [](battle::VariantSwitcher& switcher, const FieldValue& v) {
        // An empty array passes and leaves the switcher without added variants; any other kind of
        // value is refused.
        if (!v.IsArray()) return false;
        std::vector<std::pair<uint32_t, std::string>> entries;
        for (size_t i = 0; i < v.size(); ++i) {
          const FieldValue entry = v.At(i);
          // Read as a signed number so that zero and negative ids can be refused before the cast
          // to uint32_t; without that test -1 would turn into 4294967295.
          int id = 0;
          std::string path;
          // Both members are required, and the tests run from left to right, so Id is not compared
          // before it has been read. One bad record refuses the whole list, and no later step is
          // queued.
          if (!entry.IsObject() || !entry.Member("Id").Get(id) || id <= 0 || !entry.Member("Object").Get(path))
            return false;
          // Repeated ids are not merged: two records with id 4 give two entries, in the order of
          // the data.
          entries.emplace_back(static_cast<uint32_t>(id), path);
        }
        engine::Ref<battle::VariantSwitcher> self(&switcher);
        // The step gets its own copy of the entries, because the local list is gone when it runs.
        // It only reads them, so unlike the step for RendererGroup.parts it needs no mutable.
        engine::SerializedFields::AfterBuild([self, entries] {
          if (!self) return;
          for (const auto& [id, path] : entries) {
            engine::Transform* at = engine::SerializedFields::ResolvePath(*self, path);
            if (!at) {
              Log::Error("VariantSwitcher.Entries: nothing at '" + path + "' for variant " + std::to_string(id) +
                         "; left out");
              // A wrong path costs just its own variant; the others still reach Entries, in their
              // stored order.
              continue;
            }
            // The last member starts as null, since a record holds nothing but an id and a path.
            // Entries are appended, so anything already in the list stays in front of them.
            self->Entries.push_back({id, at->gameObject(), nullptr});
          }
        });
        return true;
      });
  // A single reference needs no list of pairs; Refs with one At pair would expand to this same
  // call.
  RefMember<battle::VariantSwitcher, engine::Transform>("VariantSwitcher", "Anchor", &battle::VariantSwitcher::Anchor);
}

// The names leave out the C++ namespace, here as in the other groups. A component added under
// another namespace therefore needs a name that is not in use yet, even if the compiler would
// accept two classes with the same short name.
void RegisterGameParts() {
  Part<battle::BuffEffectAudioDriver>("BuffEffectAudioDriver");
  Asset<battle::CameraShakeSettings>("CameraShakeSettings")
      .Field("NearDistance", &battle::CameraShakeSettings::NearDistance)
      .Field("MiddleDistance", &battle::CameraShakeSettings::MiddleDistance)
      .Field("FarDistance", &battle::CameraShakeSettings::FarDistance)
      .Field("EffectDistance", &battle::CameraShakeSettings::EffectDistance);
  Part<battle::ColorGradingCamera>("ColorGradingCamera");
  Part<battle::PrioritizedLink>("PrioritizedLink")
      .Field("priority", &battle::PrioritizedLink::priority)
      .Field("id", &battle::PrioritizedLink::id);
  // soundGroupId is read as a plain value. The method registered below under "Play" is found by
  // that text, so an event has to carry exactly this name to reach it.
  Part<battle::SoundGroupEmitter>("SoundGroupEmitter").Field("soundGroupId", &battle::SoundGroupEmitter::soundGroupId);
  // The object's events (its clips') play the group.
  engine::MessageMethods::Register<battle::SoundGroupEmitter>("Play", &battle::SoundGroupEmitter::Play);
  Part<battle::SceneObjectSwitch>("SceneObjectSwitch");
  // The pool: a prefab's resource path; the list's items are its instances.
  Part<battle::SpawnedItemList>("SpawnedItemList").Custom("pool", [](battle::SpawnedItemList& list, const FieldValue& v) {
    engine::Ref<engine::GameObject> prefab;
    // Returns false only for a value that is not a path; the pool set earlier then stays. A path
    // that loads nothing passes this test and reaches the next line with an empty prefab.
    if (!LoadOne(prefab, v, "SpawnedItemList.pool", "; the list cannot grow")) return false;
    // An empty prefab gives a null pool instead of a pool around nothing, so a failed load can be
    // told from the pool pointer alone.
    list.pool = prefab ? std::make_shared<battle::PrefabInstancePool>(prefab) : nullptr;
    return true;
  });
  Refs<battle::SpawnedItemList>("SpawnedItemList", At("container", &battle::SpawnedItemList::container));
  Part<battle::TextColourPulse>("TextColourPulse");
  Part<battle::TransformPool>("TransformPool");
  Refs<battle::TransformPool>("TransformPool", At("templateTransform", &battle::TransformPool::templateTransform));
  // Setter hands the value to SetSettled instead of writing a member, so a stored value takes the
  // same path as a call from code.
  Part<battle::VariantMarker>("VariantMarker").Setter("Settled", &battle::VariantMarker::SetSettled);
  // The stored key and the member differ in their first letter, SightPoints and sightPoints; the
  // data has to use the capital one.
  engine::RefList<battle::VariantMarker, engine::Transform>("VariantMarker", "SightPoints",
                                                            &battle::VariantMarker::sightPoints);

  Part<settings::AttachmentComponent>("AttachmentComponent");
  Asset<settings::EffectSettings>("EffectSettings");
  Asset<settings::MountDeployableConfig>("MountDeployableConfig")
      .Field("InstallDuration", &settings::MountDeployableConfig::InstallDuration)
      .Field("InstallPoint", &settings::MountDeployableConfig::InstallPoint)
      .Field("InstallBlend", &settings::MountDeployableConfig::InstallBlend)
      .Field("RetrieveDuration", &settings::MountDeployableConfig::RetrieveDuration)
      .Field("RetrievePoint", &settings::MountDeployableConfig::RetrievePoint)
      .Field("AimOnSeconds", &settings::MountDeployableConfig::AimOnSeconds)
      .Field("AimOffSeconds", &settings::MountDeployableConfig::AimOffSeconds)
      .Field("PlaceOperationA", &settings::MountDeployableConfig::PlaceOperationA)
      .Field("PlaceOperationB", &settings::MountDeployableConfig::PlaceOperationB)
      .Field("ReadyHintWithPoint", &settings::MountDeployableConfig::ReadyHintWithPoint)
      .Field("ReadyHintWithoutPoint", &settings::MountDeployableConfig::ReadyHintWithoutPoint);
  Part<settings::ObjectIdProvider>("ObjectIdProvider");
  Part<settings::ObjectivePoint>("ObjectivePoint")
      .Field("configId", &settings::ObjectivePoint::configId)
      .Field("label", &settings::ObjectivePoint::label)
      .Field("colorIndex", &settings::ObjectivePoint::colorIndex)
      .Custom("team", [](settings::ObjectivePoint& p, const FieldValue& v) {
        int team = 0;
        // team is kept in one byte, so the range is tested on the int before the cast: 256 would
        // otherwise become 0 and -1 would become 255. A refused value leaves the former team.
        if (!v.Get(team) || team < 0 || team > 255) return false;
        p.team = static_cast<uint8_t>(team);
        return true;
      });
  RegisterVariantSwitcher();
  Part<settings::RequestCooldown>("RequestCooldown").Field("cooldown", &settings::RequestCooldown::cooldown);
  Part<settings::RequestCooldownBridge>("RequestCooldownBridge");

  // The character prefab's parts.
  Part<character::AimTarget>("AimTarget");
  Part<character::CharacterClipPlaneTarget>("CharacterClipPlaneTarget");
  // The bones share one key as a list of any length, while the two height anchors below are single
  // members with a key each.
  engine::RefList<character::CharacterClipPlaneTarget, engine::Transform>(
      "CharacterClipPlaneTarget", "boneTransforms", &character::CharacterClipPlaneTarget::boneTransforms);
  Refs<character::CharacterClipPlaneTarget>("CharacterClipPlaneTarget",
                                            At("heightAnchorA", &character::CharacterClipPlaneTarget::heightAnchorA),
                                            At("heightAnchorB", &character::CharacterClipPlaneTarget::heightAnchorB));
  Part<character::CharacterControl>("CharacterControl");
  Part<character::CharacterModelView>("CharacterModelView");
  Refs<character::CharacterModelView>("CharacterModelView", At("firstAnchor", &character::CharacterModelView::firstAnchor),
                                      At("secondAnchor", &character::CharacterModelView::secondAnchor),
                                      At("animator", &character::CharacterModelView::animator));
  // The scout drone's car view: its marker's place and the transform its marker hangs from, its body.
  Part<character::DeviceItemView>("DeviceItemView")
      .Field("markerOffset", &character::DeviceItemView::markerOffset)
      .Field("markerHeight", &character::DeviceItemView::markerHeight);
  // These keys are repeated for DeviceItemAnimatorView below, as each type name has its own table.
  // A field added here for both views has to be added there too.
  Refs<character::DeviceItemView>("DeviceItemView", At("anchor", &character::DeviceItemView::anchor),
                                  At("childObject", &character::DeviceItemView::childObject));
  Part<character::DeviceFlightHelper>("DeviceFlightHelper")
      .Field("radius", &character::DeviceFlightHelper::radius)
      .Field("reach", &character::DeviceFlightHelper::reach);
  Refs<character::DeviceFlightHelper>("DeviceFlightHelper",
                                      At("bodyCollider", &character::DeviceFlightHelper::bodyCollider));
  // The animator variant is read like its base, plus its own anchor.
  {
    using Animated = character::DeviceItemAnimatorView;
    // A pointer to an inherited member has the base class as its owner type, even when written as
    // &Animated::markerOffset. The cast makes Animated the owner, which is the type this builder
    // works with.
    Part<Animated>("DeviceItemAnimatorView")
        .Field("markerOffset", static_cast<engine::Vector3 Animated::*>(&Animated::markerOffset))
        .Field("markerHeight", static_cast<float Animated::*>(&Animated::markerHeight));
    // At would take the base class as owner from an inherited member, and the pair would then not
    // fit Refs<Animated>; the casts prevent that. animatorAnchor belongs to the variant itself and
    // needs none.
    Refs<Animated>("DeviceItemAnimatorView",
                   At("anchor", static_cast<engine::Ref<engine::Transform> Animated::*>(&Animated::anchor)),
                   At("childObject", static_cast<engine::Ref<engine::GameObject> Animated::*>(&Animated::childObject)),
                   At("animatorAnchor", &Animated::animatorAnchor));
  }
  Part<character::DualEventSoundPlayer>("DualEventSoundPlayer")
      .Field("eventNameA", &character::DualEventSoundPlayer::eventNameA)
      .Field("eventNameB", &character::DualEventSoundPlayer::eventNameB)
      .Field("paramA", &character::DualEventSoundPlayer::paramA)
      .Field("paramB", &character::DualEventSoundPlayer::paramB);
  Part<character::MeleeSweep>("MeleeSweep");
  // The battle camera's mark: the object whose position the battle's sounds are heard from.
  Part<battle::SoundListenerHolder>("SoundListenerHolder");
}

void RegisterRenderParts() {
  Part<engine::EventTrigger>("EventTrigger");
  Part<engine::Terrain>("Terrain")
      .Field("lightmapIndex", &engine::Terrain::lightmapIndex)
      .Field("lightmapScaleOffset", &engine::Terrain::lightmapScaleOffset);
  Asset<platform::ColorGradingSettings>("ColorGradingSettings")
      .Field("userLookupWidth", &platform::ColorGradingSettings::userLookupWidth)
      .Field("userLookupHeight", &platform::ColorGradingSettings::userLookupHeight)
      .Field("userLookupContribution", &platform::ColorGradingSettings::userLookupContribution)
      .Field("temperature", &platform::ColorGradingSettings::temperature)
      .Field("tint", &platform::ColorGradingSettings::tint)
      .Field("colorFilter", &platform::ColorGradingSettings::colorFilter)
      .Field("hueShift", &platform::ColorGradingSettings::hueShift)
      .Field("saturation", &platform::ColorGradingSettings::saturation)
      .Field("brightness", &platform::ColorGradingSettings::brightness)
      .Field("contrast", &platform::ColorGradingSettings::contrast)
      .Field("lift", &platform::ColorGradingSettings::lift)
      .Field("gamma", &platform::ColorGradingSettings::gamma)
      .Field("gain", &platform::ColorGradingSettings::gain);
  Part<presentation::SpringBoneLodSwitch>("SpringBoneLodSwitch");
  Refs<presentation::SpringBoneLodSwitch>("SpringBoneLodSwitch",
                                          At("SpringBones", &presentation::SpringBoneLodSwitch::SpringBones));

  Part<render::AimRayLine>("AimRayLine").Field("length", &render::AimRayLine::length);
  // The cameras that render into textures and the rig around them.
  Part<render::CameraCache>("CameraCache");
  Part<render::CameraRenderTarget>("CameraRenderTarget").Field("scale", &render::CameraRenderTarget::scale);
  Part<render::CameraTargetClient>("CameraTargetClient")
      .Field("renderIntoTarget", &render::CameraTargetClient::renderIntoTarget);
  Part<render::CaptureBufferCamera>("CaptureBufferCamera");
  Refs<render::CaptureBufferCamera>("CaptureBufferCamera", At("rig", &render::CaptureBufferCamera::rig));
  Part<render::GlobalTextureCamera>("GlobalTextureCamera").Field("globalName", &render::GlobalTextureCamera::globalName);
  Refs<render::GlobalTextureCamera>("GlobalTextureCamera", At("linkedObject", &render::GlobalTextureCamera::linkedObject));
  Part<render::HighlightCamera>("HighlightCamera").Field("LayerMask", &render::HighlightCamera::LayerMask);
  Part<render::OutlineCamera>("OutlineCamera").Field("OutlineWidth", &render::OutlineCamera::OutlineWidth);
  Part<render::ReplacementCamera>("ReplacementCamera");
  Refs<render::ReplacementCamera>("ReplacementCamera", At("displayObject", &render::ReplacementCamera::displayObject),
                                  At("sourceCamera", &render::ReplacementCamera::sourceCamera),
                                  At("configObject", &render::ReplacementCamera::configObject));
  Part<render::SceneCaptureEffect>("SceneCaptureEffect").Field("slot", &render::SceneCaptureEffect::slot);
  Part<render::SceneCaptureRig>("SceneCaptureRig")
      .Field("captureMode", &render::SceneCaptureRig::captureMode)
      .Field("depthNormalsMode", &render::SceneCaptureRig::depthNormalsMode);
  Part<render::CombinedMeshGroup>("CombinedMeshGroup");
  Part<render::FlagSettings>("FlagSettings");
  Part<render::GizmoNode>("GizmoNode");
  Part<render::GizmoLink>("GizmoLink");
  Refs<render::GizmoLink>("GizmoLink", At("first", &render::GizmoLink::first), At("second", &render::GizmoLink::second));
  // LightmapSet brings its own Register, so neither Part nor Asset is used for it; calling it here
  // makes it part of the same registration pass.
  render::LightmapSet::Register();
  Part<render::MaterialPoolSummaryText>("MaterialPoolSummaryText");
  Part<render::PlaceholderBehaviour>("PlaceholderBehaviour");
  Part<render::PrefabRegistry>("PrefabRegistry");
  Part<render::ProceduralWallRenderer>("ProceduralWallRenderer");
  Part<render::SharedMaterialRef>("SharedMaterialRef").Field("key", &render::SharedMaterialRef::key);
  // The debug panels.
  Part<render::LobbyRequestTestPanel>("LobbyRequestTestPanel");
  Refs<render::LobbyRequestTestPanel>("LobbyRequestTestPanel", At("textButton", &render::LobbyRequestTestPanel::textButton),
                                      At("numberButton", &render::LobbyRequestTestPanel::numberButton),
                                      At("input", &render::LobbyRequestTestPanel::input));
  Part<render::MessageTestPanel>("MessageTestPanel")
      .Custom("levelPrefab",
              [](render::MessageTestPanel& p, const FieldValue& v) {
                // The prefab is a resource and is loaded while the field is read; the references
                // bound further down are objects that the panel's data names by path. For a path
                // 'x' that loads nothing, the log reads "MessageTestPanel.levelPrefab: nothing at
                // 'x'; no level can be shown".
                return LoadOne(p.levelPrefab, v, "MessageTestPanel.levelPrefab", "; no level can be shown");
              })
      .Custom("paramRowPrefab", [](render::MessageTestPanel& p, const FieldValue& v) {
        // As with levelPrefab, a failed load doesn't refuse the field: the panel is still built,
        // with an empty paramRowPrefab.
        return LoadOne(p.paramRowPrefab, v, "MessageTestPanel.paramRowPrefab", "; no parameter can be typed");
      });
  // One call binds nine references; the fold in Refs makes the RefMember calls from left to right.
  Refs<render::MessageTestPanel>(
      "MessageTestPanel", At("levelsContainer", &render::MessageTestPanel::levelsContainer),
      At("title", &render::MessageTestPanel::title), At("paramsContainer", &render::MessageTestPanel::paramsContainer),
      At("sendButton", &render::MessageTestPanel::sendButton), At("repeatButton", &render::MessageTestPanel::repeatButton),
      At("repeatCountInput", &render::MessageTestPanel::repeatCountInput),
      At("repeatIntervalInput", &render::MessageTestPanel::repeatIntervalInput),
      At("traceButton", &render::MessageTestPanel::traceButton),
      At("rebuildButton", &render::MessageTestPanel::rebuildButton));
  // Reading the asset just stores the two texts in its members; code that wants them in effect has
  // to take them from there.
  Asset<script::exports::ScriptSettings>("ScriptSettings")
      .Field("PackagePath", &script::exports::ScriptSettings::PackagePath)
      .Field("PackageCPath", &script::exports::ScriptSettings::PackageCPath);

  Part<util::CameraPosePresets>("CameraPosePresets").Field("presetIndex", &util::CameraPosePresets::presetIndex);
  Part<util::CrosshairArms>("CrosshairArms");
  Refs<util::CrosshairArms>("CrosshairArms", At("left", &util::CrosshairArms::left), At("right", &util::CrosshairArms::right),
                            At("up", &util::CrosshairArms::up), At("down", &util::CrosshairArms::down));
  Part<util::DebugInfoPanel>("DebugInfoPanel");
  Part<util::DebugTabPanel>("DebugTabPanel");
  // prefabs and materials go through LoadAll, so a resource that can't be loaded leaves an empty
  // slot and the ones after it keep their index. Code that walks these lists has to expect empty
  // references. quadMesh is a single resource and is left empty in the same case.
  Part<util::DecalManager>("DecalManager")
      .Custom("prefabs", [](util::DecalManager& m, const FieldValue& v) { return LoadAll(m.prefabs, v, "DecalManager.prefabs"); })
      .Custom("materials",
              [](util::DecalManager& m, const FieldValue& v) { return LoadAll(m.materials, v, "DecalManager.materials"); })
      .Field("capacities", &util::DecalManager::capacities)
      .Custom("quadMesh",
              [](util::DecalManager& m, const FieldValue& v) { return LoadOne(m.quadMesh, v, "DecalManager.quadMesh"); });
  Part<util::DecalDrawer>("DecalDrawer");
  Refs<util::DecalDrawer>("DecalDrawer", At("mainCamera", &util::DecalDrawer::mainCamera),
                          At("battleCamera", &util::DecalDrawer::battleCamera));
  Part<util::DecalMeshBaker>("DecalMeshBaker");
  Part<util::DestroyOnEvent>("DestroyOnEvent");
  Part<util::DeviceInfoReadout>("DeviceInfoReadout");
  Part<util::OcclusionViewer>("OcclusionViewer")
      .Field("trackingEnabled", &util::OcclusionViewer::trackingEnabled)
      .Field("maxRayDistance", &util::OcclusionViewer::maxRayDistance)
      .Field("frameDelay", &util::OcclusionViewer::frameDelay)
      .Field("facingThreshold", &util::OcclusionViewer::facingThreshold);
  Part<util::OcclusionZone>("OcclusionZone");
  Part<util::PositionPublisher>("PositionPublisher").Field("radius", &util::PositionPublisher::radius);
  Part<util::ScreenFitter>("ScreenFitter")
      .Field("fitByHeight", &util::ScreenFitter::fitByHeight)
      .Field("scale", &util::ScreenFitter::scale)
      .Field("margin", &util::ScreenFitter::margin);
  Part<util::SegmentBar>("SegmentBar").Field("activeColor", &util::SegmentBar::activeColor);
  Part<util::VisibilityCullingEntry>("VisibilityCullingEntry");
}

void RegisterInterfaceParts() {
  Part<ui::AutoSizeText>("AutoSizeText");
  Part<ui::BattleSceneState>("BattleSceneState").Field("state", &ui::BattleSceneState::state);
  Part<ui::CarouselLayout>("CarouselLayout");
  Part<ui::ConsoleFpsBadge>("ConsoleFpsBadge").Field("tint", &ui::ConsoleFpsBadge::tint);
  Part<ui::ConsoleFpsText>("ConsoleFpsText");
  Part<ui::ContentFilePanel>("ContentFilePanel").Field("configFileName", &ui::ContentFilePanel::configFileName);
  Refs<ui::ContentFilePanel>("ContentFilePanel", At("textA", &ui::ContentFilePanel::textA),
                             At("textB", &ui::ContentFilePanel::textB), At("imageA", &ui::ContentFilePanel::imageA),
                             At("imageB", &ui::ContentFilePanel::imageB));
  Part<ui::CopyTextOnClick>("CopyTextOnClick");
  Refs<ui::CopyTextOnClick>("CopyTextOnClick", At("label", &ui::CopyTextOnClick::label));
  // Its parts (fill, icon, count label) are found under it when not named.
  Part<ui::CountdownButton>("CountdownButton")
      .Field("triggerKind", &ui::CountdownButton::triggerKind)
      .Field("useRealTime", &ui::CountdownButton::useRealTime)
      .Field("idleColor1", &ui::CountdownButton::idleColor1)
      .Field("countingColor1", &ui::CountdownButton::countingColor1)
      .Field("idleColor3", &ui::CountdownButton::idleColor3)
      .Field("countingColor3", &ui::CountdownButton::countingColor3);
  Refs<ui::ClickBinder>("ClickBinder", At("button", &ui::ClickBinder::button));
  // Of opens the field table without registering the component type, which Part would do as well.
  // The call for the references below uses the same name and adds to the same type.
  engine::SerializedFields::Of<ui::PositionBlend>("PositionBlend").Field("blend", &ui::PositionBlend::blend);
  Refs<ui::PositionBlend>("PositionBlend", At("from", &ui::PositionBlend::from), At("to", &ui::PositionBlend::to));
  Part<ui::CountdownTextView>("CountdownTextView")
      .Field("zeroTextId", &ui::CountdownTextView::zeroTextId)
      .Field("textId", &ui::CountdownTextView::textId)
      .Field("valueFormat", &ui::CountdownTextView::valueFormat);
  Refs<ui::CountdownTextView>("CountdownTextView", At("text", &ui::CountdownTextView::text));
  Part<ui::FloatingTextList>("FloatingTextList");
  Refs<ui::FloatingTextList>("FloatingTextList", At("templateObject", &ui::FloatingTextList::templateObject));
  Part<ui::FpsMeter>("FpsMeter").Field("interval", &ui::FpsMeter::interval).Field("offset", &ui::FpsMeter::offset);
  Part<ui::FrameGraphic>("FrameGraphic").Field("borderWidth", &ui::FrameGraphic::borderWidth);
  Part<ui::GizmoSphere>("GizmoSphere").Field("radius", &ui::GizmoSphere::radius).Field("colour", &ui::GizmoSphere::colour);
  Part<ui::GraphicAlphaDriver>("GraphicAlphaDriver");
  Part<ui::GraphicColorDriver>("GraphicColorDriver");
  Part<ui::HudLayoutEditPanel>("HudLayoutEditPanel").Field("step", &ui::HudLayoutEditPanel::step);
  Part<ui::ItemIdView>("ItemIdView");
  Refs<ui::ItemIdView>("ItemIdView", At("IconParent", &ui::ItemIdView::IconParent),
                       At("LevelLabel", &ui::ItemIdView::LevelLabel), At("NameText", &ui::ItemIdView::NameText));
  Part<ui::ItemLevelLabel>("ItemLevelLabel");
  Refs<ui::ItemLevelLabel>("ItemLevelLabel", At("LevelText", &ui::ItemLevelLabel::LevelText));
  // The bindings of this component are spread over several calls, all under the name
  // "LobbyCameraRig": plain values here, then single references, three sets of objects, and last
  // the two lists of text ids.
  Part<ui::LobbyCameraRig>("LobbyCameraRig")
      .Field("yawDivisor", &ui::LobbyCameraRig::yawDivisor)
      .Field("pitchDivisor", &ui::LobbyCameraRig::pitchDivisor)
      .Field("pitchMaximum", &ui::LobbyCameraRig::pitchMaximum)
      .Field("pitchMinimum", &ui::LobbyCameraRig::pitchMinimum)
      .Field("autoTurnStep", &ui::LobbyCameraRig::autoTurnStep)
      .Field("moveDuration", &ui::LobbyCameraRig::moveDuration)
      .Field("idleDelay", &ui::LobbyCameraRig::idleDelay)
      .Field("yawHalfRange", &ui::LobbyCameraRig::yawHalfRange);
  Refs<ui::LobbyCameraRig>("LobbyCameraRig", At("restartObject", &ui::LobbyCameraRig::restartObject),
                           At("inputObject", &ui::LobbyCameraRig::inputObject),
                           At("hideableObject", &ui::LobbyCameraRig::hideableObject),
                           At("overviewOnlyObject", &ui::LobbyCameraRig::overviewOnlyObject),
                           At("labelOne", &ui::LobbyCameraRig::labelOne), At("labelTwo", &ui::LobbyCameraRig::labelTwo));
  // Each of these three keys stands for a set of objects, in contrast to the Refs call above,
  // where a key stands for one.
  engine::RefArray<ui::LobbyCameraRig, engine::GameObject>("LobbyCameraRig", "pivots", &ui::LobbyCameraRig::pivots);
  engine::RefArray<ui::LobbyCameraRig, engine::GameObject>("LobbyCameraRig", "mounts", &ui::LobbyCameraRig::mounts);
  engine::RefArray<ui::LobbyCameraRig, engine::GameObject>("LobbyCameraRig", "markers", &ui::LobbyCameraRig::markers);
  // The type was registered by the Part call above, so Of is enough to add two more handlers.
  // TextIds takes the number of ids it needs from the size of the member array; a list with
  // another count, or with an id of 0 or less, is refused and the labels keep their former ids.
  engine::SerializedFields::Of<ui::LobbyCameraRig>("LobbyCameraRig")
      .Custom("labelOneTexts", [](ui::LobbyCameraRig& rig, const FieldValue& v) { return TextIds(rig.labelOneTexts, v); })
      .Custom("labelTwoTexts", [](ui::LobbyCameraRig& rig, const FieldValue& v) { return TextIds(rig.labelTwoTexts, v); });
  Refs<ui::DragInputPanel>("DragInputPanel", At("button", &ui::DragInputPanel::button));
  Part<ui::LogConsoleHook>("LogConsoleHook");
  Part<ui::LogConsolePanel>("LogConsolePanel");
  Part<ui::LogEntryItem>("LogEntryItem");
  // linePrefab is a resource path, not a reference into the feed's own objects. No consequence
  // text is passed, so a failed load is logged with the field and the path alone, and the feed is
  // left with an empty prefab.
  Part<ui::NoticeFeed>("NoticeFeed")
      .Field("lineCount", &ui::NoticeFeed::lineCount)
      .Field("lifetime", &ui::NoticeFeed::lifetime)
      .Custom("linePrefab",
              [](ui::NoticeFeed& feed, const FieldValue& v) { return LoadOne(feed.linePrefab, v, "NoticeFeed.linePrefab"); });
  Part<ui::NoticeFeedLine>("NoticeFeedLine");
  Refs<ui::NoticeFeedLine>("NoticeFeedLine", At("accent", &ui::NoticeFeedLine::accent), At("text", &ui::NoticeFeedLine::text));
  Part<ui::NoticeItemSlot>("NoticeItemSlot");
  Part<ui::QuickMessageButton>("QuickMessageButton")
      .Field("radius", &ui::QuickMessageButton::radius)
      .Field("holdDelay", &ui::QuickMessageButton::holdDelay)
      .Field("holdScale", &ui::QuickMessageButton::holdScale);
  Refs<ui::QuickMessageButton>("QuickMessageButton", At("handle", &ui::QuickMessageButton::handle),
                               At("wheel", &ui::QuickMessageButton::wheel),
                               At("coolDownFill", &ui::QuickMessageButton::coolDownFill),
                               At("holdIndicator", &ui::QuickMessageButton::holdIndicator),
                               At("hint", &ui::QuickMessageButton::hint));
  Part<ui::QuickMessageItem>("QuickMessageItem");
  Part<ui::QuickMessageListBuilder>("QuickMessageListBuilder");
  Part<ui::QuickMessageWheel>("QuickMessageWheel").Field("highlight", &ui::QuickMessageWheel::highlight);
  // The second type argument is what a path has to yield: a LocalizedText component, not merely
  // the object it sits on.
  engine::RefList<ui::QuickMessageWheel, ui::LocalizedText>("QuickMessageWheel", "items", &ui::QuickMessageWheel::items);
  Refs<ui::QuickMessageWheel>("QuickMessageWheel", At("pointer", &ui::QuickMessageWheel::pointer),
                              At("idle", &ui::QuickMessageWheel::idle));
  Part<ui::RadarChart>("RadarChart");
  Refs<ui::RadarChart>("RadarChart", At("graphic", &ui::RadarChart::graphic));
  // The labels are Text components under one key, while the chart's graphic above is a single
  // reference with its own key.
  engine::RefArray<ui::RadarChart, engine::Text>("RadarChart", "labels", &ui::RadarChart::labels);
  Part<ui::RadialLayoutGroup>("RadialLayoutGroup")
      .Field("fixedStep", &ui::RadialLayoutGroup::fixedStep)
      .Field("stepAngle", &ui::RadialLayoutGroup::stepAngle)
      .Field("totalArc", &ui::RadialLayoutGroup::totalArc)
      .Field("radius", &ui::RadialLayoutGroup::radius)
      .Field("clockwise", &ui::RadialLayoutGroup::clockwise)
      .Field("startAngle", &ui::RadialLayoutGroup::startAngle)
      .Field("alignment", &ui::RadialLayoutGroup::alignment)
      .Field("centreArc", &ui::RadialLayoutGroup::centreArc)
      .Field("keepChildOrder", &ui::RadialLayoutGroup::keepChildOrder)
      .Field("childAnchor", &ui::RadialLayoutGroup::childAnchor);
  Part<ui::ScreenFitRow>("ScreenFitRow")
      .Field("cellCount", &ui::ScreenFitRow::cellCount)
      .Field("referenceWidth", &ui::ScreenFitRow::referenceWidth);
  Part<ui::ScriptCallRepeater>("ScriptCallRepeater");
  Part<ui::ScrollToTop>("ScrollToTop");
  Part<ui::ServerPingLabel>("ServerPingLabel").Field("labelTop", &ui::ServerPingLabel::labelTop);
  Part<ui::SoundCueButton>("SoundCueButton").Field("Cue", &ui::SoundCueButton::Cue);
  Part<ui::SoundCuePlayer>("SoundCuePlayer");
  Part<ui::SoundEventSource>("SoundEventSource");
  // An interface clip's event names the sound event it posts.
  engine::MessageMethods::Register<ui::SoundEventSource>("Play", &ui::SoundEventSource::Play);
  Part<ui::TeamSelectionList>("TeamSelectionList");
  Part<ui::UIGradientEffect>("UIGradientEffect");
  Part<ui::UiAudio>("UiAudio");
  Part<ui::VideoImage>("VideoImage");
}

}  // namespace

// Has to run before anything that names these types is built from stored data, because a type is
// found by the name registered here. A new component or asset belongs in the group function that
// fits it, with its Part or Asset call ahead of the calls that add references.
void RegisterScenePartTypes() {
  RegisterCoreAndAppParts();
  RegisterGameParts();
  RegisterRenderParts();
  RegisterInterfaceParts();
  // The map asset has a Register of its own, as LightmapSet does, and is called directly instead
  // of being listed in a group.
  ui::MapDataAsset::Register();
}

}  // namespace kestrel::app
