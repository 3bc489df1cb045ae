/*
 * Builds a live switchboard: text rows read engine and game settings, and buttons change them.
 * Start finds the two child panels and, only if both exist, has AddRows and AddButtons fill them.
 * A button never touches a row; it changes a setting, and the row shows the new state when its
 * updater next runs. Rows and buttons therefore meet only in the singletons and static flags they
 * both use.
 */
#include "app/panels/QualityDebugPanel.h"

#include "battle/BattleManager.h"
#include "battle/effects/ScreenEffectCompositor.h"
#include "battle/session/BattleSessionDebugSwitch.h"
#include "character/MaterialUpdateDebugSwitch.h"
#include "core/Log.h"
#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/QualitySettings.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "render/SceneCaptureRig.h"
#include "render/culling/VisibilityProbe.h"
#include "render/quality/QualityManager.h"
#include "ui/InterfaceDebugSwitch.h"
#include "world/GameMain.h"
#include "world/PhysicsStepper.h"

namespace kestrel::app {

namespace {

using Panel = QualityDebugPanel;

std::string OnOff(bool on) { return on ? Panel::kOn : Panel::kOff; }

/// The battle camera, while the main game has a battle.
engine::Camera* BattleCamera() {
  // Both the battle context and the manager must exist, otherwise the result is null and callers
  // treat the switch as off. The camera is looked up at each use, so no pointer is held from one
  // battle to the next.
  if (!world::GameMain::GetInstance().GetBattleContext()) return nullptr;
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  return manager ? manager->mainCamera.get() : nullptr;
}

}  // namespace

void QualityDebugPanel::Register() { engine::ComponentRegistry::Register<QualityDebugPanel>("QualityDebugPanel"); }

// The copy starts with the original's panel references; its own Start replaces them with the
// panels found under its own transform.
std::unique_ptr<engine::Component> QualityDebugPanel::Clone() const {
  return std::unique_ptr<engine::Component>(new QualityDebugPanel(*this));
}

void QualityDebugPanel::Start() {
  engine::Ref<engine::Transform> infoChild = transform()->Find(kInfoPanelName);
  engine::Ref<engine::Transform> buttonChild = transform()->Find(kButtonPanelName);
  info_ = infoChild ? infoChild->GetComponent<util::DebugInfoPanel>() : nullptr;
  buttons_ = buttonChild ? buttonChild->GetComponent<util::DebugButtonList>() : nullptr;
  // One missing panel is enough to leave both unfilled. When both are missing, the message names
  // the information panel.
  if (!info_ || !buttons_) {
    Log::ErrorFormat("QualityDebugPanel: the overlay lacks its {0}", !info_ ? kInfoPanelName : kButtonPanelName);
    return;
  }
  AddRows();
  AddButtons();
}

void QualityDebugPanel::AddRows() {
  using Row = std::function<std::string()>;
  // The array size is fixed: a row too many does not compile, and a row too few leaves an entry
  // with an empty function, which throws when called below. Physics, Culling, Material updates and
  // Long battle timeout show the opposite of the flag they read, so a stepper that is not paused
  // reads On.
  const std::pair<const char*, Row> rows[kRowCount] = {
      {"Quality level",
       [] {
         const auto& names = engine::QualitySettings::names();
         const int level = engine::QualitySettings::GetQualityLevel();
         // The index is checked first, so a level outside the list gives an empty name. With three
         // names, level 0 is marked lowest, level 2 highest, and level 1 gets the plain suffix.
         std::string name = level >= 0 && level < static_cast<int>(names.size()) ? names[static_cast<size_t>(level)] : "";
         if (level == 0) return name + kLowestMarker;
         if (level == static_cast<int>(names.size()) - 1) return name + kHighestMarker;
         return name + kPlainSuffix;
       }},
      {"Depth effect",
       [] {
         // The button steps through four modes, 0, 1, 2, 3 and back to 0, but only 0 to 2 have
         // names; mode 3 reads Off.
         const int mode = render::SceneCaptureRig::captureLevel();
         return mode >= 0 && mode < 3 ? std::string(kModeNames[mode]) : std::string(kOff);
       }},
      {"Physics", [] { return OnOff(!world::PhysicsStepper::GetInstance().IsPaused()); }},
      {"World", [] { return OnOff(world::GameMain::GetInstance().GetDebugSwitch()); }},
      {"Culling", [] { return OnOff(!render::VisibilityProbe::CullingDisabled); }},
      {"Occlusion",
       [] {
         engine::Camera* camera = BattleCamera();
         return OnOff(camera && camera->useOcclusionCulling());
       }},
      {"Interface refresh", [] { return OnOff(ui::InterfaceDebugSwitch::Enabled); }},
      {"Frame rate", [] { return std::to_string(engine::Application::targetFrameRate()); }},
      {"Player control", [] { return OnOff(world::GameMain::GetInstance().GetLocalHelpersEnabled()); }},
      {"Optional visuals", [] { return OnOff(world::GameMain::GetInstance().GetOptionalVisualsEnabled()); }},
      {"Material updates", [] { return OnOff(!character::MaterialUpdateDebugSwitch::Enabled); }},
      {"Battle session switch", [] { return OnOff(battle::BattleSessionDebugSwitch::Enabled); }},
      {"Rig stage", [] { return OnOff(render::QualityManager::GetPreset(0).RigStageEnabled); }},
      {"Log level",
       [] {
         // Level 0 reads Off, 3 reads Warnings and any other level Verbose. Both log buttons
         // return to 4 from any other level, so getting from Off to Warnings takes two presses: 0
         // to 4, then 4 to 3.
         const int level = Log::Level();
         return std::string(level == 0 ? kOff : level == 3 ? kWarningsLevel : kOtherLevel);
       }},
      {"Long battle timeout", [] { return OnOff(!net::LobbyConnectionManager::GetInstance().IsBattleRunning()); }},
  };
  for (const auto& row : rows) {
    const auto& text = row.second;
    // The row's function runs once now for the first text and again in each update. The updater
    // captures it by copy because the local array is gone once this method returns.
    info_->AddRow(row.first, text(), [text](std::string& value) { value = text(); });
  }
}

void QualityDebugPanel::AddButtons() {
  // Lambdas that capture this reference refer to the GameMain instance itself, not to a local
  // variable, so they stay valid after this method returns for as long as that instance lives.
  world::GameMain& game = world::GameMain::GetInstance();
  const std::pair<const char*, std::function<void()>> buttons[kButtonCount] = {
      {"Depth effect mode", [] { render::SceneCaptureRig::SetCaptureLevel((render::SceneCaptureRig::captureLevel() + 1) % 4); }},
      {"Physics",
       [] {
         auto& stepper = world::PhysicsStepper::GetInstance();
         stepper.SetPaused(!stepper.IsPaused());
       }},
      {"World", [&game] { game.SetDebugSwitch(!game.GetDebugSwitch()); }},
      {"Culling",
       [] {
         render::VisibilityProbe::CullingDisabled = !render::VisibilityProbe::CullingDisabled;
         // Turning culling back on needs nothing more. Turning it off also clears the culled state
         // of the registered targets, since the flag alone does not change what was already set on
         // them.
         if (!render::VisibilityProbe::CullingDisabled) return;
         for (render::ICullingTarget* target : render::VisibilityProbe::Targets()) {
           if (target) target->SetCulled(false);
         }
       }},
      {"Occlusion",
       [] {
         if (engine::Camera* camera = BattleCamera()) camera->SetUseOcclusionCulling(!camera->useOcclusionCulling());
       }},
      {"Interface refresh", [] { ui::InterfaceDebugSwitch::Enabled = !ui::InterfaceDebugSwitch::Enabled; }},
      {"Material updates",
       [] { character::MaterialUpdateDebugSwitch::Enabled = !character::MaterialUpdateDebugSwitch::Enabled; }},
      {"Battle session switch",
       [] { battle::BattleSessionDebugSwitch::Enabled = !battle::BattleSessionDebugSwitch::Enabled; }},
      {"Rig stage",
       [] {
         for (int i = 0; i < render::QualityManager::kPresetCount; ++i) {
           // Each preset flips from its own value, so presets that differed before still differ
           // afterwards; the row shows preset 0 only.
           render::QualityManager::SetPresetRigStage(i, !render::QualityManager::GetPreset(i).RigStageEnabled);
         }
       }},
      {"Log warnings", [] { Log::SetLevel(Log::Level() == 4 ? 3 : 4); }},
      {"Log off", [] { Log::SetLevel(Log::Level() == 4 ? 0 : 4); }},
      {"Player control", [&game] { game.SetLocalHelpersEnabled(!game.GetLocalHelpersEnabled()); }},
      {"Optional visuals",
       [&game] {
         const bool on = !game.GetOptionalVisualsEnabled();
         // The game's flag is set before the effects object is looked for, so the choice holds
         // even when that object is absent. Compositors already under it are then switched to the
         // same value.
         game.SetOptionalVisualsEnabled(on);
         engine::Ref<engine::GameObject> object = engine::GameObject::Find(kEffectsObject);
         engine::Ref<battle::ScreenEffectCamera> effects =
             object ? object->GetComponent<battle::ScreenEffectCamera>() : nullptr;
         if (!effects) return;
         for (const auto& c : effects->GetComponentsInChildren<battle::ScreenEffectCompositor>(true)) c->SetEnabled(on);
       }},
      {"Long battle timeout",
       [] {
         auto& lobby = net::LobbyConnectionManager::GetInstance();
         lobby.SetBattleRunning(!lobby.IsBattleRunning());
       }},
      {"Count cameras and renderers",
       [] {
         if (!engine::Player::HasCurrent()) return;
         int enabled = 0;
         for (const auto& c : engine::Player::Current().FindObjectsOfType<engine::Camera>()) enabled += c->enabled();
         for (const auto& r : engine::Player::Current().FindObjectsOfType<engine::MeshRenderer>()) enabled += r->enabled();
         (void)enabled;
       }},
      {"Nothing", [] {}},
  };
  for (const auto& [label, action] : buttons) buttons_->AddButton(label, action);
}

}  // namespace kestrel::app
