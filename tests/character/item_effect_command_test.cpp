// A received item effect: the effect the item's sweep row names for the
// effect kind and the view, played at the message's pose, and the close
// feedback level by the camera's distance to that pose.

#include <memory>
#include <vector>

#include "CharacterFixture.h"
#include "battle/BattleManager.h"
#include "battle/context/BattleObjects.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/manager/CameraShakeSettings.h"
#include "core/Log.h"
#include "engine/AnimationCurve.h"
#include "engine/Camera.h"
#include "character/core/Equipment.h"
#include "character/core/ItemEffectCommand.h"
#include "config/ConfigTables.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

// The message type wraps each coordinate in an object with a `value`, so the components are set
// one at a time.
net::NetVector3 At(float x, float y, float z) {
  net::NetVector3 v;
  v.X.value = x;
  v.Y.value = y;
  v.Z.value = z;
  return v;
}

/// A shaking scene item; the close level reaches every one.
struct ShakingItem final : battle::ISceneItem, battle::IShakeTarget {
  // The id, flags and positions are fixed, because the tests look only at the shake state.
  ecs::PackedId GetId() const override { return ecs::PackedId(uint64_t{1}); }
  bool IsInteractable() const override { return true; }
  bool IsDestroyed() const override { return false; }
  engine::Vector3 GetItemPosition() const override { return {}; }
  // The state is handed out by reference, so a level written through the interface can be read
  // back from `shake` in the test.
  battle::ShakeState& GetShakeState() override { return shake; }
  engine::Vector3 GetShakePosition() const override { return {}; }
  battle::ShakeState shake;
};

class ItemEffect : public testing::AgentWorld {
 protected:
  // Prepares one sweep row for the selected item and four effect rows. Each prefab path names the
  // sweep column that points to it, so the spawned name alone tells which column was read.
  void SetUp() override {
    AgentWorld::SetUp();
    item_ = c_->GetSelectedEquipment();
    ASSERT_NE(item_, nullptr);
    config::ConfigRow91 sweep;
    // The row is keyed by the selected item's own id, which is how the command finds it.
    sweep.SetId(item_->GetEquipmentId());
    sweep.SetEffectId5(501);
    sweep.SetEffectId6(502);
    sweep.SetEffectId7(503);
    sweep.SetEffectId8(504);
    auto t91 = std::make_shared<config::ConfigTable91>();
    t91->SetRows({sweep});
    config::ConfigTables::SetConfigTable91(t91);
    std::vector<config::EffectRow> effects(4);
    // For i = 2 the row gets id 503 and path "fx/column7", matching `SetEffectId7(503)` above. The
    // ids and the path numbers must stay in step with the sweep columns.
    for (int i = 0; i < 4; ++i) {
      effects[static_cast<size_t>(i)].SetId(501 + i);
      const std::string path = "fx/column" + std::to_string(5 + i);
      // The default, level 2 and level 3 paths are equal, so the expected name does not depend on
      // which of them gets picked.
      effects[static_cast<size_t>(i)].SetPrefabPathDefault(path);
      effects[static_cast<size_t>(i)].SetPrefabPathLevel2(path);
      effects[static_cast<size_t>(i)].SetPrefabPathLevel3(path);
    }
    auto table = std::make_shared<config::EffectTable>();
    table->SetRows(std::move(effects));
    config::ConfigTables::SetEffectTable(table);
  }
  /// Runs a command for the item and disposes it; the effect name the spawner was asked for.
  std::string Play(int32_t kind, Equipment* item) {
    // The spawner's request is shared and keeps its last name. Clearing it first makes an empty
    // result mean that this command asked for nothing.
    battle::EffectSpawner::Request().SetName("");
    ItemEffectCommand* command = ItemEffectCommand::Get()->Init(At(1, 2, 3), {}, kind, item);
    command->Execute();
    command->Dispose();
    // The result is read from the spawner, not from the command, which is not touched after its
    // disposal.
    return battle::EffectSpawner::Request().GetName();
  }

  Equipment* item_ = nullptr;
};

TEST_F(ItemEffect, TheKindAndTheViewChooseTheEffectPlayedAtTheMessagePose) {
  // Kinds 0, 30 and 16 lead to column 7 in the first view or 5 in the second, and kinds 1, 31 and
  // -1 to column 8 or 6. Kind -1 is therefore an accepted value that still plays an effect.
  struct Case {
    int32_t kind;
    bool first;
    const char* effect;
  } cases[] = {{0, true, "fx/column7"},  {30, true, "fx/column7"},  {16, false, "fx/column5"},
               {1, true, "fx/column8"},  {31, false, "fx/column6"}, {-1, false, "fx/column6"}};
  for (const Case& k : cases) {
    k.first ? c_->SwitchToFirstView() : c_->SwitchToSecondView();
    // Checked before playing, so that a view switch that did not take hold is not mistaken for a
    // wrong column.
    ASSERT_EQ(c_->IsViewInFirstMode(), k.first);
    EXPECT_EQ(Play(k.kind, item_), k.effect) << "kind " << k.kind;
  }
  // The request still holds the pose of the last case played. Every case uses the same position,
  // (1, 2, 3).
  EXPECT_EQ(battle::EffectSpawner::Request().GetPosition(), (engine::Vector3{1, 2, 3}));
}

TEST_F(ItemEffect, ARemoteCharacterPlaysOnlyModeTwoOfItsSelectedItem) {
  Live(10);
  auto* agent = dynamic_cast<RemoteCharacterAgent*>(Make(Kind::kRemote));
  ASSERT_NE(agent, nullptr);
  agent->Initialise();
  c_->SwitchToFirstView();
  // The name is cleared for each mode, so an effect played by one mode cannot be blamed on the
  // next.
  for (int32_t mode : {0, 1, 3}) {
    battle::EffectSpawner::Request().SetName("");
    agent->OnItemEffect(mode, 0, At(1, 2, 3), {});
    EXPECT_EQ(battle::EffectSpawner::Request().GetName(), "") << mode;
  }
  agent->OnItemEffect(2, 0, At(1, 2, 3), {});
  EXPECT_EQ(battle::EffectSpawner::Request().GetName(), "fx/column7");
  // An empty table replaces the one from `SetUp`, which leaves the selected item without a sweep
  // row while the mode stays the accepted one.
  config::ConfigTables::SetConfigTable91(std::make_shared<config::ConfigTable91>());
  battle::EffectSpawner::Request().SetName("");
  agent->OnItemEffect(2, 0, At(1, 2, 3), {});  // no effect row: no command
  EXPECT_EQ(battle::EffectSpawner::Request().GetName(), "");
  agent->Release();
}

TEST_F(ItemEffect, AMissingItemOrEffectRowPlaysNothing) {
  kestrel::testing::LogCapture log;
  EXPECT_EQ(Play(0, nullptr), "");
  config::ConfigTables::SetConfigTable91(std::make_shared<config::ConfigTable91>());
  EXPECT_EQ(Play(0, item_), "");
  // Each of the two calls above gives one warning, but only in a verbose build or setup; otherwise
  // none is expected.
  EXPECT_EQ(log.Count(engine::LogType::Warning, "item effect"), Log::kVerbose ? 2u : 0u);
}

TEST_F(ItemEffect, TheCameraWithinFiveUnitsRaisesCloseLevelThree) {
  // The settings asset is written before the first `GetInstance` call in this test. Its field list
  // is empty, so the clips are filled in by code below.
  dir_.Write("settings/CameraShakeSettings.asset",
             R"({"kind": "settings", "type": "CameraShakeSettings", "name": "Shake", "fields": {}})");
  battle::CameraShakeSettings::GetInstance()->ShakeClips = {
      engine::AnimationClip::Create("1", 1), engine::AnimationClip::Create("2", 1), engine::AnimationClip::Create("3", 1)};
  battle::BattleManager& manager = *battle::BattleManager::GetInstance();
  manager.mainCamera = engine::GameObject::Create("main")->AddComponent<engine::Camera>();
  ShakingItem shaking;
  // The context is given the address of a local object, so the item has to be removed again before
  // the test returns.
  Context().AddSelectableItem(&shaking);
  // Distances are measured from the played pose (1, 2, 3). Cameras at (6, 2, 3) and (1, 2, -2) are
  // exactly 5 units away and still count as close, while 6.01 on x and 8.01 on z are 5.01 away and
  // leave the level at 0.
  struct Case {
    engine::Vector3 camera;
    int level;
  } cases[] = {{{6, 2, 3}, 3}, {{1, 2, -2}, 3}, {{6.01f, 2, 3}, 0}, {{1, 2, 8.01f}, 0}};
  for (const Case& k : cases) {
    // Without this reset the level 3 of the earlier cases would still be there when the far cases
    // expect 0.
    shaking.shake = {};
    manager.mainCamera->transform()->SetPosition(k.camera);
    Play(5, item_);  // played at (1, 2, 3)
    EXPECT_EQ(shaking.shake.level, k.level) << k.camera.x << ", " << k.camera.z;
  }
  Context().RemoveSelectableItem(&shaking);
  // The battle manager outlives the test, so the camera object is destroyed and the manager's
  // reference to it is cleared.
  engine::Object::DestroyImmediate(manager.mainCamera->gameObject().get());
  manager.mainCamera = {};
}

}  // namespace
}  // namespace kestrel::character
