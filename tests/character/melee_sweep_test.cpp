// A melee strike against real colliders: the fan's rays and its edges, a side
// stopped by what it meets, teammates passed over, the surface ahead, and the
// attack sent with or without its hit.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "CharacterFixture.h"
#include "RecordingChannels.h"
#include "support/LogCapture.h"
#include "battle/ObjectOwner.h"
#include "battle/RequestSender.h"
#include "battle/manager/SceneEffects.h"
#include "character/items/MeleeSweep.h"
#include "config/ConfigTables.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Mask 3 (surfaces): layer 0. Mask 6 (the fan): layer 0 and the hit-target layer 8.
constexpr const char* kMaskSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
  "LayerMasks": {"Masks": [0, 0, 1, 0, 0, 257, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}}})";

// Strikes colliders placed at exact angles and distances, and checks what the sweep returns, what
// it records and what the attack sends. Box and Body build targets around a fixed origin, Strike
// sweeps over them and leaves its outputs in the fixture, and AngleOfHit reads the recorded
// direction back. A result of 1 means a character was hit and the record is set, 2 means only a
// surface impact, and 0 means nothing. The last two tests call the attack functions instead, which
// take reach and angle from the weapon tables and send through the recording channels.
class MeleeSweepTest : public testing::CharacterWorld {
 protected:
  // Rays lie on half steps: 0.5, 1.5 and so on up to 15.5 to each side. The outermost is at 15.5 *
  // 90 / 31 = 45 degrees, exactly half the swing angle. No ray runs straight ahead.
  static constexpr float kStep = 90.0f / 31.0f;  // angle 90, reach 2: 31 rays of arc, 16 a side

  MeleeSweepTest() {
    // The masks are written before the loaded resources are dropped, so that a later load of the
    // settings finds this file.
    dir_.Write("settings/BattleSettings.asset", kMaskSettings);
    engine::Resources::UnloadAll();
    row_.SetSweepAngle(90);
    attacker_ = Make(1, 0);
    // The sender keeps a plain pointer to the channels_ member, while the network manager is
    // shared by the whole process. The destructor therefore has to take the sender out before this
    // fixture goes.
    net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&channels_));
  }
  ~MeleeSweepTest() override {
    net::NetworkManager::GetInstance().SetSender(nullptr);
    for (auto& c : made_) c->Destroy();
  }

  /// A character of `team`, standing well away from the strikes.
  Character* Make(uint8_t id, int team) {
    // Character 9, for example, stands at y = -59. The strikes start at y = 1 with a reach of
    // about two metres, so a character's own colliders cannot be hit, only the boxes made for it.
    made_.push_back(Character::Create(Spawn(id, 1001, 1002, {}, {0, -50.0f - id, 0}, Quaternion::identity(), 1, team),
                                      false));
    return made_.back().get();
  }

  /// A 2 cm box facing the origin, `distance` ahead turned `degrees` (negative: left).
  engine::Ref<engine::GameObject> Box(float degrees, float distance, int layer, const char* tag = "") {
    engine::Ref<engine::GameObject> box = engine::GameObject::Create("box");
    box->SetLayer(layer);
    box->SetTag(tag);
    box->transform()->SetPosition(kOrigin + MeleeSweep::FanDirection(Quaternion::identity(), degrees) * distance);
    // Turning the box by the same angle sets its near face square to the ray, so the ray meets it
    // exactly half its depth, 0.01 m, before `distance`.
    box->transform()->SetRotation(Quaternion::Euler(0, degrees, 0));
    box->AddComponent<engine::BoxCollider>()->SetSize({0.02f, 0.5f, 0.02f});
    boxes_.push_back(box);
    return box;
  }
  void ClearBoxes() {
    // Strikes follow each other with no frame in between, so a box whose removal waited for the
    // end of a frame would still stand in the fan.
    for (auto& box : boxes_) engine::Object::DestroyImmediate(box.get());
    boxes_.clear();
  }
  /// A body part of `owner` on the hit-target layer.
  void Body(Character* owner, float degrees, float distance, const char* tag = "HitBody") {
    // The owner component is what ties a loose box to a character; the id in the hit record is
    // that of the owner set here.
    Box(degrees, distance, 8, tag)->AddComponent<battle::ObjectOwner>()->SetObject(owner);
  }

  int Strike(float reach = 2) {
    // The boxes were placed through their transforms, so the physics scene has to take over those
    // positions before rays are cast.
    engine::Physics::SyncTransforms();
    return MeleeSweep::Sweep(record_, *attacker_, row_, impact_, kOrigin, Quaternion::identity(), reach);
  }
  float AngleOfHit() const {
    // Zero is straight ahead and positive is right: a direction with equal X and Z gives 45. Only
    // valid after a strike that returned 1, since the record is null otherwise.
    const net::NetVector3& d = record_->Ray.Field2;
    return std::atan2(d.X, d.Z) * 180.0f / 3.14159265f;
  }

  static constexpr Vector3 kOrigin{0, 1, 0};
  std::vector<std::unique_ptr<Character>> made_;
  std::vector<engine::Ref<engine::GameObject>> boxes_;
  Character* attacker_ = nullptr;
  config::ConfigRow91 row_;
  const net::NetShotHit* record_ = nullptr;
  MeleeSweep::Impact impact_;
  testing::RecordingChannels channels_;
};

TEST_F(MeleeSweepTest, TheFanReachesItsEdgesAndTheTagNamesTheBodyPart) {
  struct Case {
    const char* what;
    float degrees;
    const char* tag;
    int result;
    int bodyPart;
  };
  // A half-step angle puts the box on a ray, a whole step between two. At 1.5 m the rays are about
  // 0.076 m apart and a box reaches 0.01 m to either side, so at 2.0 steps both neighbours miss it
  // by a wide margin. The angle 48 lies 3 degrees outside the last ray.
  const Case cases[] = {
      {"the outermost right ray, at 45 degrees", 15.5f * kStep, "HitBody", 1, 3},
      {"the outermost left ray", -15.5f * kStep, "HitHead", 1, 2},
      {"the first ray right of the centre", 0.5f * kStep, "HitLimb", 1, 1},
      {"the fifth tag", 3.5f * kStep, "HitShield", 1, 5},
      {"beyond the fan", 48, "HitBody", 0, 0},
      {"between two rays", 2.0f * kStep, "HitBody", 0, 0},
      {"not a body part", 0.5f * kStep, "Untagged", 0, 0},
  };
  Character* enemy = Make(9, 1);
  for (const Case& c : cases) {
    // The previous case's box has to go first, or it could be the one that is hit.
    ClearBoxes();
    Body(enemy, c.degrees, 1.5f, c.tag);
    ASSERT_EQ(Strike(), c.result) << c.what;
    if (c.result != 1) {
      EXPECT_EQ(record_, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(record_, nullptr);
    EXPECT_NEAR(AngleOfHit(), c.degrees, 1e-3f) << c.what;
    EXPECT_EQ(record_->Hit.Field1.value, 9) << c.what;
    EXPECT_EQ(int32_t(record_->Hit.Field2), c.bodyPart) << c.what;
    EXPECT_NEAR(record_->Distance.value, 1.49f, 1e-3f) << c.what << ": the box's near face";
    ASSERT_TRUE(record_->Hit.LocalPoint && record_->Hit.LocalNormal);
    // The box got its size on the collider and not as a transform scale, so its own space is still
    // in metres and the near face is at -0.02 / 2.
    EXPECT_NEAR(record_->Hit.LocalPoint->Z, -0.01f, 1e-3f) << c.what << ": in the box's own space";
    EXPECT_NEAR(record_->Hit.LocalNormal->Z, -1, 1e-3f) << c.what;
    EXPECT_FLOAT_EQ(record_->Ray.Field1.Y, 1) << "from the origin";
  }
}

TEST_F(MeleeSweepTest, ASideStopsAtTheFirstThingItMeets) {
  Character* left = Make(9, 1);
  Character* right = Make(10, 1);
  Body(left, -5.5f * kStep, 1.5f);
  // The wall's layer is in the surface mask too, yet the next strike gives 0 and not 2. It stands
  // 1.45 degrees to the left, about 0.013 m off the centre line with a half width of 0.01 m, and
  // carries no impact tag.
  engine::Ref<engine::GameObject> wall = Box(-0.5f * kStep, 0.5f, 0);
  EXPECT_EQ(Strike(), 0) << "the wall 0.5 m off keeps every later left ray short of the enemy";
  Body(right, 8.5f * kStep, 1.8f);
  ASSERT_EQ(Strike(), 1) << "the right side goes on to its full reach";
  EXPECT_EQ(record_->Hit.Field1.value, 10);
  engine::Object::DestroyImmediate(wall.get());
  ASSERT_EQ(Strike(), 1);
  EXPECT_EQ(record_->Hit.Field1.value, 9) << "without the wall the nearer-centre left ray wins";
}

TEST_F(MeleeSweepTest, TeammatesArePassedOverAndTheOtherSideMayStillHit) {
  Character* mate = Make(9, 0);
  Character* enemy = Make(10, 1);
  Character* hidden = Make(11, 1);
  Body(mate, -0.5f * kStep, 1.0f);
  // This enemy is closer to the centre than the one on the right (3.5 steps against 7.5) but
  // stands behind the teammate's distance. A hit with id 11 would mean that the teammate had not
  // shortened the left side.
  Body(hidden, -3.5f * kStep, 1.5f);
  Body(enemy, 7.5f * kStep, 1.8f);
  ASSERT_EQ(Strike(), 1);
  EXPECT_EQ(record_->Hit.Field1.value, 10) << "the teammate counts for nothing but still stops the left side";
  EXPECT_NEAR(AngleOfHit(), 7.5f * kStep, 1e-3f);
}

TEST_F(MeleeSweepTest, WithNoCharacterTheSurfaceAheadGivesTheImpact) {
  // The wall is on the centre line, between the two innermost rays. These pass 0.03 m to either
  // side of it at 1.2 m, so the fan itself does not touch it.
  engine::Ref<engine::GameObject> wall = Box(0, 1.2f, 0, MeleeSweep::kImpactTag);
  wall->AddComponent<battle::ImpactSurface>()->surface.kind = 16;
  ASSERT_EQ(Strike(), 2);
  EXPECT_EQ(record_, nullptr);
  EXPECT_NEAR(impact_.point.z, 1.19f, 1e-3f);
  EXPECT_EQ(impact_.surfaceCode, 16);
  const Vector3 facing = impact_.rotation * Vector3::forward();
  EXPECT_NEAR(facing.z, -1, 1e-3f) << "the impact looks along the surface's normal";

  wall->SetLayer(9);  // in neither mask
  ASSERT_EQ(Strike(), 0);
  EXPECT_EQ(impact_.surfaceCode, 0) << "outputs are cleared on every strike";
  EXPECT_EQ(impact_.point, Vector3());
  // The wall is still on layer 9 here, so this checks only that a negative reach is accepted and
  // gives nothing.
  ASSERT_EQ(Strike(-1), 0) << "a negative reach casts nothing";
}

TEST_F(MeleeSweepTest, TheAttackIsSentWithItsHitOrWithout) {
  // Sample rows 20000: reach 2.5, swing 60 degrees (13 rays a side, 60 / 27 degrees apart).
  ASSERT_NE(MeleeSweep::GetWeaponRow(), nullptr);
  ASSERT_NE(MeleeSweep::GetMeleeRow(), nullptr);
  EXPECT_EQ(MeleeSweep::GetWeaponRow(), MeleeSweep::GetWeaponRow()) << "kept";
  engine::Physics::SyncTransforms();
  MeleeSweep::Attack(kOrigin, Quaternion::identity(), *attacker_);
  ASSERT_EQ(channels_.melee.size(), 1u);
  EXPECT_EQ(channels_.melee[0].Field1.value, 20000u);
  EXPECT_FLOAT_EQ(channels_.melee[0].Field2.Field2.Z, 1) << "the forward direction";
  EXPECT_FALSE(channels_.melee[0].Field3) << "a miss carries no hit";

  Character* enemy = Make(9, 1);
  // That is 1.11 degrees, the first ray on the right. The distance of 2.2 m is within the table's
  // reach of 2.5 but beyond the 2 that Strike uses by default.
  Body(enemy, 0.5f * 60 / 27, 2.2f);
  // Attack is called directly here, without the synchronisation that Strike does.
  engine::Physics::SyncTransforms();
  MeleeSweep::Attack(kOrigin, Quaternion::identity(), *attacker_);
  ASSERT_EQ(channels_.melee.size(), 2u);
  ASSERT_TRUE(channels_.melee[1].Field3);
  EXPECT_EQ(channels_.melee[1].Field3->Hit.Field1.value, 9);

  // The alternate strike (the window entry's, rows 20012) is sent under its own id.
  kestrel::testing::LogCapture log;
  MeleeSweep::AttackAlternate(kOrigin, Quaternion::identity(), *attacker_);
  ASSERT_EQ(channels_.melee.size(), 3u);
  EXPECT_EQ(channels_.melee[2].Field1.value, 20012u);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

TEST_F(MeleeSweepTest, WithoutItsWeaponRowTheAlternateStrikeIsLoggedAndNotSent) {
  // The sample weapon table without row 20012: the strike names a row that is not there.
  const std::shared_ptr<config::WeaponTable> sample = config::ConfigTables::GetWeaponTable();
  ASSERT_NE(sample, nullptr);
  auto without = std::make_shared<config::WeaponTable>();
  std::vector<config::WeaponRow> rows;
  // The rows are copied into a new table, so the shared sample stays whole and can be put back
  // afterwards.
  for (const config::WeaponRow& r : sample->Rows())
    if (r.GetId() != MeleeSweep::kAlternateAttackId) rows.push_back(r);
  without->SetRows(std::move(rows));
  config::ConfigTables::SetWeaponTable(without);
  {
    kestrel::testing::LogCapture log;
    MeleeSweep::AttackAlternate(kOrigin, Quaternion::identity(), *attacker_);
    EXPECT_TRUE(channels_.melee.empty()) << "nothing sent";
    EXPECT_EQ(log.Count(engine::LogType::Error, "no weapon row 20012"), 1u) << log.Dump();
  }
  // The tables are global, so the sample has to return before other tests run. Only EXPECT checks
  // stand between the swap and this line, and they do not leave the test early.
  config::ConfigTables::SetWeaponTable(sample);
  // The same call now succeeds, which shows that the failed lookup was not remembered.
  MeleeSweep::AttackAlternate(kOrigin, Quaternion::identity(), *attacker_);
  EXPECT_EQ(channels_.melee.size(), 1u) << "with the row back the strike goes out";
}

}  // namespace
}  // namespace kestrel::character
