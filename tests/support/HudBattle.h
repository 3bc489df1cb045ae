#pragma once
// A running battle for the heads-up views, for tests, benchmarks and fuzz
// targets: the connection's session info (local team 1, local player 1), a
// context and a session, a battle manager whose camera stands at the origin
// looking along +z, fake players and units, and the prefabs the views bind.
// Header only: it needs the battle, net and battle-interface libraries.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/DelayedCall.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "core/BattleSessionInfo.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "net/channels/PeriodicTimer.h"
#include "net/lobby/ConnectionHolder.h"
#include "session/AssetProvider.h"
#include "support/AssetTableSource.h"
#include "ui/UIHelper.h"
#include "ui/battle/BattleNoticeView.h"
#include "ui/panels/hints/HintHandlers.h"
#include "ui/panels/hints/HintPool.h"

namespace kestrel::testing {

struct FakeCharacter final : battle::IBattleCharacter {
  std::unique_ptr<battle::CharacterSpawnInfo> spawn;
  uint8_t id = 0;
  int team = 0;
  engine::Vector3 position;
  int state = 1;
  bool blocked = false;
  uint64_t GetPackedId() const override { return id; }
  int GetTeamId() const override { return team; }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return id; }
  engine::Vector3 GetPosition() const override { return position; }
  const battle::CharacterSpawnInfo* GetSpawnInfo() const override { return spawn.get(); }
  int32_t GetStateValue() const override { return state; }
  bool IsBlocked() const override { return blocked; }
};

struct FakeAgent final : battle::IBattleAgent {
  explicit FakeAgent(battle::IBattleCharacter* c) : character(c) {}
  battle::IBattleCharacter* character;
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return character; }
};

struct FakeUnit final : battle::IControllableUnit {
  ecs::PackedId id;
  int owner = 0, team = 1;
  bool destroyed = false, present = true;
  engine::Vector3 position;
  ecs::PackedId GetId() const override { return id; }
  int GetOwnerId() const override { return owner; }
  int GetConfigId() const override { return 1; }
  int GetTeamId() const override { return team; }
  bool IsDestroyed() const override { return destroyed; }
  bool IsPresent() const override { return present; }
  engine::Vector3 GetPosition() const override { return position; }
};

inline engine::Ref<engine::GameObject> HudChild(const engine::Ref<engine::GameObject>& parent, const std::string& name) {
  auto go = engine::GameObject::Create(name);
  if (parent) go->transform()->SetParent(parent->transform(), false);
  engine::RectTransform::Of(go);
  return go;
}

/// One prefab for every heads-up view: a marker container with an inactive
/// template (icon, name, distance and area), and a hint canvas with slot 0.
inline engine::Ref<engine::GameObject> HudPrefab(const std::string& name) {
  auto root = HudChild(nullptr, name);
  auto item = HudChild(HudChild(root, "Markers"), "Template");
  item->SetActive(false);
  HudChild(item, "Icon")->AddComponent<engine::Image>();
  for (const char* text : {"Name", "Distance", "Area"}) HudChild(item, text)->AddComponent<engine::Text>();
  auto hints = HudChild(root, "Hints");
  HudChild(HudChild(hints, "Slots"), "0");
  HudChild(hints, "Preload");
  return root;
}

/// What the views load: the notice view's sprites and hint prefabs, the
/// sample characters' icons. Made once and kept for the process (images keep
/// ledgers over it).
inline std::shared_ptr<AssetTableSource> HudAssets() {
  static auto* source = [] {
    auto* s = new std::shared_ptr<AssetTableSource>(std::make_shared<AssetTableSource>());
    static auto* sprites = new std::vector<std::unique_ptr<engine::Sprite>>();
    auto sprite = [&](const std::string& path) {
      sprites->push_back(std::make_unique<engine::Sprite>(path.substr(path.rfind('/') + 1)));
      (*s)->assets[path] = engine::Ref<engine::Object>(sprites->back().get());
    };
    for (const char* path : ui::BattleNoticeView::PreloadedSprites()) sprite(path);
    for (const char* icon : {"icon_rook", "icon_wren"}) sprite(std::string(ui::UIHelper::kCharacterSpriteFolder) + icon);
    for (const std::string& name : ui::GroupHintHandler::PreloadPaths()) {
      auto prefab = HudChild(nullptr, name);
      prefab->SetActive(false);
      (*s)->assets[std::string(ui::HintPresenterPool::kPrefabFolder) + name] = engine::Ref<engine::Object>(prefab.get());
    }
    return s;
  }();
  return *source;
}

class HudBattle {
 public:
  static constexpr uint8_t kLocal = 1;

  HudBattle() {
    battle::DelayedCall::Clear();
    Holder().SetTimerService(&timers_);
    for (engine::EnumeratorPtr e = Holder().Init(); e && e->MoveNext();) {
    }
    Info().SetTeamId(1);
    Info().SetSeat(kLocal);
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(&Context()));
    Context().SetSession(battle::ActiveBattle::GetSession());
    battle::BattleManager& manager = battle::BattleManager::Begin();
    manager.SetSession(battle::ActiveBattle::GetSession());
    cameraObject = engine::GameObject::Create("BattleCamera");
    camera = cameraObject->AddComponent<engine::Camera>();
    manager.SetCameraTransform(cameraObject->transform());
  }
  ~HudBattle() {
    for (auto& [id, agent] : agents) Context().GetPlayers().erase(id);
    Context().SetLocalAgent(nullptr);
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
    battle::DelayedCall::Clear();
    Holder().Release();
    Holder().SetTimerService(nullptr);
    engine::Object::DestroyImmediate(cameraObject.get());
  }
  HudBattle(const HudBattle&) = delete;
  HudBattle& operator=(const HudBattle&) = delete;

  static net::ConnectionHolder& Holder() { return net::ConnectionHolder::GetInstance(); }
  static BattleSessionInfo& Info() { return *Holder().GetSessionInfo(); }
  static battle::BattleContext& Context() { return *battle::ActiveBattle::GetContext(); }

  /// A remote player of the team; with a spawn record (which needs the
  /// character table) when `spawn` is given.
  FakeCharacter& AddPlayer(uint8_t id, int team, engine::Vector3 position = {},
                           std::unique_ptr<battle::CharacterSpawnInfo> spawn = nullptr) {
    auto c = std::make_unique<FakeCharacter>();
    c->spawn = std::move(spawn);
    c->id = id;
    c->team = team;
    c->position = position;
    FakeCharacter& ref = *c;
    characters.push_back(std::move(c));
    agents[id] = std::make_unique<FakeAgent>(&ref);
    Context().GetPlayers()[id] = agents[id].get();
    return ref;
  }
  /// The character of the local player: it is the context's local agent, not in the player table.
  FakeCharacter& MakeLocal(FakeCharacter& c) {
    Context().GetPlayers().erase(c.id);
    Context().SetLocalAgent(agents[c.id].get());
    Info().SetTeamId(c.team);
    return c;
  }

  engine::Ref<engine::GameObject> cameraObject;
  engine::Ref<engine::Camera> camera;
  std::vector<std::unique_ptr<FakeCharacter>> characters;
  std::map<uint8_t, std::unique_ptr<FakeAgent>> agents;

 private:
  net::ManualTimerService timers_;
};

}  // namespace kestrel::testing
