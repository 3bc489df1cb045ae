// A remote device's weapon with characters in front of the battle camera:
// the targets it keeps and the panel's status, firing without a target,
// the refill of the last round, and the kick and its recovery.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "FakeDevice.h"
#include "battle/BattleManager.h"
#include "battle/session/BattleAgents.h"
#include "settings/ToolAssets.h"
#include "character/CharacterFixture.h"
#include "character/remote_device/DeviceMagazine.h"
#include "character/remote_device/DeviceWeapon.h"
#include "character/remote_device/LocalDeviceController.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "engine/Camera.h"
#include "engine/physics/Collider.h"
#include "presentation/views/CharacterBodyView.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

using engine::Quaternion;
using engine::Vector3;
using testing::FakeDevice;

// Wraps a character as a battle agent so that it can be listed among the battle's players. The
// pointer is borrowed: the fixture's made list owns the character.
struct Player final : battle::IBattleAgent {
  explicit Player(Character* c) : character(c) {}
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return character; }
  Character* character;
};

// Puts a weapon on a fake device and records each state it publishes to the panel. A test calls
// Weapon() first, which builds the magazine and the controller, then Body() for each character,
// and then drives Update, Fire and Tick by hand, since nothing here runs them by itself.
class DeviceWeaponTest : public testing::CharacterWorld {
 protected:
  static constexpr int32_t kWeapon = 7001;
  DeviceWeaponTest() {
    Live(1);
    AdvanceEngineTime(0.1);
    camera = engine::GameObject::Create("camera");
    // The camera stays at the origin looking along +z, so a positive z is in front of it. The far
    // plane of 100 lies well beyond the weapon's range of 20, so a body at 40 is dropped for its
    // range and not by the clip plane.
    camera->AddComponent<engine::Camera>()->SetFarClipPlane(100);
    battle::BattleManager::GetInstance()->mainCamera = camera->GetComponent<engine::Camera>();
    model.Bind([this](const DevicePanelState& s) { published.push_back(s); }, {}, {});
    DevicePanel::SetModel(&model);
    tool.PitchUpLimit = 60;
    device.tool = &tool;
  }
  ~DeviceWeaponTest() override {
    // The panel holds a plain pointer to the model, so it is cleared before the model goes. The
    // controller then goes before the magazine that the device points to, and the player list is
    // emptied before the agents and characters behind it.
    DevicePanel::SetModel(nullptr);
    controller.reset();
    magazine.reset();
    Context().GetPlayers().clear();
    players.clear();
    for (auto& c : made) c->Destroy();
    engine::Object::DestroyImmediate(camera.get());
  }
  /// Weapon 7001: `size` a magazine, `total` in all, range 20, no shot interval, the kick and recovery times.
  void Weapon(int32_t size, int32_t total, float kick = 0, float recovery = 0) {
    config::WeaponRow row;
    row.SetId(kWeapon);
    row.SetColumn11(20);
    row.SetColumn19(size);
    row.SetTotalRounds(total);
    row.SetEmptyReloadTime(1);
    row.SetReloadTailTime(0.5f);
    row.SetColumn33(1);
    row.SetRecoilKickTime(kick);
    row.SetRecoilRecoveryTime(recovery);
    // Minimum and maximum are equal, which leaves a random pick no room: each kick is 1 across and
    // 4 up.
    row.SetRecoilXMin(config::FloatArray({1}));
    row.SetRecoilXMax(config::FloatArray({1}));
    row.SetRecoilYMin(config::FloatArray({4}));
    row.SetRecoilYMax(config::FloatArray({4}));
    auto& table = *config::ConfigTables::GetWeaponTable();
    std::vector<config::WeaponRow> rows;
    // Drops an earlier row of the same id, because a test may call Weapon() more than once and the
    // table would otherwise hold 7001 twice. The sort below puts the rows back in id order.
    for (int i = 0; i < table.Count(); ++i)
      if (table.At(i).GetId() != kWeapon) rows.push_back(table.At(i));
    rows.push_back(row);
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.GetId() < b.GetId(); });
    table.SetRows(std::move(rows));
    magazine = std::make_unique<DeviceMagazine>(kWeapon);
    device.gauge = magazine.get();
    controller = std::make_unique<LocalDeviceController>(device);
    controller->EnterControl();
    // Forgets whatever was published while the controller took over, so a test counts from zero.
    published.clear();
  }
  /// A character of `team` at `at`, listed as a player of the battle.
  Character* Body(uint8_t id, int team, Vector3 at) {
    made.push_back(Character::Create(Spawn(id, 1001, 1002, {}, at, Quaternion::identity(), 1, team), true));
    // One hit zone: the character's only target bone.
    auto* view = dynamic_cast<presentation::CharacterBodyView*>(made.back()->GetView());
    auto zone = engine::GameObject::Create(presentation::CharacterBodyView::kHitZoneBones[2]);
    zone->AddComponent<engine::SphereCollider>();
    zone->transform()->SetParent(view->transform());
    for (const char* name : presentation::CharacterBodyView::kExtraBones)
      engine::GameObject::Create(name)->transform()->SetParent(zone->transform());
    // The hit zone and the extra bones are already parented under the view when Init runs. Place
    // comes later because it moves the first of the view's bones.
    view->Init();
    view->gameObject()->SetActive(true);
    Place(made.back().get(), at);
    players.push_back(std::make_unique<Player>(made.back().get()));
    Context().GetPlayers()[id] = players.back().get();
    return made.back().get();
  }
  /// Moves the character's target bone (its view's transform).
  static void Place(Character* c, Vector3 at) { c->GetViewBones().at(0)->SetPosition(at); }
  // Needs an earlier Weapon() call, as the controller is null until then.
  DeviceWeapon& W() { return *controller->GetWeapon(); }
  // Counts the published states that carry the given optional entry, whatever its value.
  int Count(std::optional<int> DevicePanelState::*entry) const {
    return static_cast<int>(std::count_if(published.begin(), published.end(),
                                          [entry](const DevicePanelState& s) { return (s.*entry).has_value(); }));
  }

  settings::ScoutDroneSettings tool;
  FakeDevice device;
  std::unique_ptr<DeviceMagazine> magazine;
  std::unique_ptr<LocalDeviceController> controller;
  engine::Ref<engine::GameObject> camera;
  DevicePanelModel model;
  std::vector<DevicePanelState> published;
  std::vector<std::unique_ptr<Character>> made;
  std::vector<std::unique_ptr<Player>> players;
};

TEST_F(DeviceWeaponTest, TheControllerPublishesToThePanelUpNowAndToNoneOnceItHasClosed) {
  Weapon(5, 10);
  controller->ResetPanel();
  ASSERT_EQ(published.size(), 1u);
  // The heads-up panel closes (its model goes with it) and another opens later.
  DevicePanel::SetModel(nullptr);
  // With no panel up the reset goes nowhere, so published still holds one state at the end.
  controller->ResetPanel();
  auto later = std::make_unique<DevicePanelModel>();
  int heard = 0;
  later->Bind([&heard](const DevicePanelState& s) { heard += s.resetFlag; }, {}, {});
  DevicePanel::SetModel(later.get());
  controller->ResetPanel();
  EXPECT_EQ(heard, 1) << "the panel up now hears the reset";
  // Unset before later is destroyed, so the panel is not left pointing at a dead model.
  DevicePanel::SetModel(nullptr);
  later.reset();
  controller->ResetPanel();  // nothing to publish into; the closed panel's model is not touched
  EXPECT_EQ(published.size(), 1u);
  DevicePanel::SetModel(&model);
}

TEST_F(DeviceWeaponTest, TheStatusNamesTheTargetCountOnlyWhenItChangesAndHasTargetOnlyOnAChange) {
  Weapon(5, 10);
  Body(2, 1, {0, 0, 5});
  Body(3, 1, {1, 0, 8});
  Body(4, 0, {0, 0, 6});   // a teammate
  Body(5, 1, {0, 0, 40});  // out of range
  Body(6, 1, {0, 0, -5});  // behind the camera
  W().Update();
  // Only the bodies with ids 2 and 3 count: they are on the other team, in front of the camera,
  // and about 5 and 8.1 away, within the range of 20.
  EXPECT_EQ(W().GetTargets().size(), 2u);
  ASSERT_FALSE(published.empty());
  EXPECT_EQ(published.back().statusTextId, DeviceWeapon::kTargetsText);
  EXPECT_EQ(published.back().statusArgs, std::vector<std::string>{"2"});
  EXPECT_EQ(published.back().hasTarget, true) << "the first status always says";
  const size_t after = published.size();
  Place(made[0].get(), {-1, 0, 7});  // two other places, still two targets
  W().Update();
  EXPECT_EQ(published.size(), after) << "the same count publishes nothing";

  for (auto& c : made) Place(c.get(), {0, 0, -5});
  W().Update();
  ASSERT_EQ(published.size(), after + 1);
  EXPECT_EQ(published.back().statusTextId, DeviceWeapon::kNoTargetText);
  EXPECT_EQ(published.back().statusColour, (std::array<float, 4>{1, 0, 0, 1})) << "red";
  EXPECT_EQ(published.back().hasTarget, false);
  // The first call changes the mode and publishes once, taking the count from after + 1 to after +
  // 2. The second finds the mode already set. hasTarget is left out because it was false before.
  W().SetStatusMode(DeviceWeapon::kOff);
  W().SetStatusMode(DeviceWeapon::kOff);
  EXPECT_EQ(published.size(), after + 2) << "the current mode again publishes nothing";
  EXPECT_FALSE(published.back().hasTarget.has_value()) << "unchanged";
  kestrel::testing::LogCapture log;
  // An unknown mode is refused: the mode stays kOff and one error is logged.
  W().SetStatusMode(9);
  EXPECT_EQ(W().GetStatusMode(), DeviceWeapon::kOff);
  EXPECT_EQ(log.Count(engine::LogType::Error, "no status mode"), 1u);
}

TEST_F(DeviceWeaponTest, FireWithoutATargetPromptsAndConsumesNothingAndTheLastRoundRefillsFromTheSpares) {
  // Eight rounds in all with five in the magazine leave three spare.
  Weapon(5, 8);
  W().Fire();
  EXPECT_EQ(Count(&DevicePanelState::promptKind), 1);
  EXPECT_EQ(published.back().promptKind, DeviceWeapon::kNoTargetPrompt);
  EXPECT_EQ(magazine->GetLoaded(), 5);

  Body(2, 1, {0, 0, 5});
  // Fire works from the targets the last Update found, so the new body has to be picked up first.
  W().Update();
  // With no shot interval, all five shots go off without the clock moving.
  for (int shot = 0; shot < 5; ++shot) W().Fire();
  EXPECT_EQ(magazine->GetLoaded(), 0);
  EXPECT_TRUE(magazine->IsRefilling()) << "three spare rounds";
  // The wait outlasts the reload time of 1 s and the tail of 0.5 s. The refill then takes what is
  // left, 3 rounds and not a full 5.
  Live(2.1f);
  magazine->TickReloadTimer();
  EXPECT_EQ(magazine->GetLoaded(), 3);
  EXPECT_EQ(magazine->GetSpare(), 0);
}

TEST_F(DeviceWeaponTest, AShotKicksTheAimAndTheKickReturnsOverTheRecoveryTime) {
  struct Case {
    // Both times must be above zero for a shot to kick, so the last two cases each set one of them
    // to 0.
    float kick, recovery;
    bool kicks;
  } cases[] = {{0.2f, 0.4f, true}, {0, 0.4f, false}, {0.2f, 0, false}};
  for (const Case& c : cases) {
    Weapon(5, 10, c.kick, c.recovery);
    // The body made in the first case stays for the others; a second one would only add another
    // target.
    if (made.empty()) Body(2, 1, {0, 0, 5});
    device.recoil = {};
    W().Update();
    W().Fire();
    // Two ticks of 0.1 s cover the 0.2 s kick time, so the recoil is read at its peak.
    for (int i = 0; i < 2; ++i) {
      AdvanceEngineTime(0.1);
      W().Tick();
    }
    if (c.kicks) {
      EXPECT_NEAR(device.recoil.y, 4, 0.05f) << "4 degrees over the kick";
      EXPECT_NEAR(device.recoil.x, 1, 0.05f);
    } else {
      EXPECT_EQ(device.recoil, engine::Vector2()) << c.kick << " " << c.recovery;
    }
    // Six more ticks make 0.6 s, longer than the 0.4 s recovery, so the offset has run back to
    // zero.
    for (int i = 0; i < 6; ++i) {
      AdvanceEngineTime(0.1);
      W().Tick();
    }
    EXPECT_NEAR(device.recoil.y, 0, 1e-4f) << "back to level";
  }
}

}  // namespace
}  // namespace kestrel::character
