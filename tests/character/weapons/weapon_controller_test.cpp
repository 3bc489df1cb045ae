// A rifle's controller on the engine clock: the shot cadence, the fixed-step
// spread, the aim offset between shots, the recoil kick and its recovery, the
// fire buttons' move rule, the hitscan request and the ammunition hint.

#include <gtest/gtest.h>

#include <cmath>

#include "WeaponWorld.h"
#include "battle/BattleManager.h"
#include "character/FakeAimable.h"
#include "battle/commands/CommandCenter.h"
#include "character/core/CharacterEntityComponents.h"
#include "ecs/EntityWorldHost.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "platform/SoundEngine.h"
#include "platform/SoundIds.h"
#include "platform/SoundStandIn.h"
#include "config/tables/sound_tables.gen.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"
#include "character/weapons/WeaponVariants.h"
#include "core/PackedIdUtil.h"

namespace kestrel::character {
namespace {

// Drives a weapon controller by hand and compares its state with numbers worked out from the
// weapon row. A typical test sets columns on the shared row_, builds the controller with
// MakeWeapon, moves the clock with Frame and then reads the live record through Fire(), the
// character c_ or the messages recorded under their number by Sent(). Time moves just by the
// amounts passed in, so a shot, a kick or a blend can be caught halfway. The order of Fire and
// Frame therefore matters: a shot starts its timers at the current time and the next Frame shows
// their effect.
class WeaponControllerTest : public testing::WeaponWorld {};

// The next time stays on the grid of the scheduled shot as long as that shot fell due within the
// last frame, so a slow frame costs no rhythm. With an interval of 0.1 s and a shot due 0.05 s
// into a 0.3 s frame, the candidates lie at 0.15, 0.25 and 0.35 s, and 0.35 is the first that is
// not before now. A time that had passed before the frame began starts a new grid from now.
TEST_F(WeaponControllerTest, TheNextShotKeepsTheCadenceUnlessItsTimeHadPassedBeforeTheFrame) {
  WeaponController& w = MakeWeapon();
  Frame(1.0f);
  const float last = engine::Time::time();
  // Scheduled after the last update, the frame ending 0.25 s past it: the first 0.1 s step not before now.
  const float scheduled = last + 0.05f;
  // Tick rather than Frame, because the controller's last update has to stay at the time held in
  // last; the comparison with that update decides between keeping the grid and starting over.
  Tick(0.3f);
  EXPECT_NEAR(w.NextShotTime(scheduled), scheduled + 0.3f, 1e-4f);
  // Not yet due: unchanged.
  EXPECT_FLOAT_EQ(w.NextShotTime(engine::Time::time() + 0.02f), engine::Time::time() + 0.02f);
  // Already past at the previous update: now + the interval.
  EXPECT_NEAR(w.NextShotTime(last - 0.5f), engine::Time::time() + 0.1f, 1e-5f);
}

// Spread is simulated in steps of 0.02 s, whatever the frame length, with the remainder carried
// over. 0.11 s gives five steps of 10 x 0.02 = 0.2 degrees, so 1.0, and leaves 0.01 s for the next
// frame.
TEST_F(WeaponControllerTest, SpreadGrowsInFixedStepsInsideTheFireWindowAndDecaysAfter) {
  WeaponController& w = MakeWeapon();
  bool settled = false;
  w.Fire(0, 1);
  Frame(0.11f);  // five steps of 10 deg/s inside the 0.2 s window
  EXPECT_NEAR(Fire().shotSpread, 1.0f, 1e-4f);
  EXPECT_NEAR(Fire().totalSpread, 2.0f, 1e-4f) << "base + shot spread";
  w.GetSpread(settled);
  EXPECT_FALSE(settled);
  // The expected value is a pure decay of 1.0, so the fire window is judged at the frame's own
  // time and not step by step; otherwise the steps up to 0.2 s would still have grown. 0.88 to the
  // power of 50 is about 0.0017, which is under the 0.01 that counts as settled.
  Frame(1.0f);  // a stall: fifty steps in one frame, each keeping 88 %
  EXPECT_NEAR(Fire().shotSpread, std::pow(0.88f, 50), 1e-5f);
  w.GetSpread(settled);
  EXPECT_TRUE(settled) << "within 0.01 of the base spread";

  // The aim factor (column 41 at full weight), the movement spread and the motion-state factor.
  c_->SetWeight(1);
  c_->StoreVelocity({2, 0, 0});
  row_.SetMoveSpreadFactor(0.5f);
  row_.SetSpreadFactorState3(3);
  Frame(0.1f);  // the movement spread reaches 0.5 x 2 (the lerp factor is above 1)
  EXPECT_NEAR(Fire().moveSpread, 1.0f, 1e-5f);
  // The aim factor multiplies the whole sum of base, movement and shot spread, not just the base.
  EXPECT_NEAR(Fire().totalSpread, (1 + 1.0f + Fire().shotSpread) * 0.5f, 1e-4f);
  const float standing = w.GetSpread(settled);
  // No frame runs between the two reads, so the tripling comes from GetSpread itself, which
  // applies the factor of the current motion state when it is asked and not during the update.
  c_->SetMotionState({3, 0, 0});
  EXPECT_FLOAT_EQ(w.GetSpread(settled), 3 * standing);
}

// The exact first shot needs all of its conditions together: pellet index 0, column 73 set and a
// spread that has settled. No shot was fired before, so the spread is still at its base here.
TEST_F(WeaponControllerTest, ASettledSinglePelletWithColumn73FliesAlongTheAim) {
  WeaponController& w = MakeWeapon();
  const engine::Quaternion aim = engine::Quaternion::Euler(10, 20, 0);
  c_->SetAimRotation(aim);
  Frame(0.1f);
  const engine::Vector3 straight = aim * engine::Vector3::forward();
  row_.SetFirstShotExact(1);
  EXPECT_LT(engine::Vector3::Angle(w.ComputePelletDirection(0), straight), 1e-3f);
  // The second pellet, and the first without column 73, spread over the disc of the base spread.
  float largest = 0;
  // A single random direction may land close to the centre, so the lower bound is put on the
  // largest of twenty. The upper bound covers them all: the base spread of 1 degree is a radius
  // around the aim, with 0.01 left for rounding.
  for (int i = 0; i < 20; ++i) largest = std::max(largest, engine::Vector3::Angle(w.ComputePelletDirection(1), straight));
  EXPECT_GT(largest, 0.05f);
  EXPECT_LE(largest, 1.01f);
  row_.SetFirstShotExact(0);
  EXPECT_GT(engine::Vector3::Angle(w.ComputePelletDirection(0), straight), 1e-4f);
}

// A shot draws a new target for the aim offset, and the offset then moves there over the shot
// interval of 0.1 s. The draw is limited to a half disc: at most column radius 2 from the centre,
// and y never above zero.
TEST_F(WeaponControllerTest, TheAimOffsetTargetIsDrawnOnlyAtFullAimAndIsBlendedOverTheInterval) {
  WeaponController& w = MakeWeapon();
  row_.SetAimedScatterRadius(2);
  Frame(0.5f);
  // Just below full weight on purpose: 0.99 must still count as not aimed, so the target stays
  // exactly zero.
  c_->SetWeight(0.99f);
  w.Fire(0, 1);
  EXPECT_EQ(Fire().aimOffsetTo, (engine::Vector2{0, 0}));
  c_->SetWeight(1);
  bool drawn = false;
  for (int i = 0; i < 30; ++i) {
    // Longer than the interval, so one blend has finished before the next shot draws its target.
    Frame(0.15f);
    w.Fire(0, 1);
    EXPECT_LE(Fire().aimOffsetTo.y, 0) << "never above the aim";
    EXPECT_LE(Fire().aimOffsetTo.magnitude(), 2.0001f);
    drawn = drawn || Fire().aimOffsetTo.magnitude() > 0.01f;
  }
  ASSERT_TRUE(drawn);
  // Read straight after the last shot of the loop, when the blend has not moved yet. Half the
  // interval later the offset must be the midpoint of these two.
  const engine::Vector2 from = Fire().aimOffset, to = Fire().aimOffsetTo;
  Frame(0.05f);  // half the interval
  EXPECT_NEAR(Fire().aimOffset.x, (from.x + to.x) / 2, 1e-3f);
  EXPECT_NEAR(Fire().aimOffset.y, (from.y + to.y) / 2, 1e-3f);
  // 0.11 s in total is past the interval, so the blend is clamped to the target and the comparison
  // can be exact.
  Frame(0.06f);
  EXPECT_EQ(Fire().aimOffset, to);
}

// The kick is a velocity held for 0.1 s, so that the drawn amount is reached at its end, followed
// by a linear return over 0.4 s. Equal minimum and maximum columns take the randomness out: shot 0
// draws y = 1 and gets 1 / 0.1 = 10 per second.
TEST_F(WeaponControllerTest, RecoilKicksByShotIndexWithinItsCapsAndRecoversToZero) {
  row_.SetRecoilYMin({1, 2});
  row_.SetRecoilYMax({1, 2});
  row_.SetRecoilXMin({0.5f, 1});
  row_.SetRecoilXMax({0.5f, 1});
  row_.SetRecoilYLimit(1.5f);
  WeaponController& w = MakeWeapon();
  Frame(0.5f);
  w.Fire(0, 2);
  EXPECT_NEAR(Fire().recoilVelocity.x, 5, 1e-4f);
  EXPECT_NEAR(Fire().recoilVelocity.y, 10, 1e-4f);
  // The second shot replaces the running velocity instead of adding to it: index 5 is clamped to
  // the last entry, 2 / 0.1 = 20, where a sum would give 30.
  w.Fire(5, 2);  // beyond the arrays: their last entries
  EXPECT_NEAR(Fire().recoilVelocity.x, 10, 1e-4f);
  EXPECT_NEAR(Fire().recoilVelocity.y, 20, 1e-4f);
  Frame(0.05f);
  EXPECT_NEAR(c_->GetRecoilOffset().y, 1.0f, 1e-4f);
  EXPECT_NEAR(c_->GetRecoilOffset().x, 0.5f, 1e-4f);
  // 0.09 s at 20 per second would be 1.8, so the cap of 1.5 takes effect while the kick is still
  // running.
  Frame(0.04f);
  EXPECT_FLOAT_EQ(c_->GetRecoilOffset().y, 1.5f) << "capped by column 52";
  const engine::Vector2 kicked = c_->GetRecoilOffset();
  const float kickEnd = Fire().recoilEndTime;
  Frame(0.2f);
  // The return is measured from the end of the kick, not from the shot. The clock is now 0.29 s
  // past the shot and 0.19 s past the kick, so the share is 1 - 0.19 / 0.4 = 0.525 and y is about
  // 0.79.
  const float share = 1 - (engine::Time::time() - kickEnd) / 0.4f;
  EXPECT_NEAR(c_->GetRecoilOffset().y, kicked.y * share, 1e-3f);
  Frame(0.3f);
  EXPECT_EQ(c_->GetRecoilOffset(), (engine::Vector2{0, 0})) << "back to zero after the recovery time";

  // From exactly zero the recovery changes nothing, though the kick left an offset behind.
  w.Fire(0, 2);
  Frame(0.05f);
  // Cleared in the middle of the kick. The following frame ends 0.05 s into the recovery, where
  // the usual formula would write back 0.875 of the remembered offset; an offset of exactly zero
  // has to suppress that.
  battle::CommandCenter::SetRecoilOffset(c_.get(), {0, 0});
  Frame(0.1f);
  EXPECT_EQ(c_->GetRecoilOffset(), (engine::Vector2{0, 0}));
}

// With a recovery time of zero the share of the kick that remains cannot be computed by dividing,
// so the offset must drop straight to zero. The limit of 5 keeps the cap out of this test.
TEST_F(WeaponControllerTest, RecoilWithoutARecoveryTimeIsBackToZeroRightAfterTheKick) {
  row_.SetRecoilYMin({1});
  row_.SetRecoilYMax({1});
  row_.SetRecoilXMin({0.5f});
  row_.SetRecoilXMax({0.5f});
  row_.SetRecoilYLimit(5);
  row_.SetRecoilRecoveryTime(0);
  WeaponController& w = MakeWeapon();
  Frame(0.5f);
  w.Fire(0, 2);
  Frame(0.05f);
  const engine::Vector2 kicked = c_->GetRecoilOffset();
  // Without this check the zero expected at the end would also pass for a gun that never kicked.
  ASSERT_GT(kicked.y, 0) << "the kick still moves the view";
  Frame(0.1f);
  EXPECT_EQ(c_->GetRecoilOffset(), (engine::Vector2{0, 0})) << "no offset kept, and no division by zero";
}

// AbsorbRecoil takes an amount off the vertical recoil and returns true, or changes nothing and
// returns false. It needs the setting switched on, a running kick and an amount strictly below the
// recoil that is left.
TEST_F(WeaponControllerTest, ALookDownAbsorbsLessThanTheVerticalRecoilOnlyDuringTheKick) {
  // A reference into the settings singleton, which outlives this test, so the flag is set back at
  // the end. The ASSERT comes before the flag is switched on, because its early return would skip
  // that reset.
  bool& enabled = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).ItemGroupB.Flag;
  WeaponController& w = MakeWeapon();
  Frame(0.5f);
  w.Fire(0, 2);
  Frame(0.05f);
  ASSERT_NEAR(c_->GetRecoilOffset().y, 0.5f, 1e-4f);
  EXPECT_FALSE(w.AbsorbRecoil(0.1f)) << "switched off";
  enabled = true;
  EXPECT_FALSE(w.AbsorbRecoil(Fire().recoilOffset.y)) << "an amount equal to the recoil";
  EXPECT_NEAR(c_->GetRecoilOffset().y, 0.5f, 1e-4f);
  EXPECT_TRUE(w.AbsorbRecoil(0.2f));
  EXPECT_NEAR(c_->GetRecoilOffset().y, 0.3f, 1e-4f);
  // The gun's own record and the character's offset have to drop together, 0.5 - 0.2 = 0.3; the
  // next refusal limit is taken from the gun's record.
  EXPECT_NEAR(Fire().recoilOffset.y, 0.3f, 1e-4f);
  Frame(0.1f);
  EXPECT_FALSE(w.AbsorbRecoil(0.01f)) << "after the kick";
  enabled = false;
}

// The player's downward look during the kick: the gun takes it as recoil, so the view's pitch stays.
TEST_F(WeaponControllerTest, ADownwardLookDuringTheKickGoesIntoTheRecoilAndLeavesThePitch) {
  bool& enabled = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).ItemGroupB.Flag;
  WeaponController& w = MakeWeapon();
  // Euler angles are reported from 0 to 360, so a view slightly above the horizon reads as 359.9.
  // Mapping it to -0.1 lets the differences below cross zero.
  const auto pitch = [this] {
    const float x = c_->GetAimOffsetAngles().x;
    return x > 180 ? x - 360 : x;
  };
  battle::InputState& in = Input();
  Frame(0.5f);
  w.Fire(0, 2);
  Frame(0.05f);
  ASSERT_NEAR(c_->GetRecoilOffset().y, 0.5f, 1e-4f);

  // Switched off: the look turns the view down (Euler pitch grows downward).
  in.LookDelta = {0, -0.1f};
  float before = pitch();
  agent_->ApplyLook();
  EXPECT_NEAR(pitch(), before + 0.1f, 1e-3f);
  EXPECT_NEAR(c_->GetRecoilOffset().y, 0.5f, 1e-4f);

  enabled = true;
  const int32_t taken = agent_->GetDownwardLooksTaken();
  // Smaller than the 0.5 of recoil left, so the look is taken whole: the recoil falls to 0.3 and
  // the pitch does not move.
  in.LookDelta = {0, -0.2f};
  before = pitch();
  agent_->ApplyLook();
  EXPECT_NEAR(pitch(), before, 1e-4f) << "the gun took the look";
  EXPECT_NEAR(c_->GetRecoilOffset().y, 0.3f, 1e-4f);
  EXPECT_EQ(agent_->GetDownwardLooksTaken(), taken + 1);

  // An upward look, and the settings sector's look, are never offered to the gun.
  in.LookDelta = {0, 0.1f};
  agent_->ApplyLook();
  EXPECT_NEAR(pitch(), before - 0.1f, 1e-3f);
  in.LookDelta = {0, -0.1f};
  // The same size of look would have been taken by ApplyLook, since 0.1 is below the remaining
  // 0.3. Here it turns the view back to the starting pitch and leaves the recoil alone.
  agent_->ApplyLookSettingsSector();
  EXPECT_NEAR(pitch(), before, 1e-3f);
  EXPECT_NEAR(c_->GetRecoilOffset().y, 0.3f, 1e-4f);

  // More than the recoil left, or after the kick: the view turns.
  in.LookDelta = {0, -0.5f};
  agent_->ApplyLook();
  EXPECT_NEAR(pitch(), before + 0.5f, 1e-3f);
  // Ends the kick. Frame does not apply the look still set in the input, which is why the pitch
  // below grows just by the extra 0.01.
  Frame(0.1f);
  in.LookDelta = {0, -0.01f};
  agent_->ApplyLook();
  EXPECT_NEAR(pitch(), before + 0.51f, 1e-3f);
  EXPECT_EQ(agent_->GetDownwardLooksTaken(), taken + 1);
  in.LookDelta = {};
  enabled = false;
}

// ProcessInput changes the input state in place, so later readers in the same frame see the
// corrected move mode. Sprint is given up when a round can be fired, a press while running is
// swallowed and asks for move mode 2, and an empty gun leaves the movement as it was.
TEST_F(WeaponControllerTest, TheFireButtonsEndSprintAndRunWhileARoundIsReady) {
  WeaponController& w = MakeWeapon();
  Frame();
  battle::InputState& in = Input();
  in.Requests[1] = true;
  in.MoveMode = 3;
  w.ProcessInput();
  EXPECT_EQ(in.MoveMode, 2) << "sprint ends in the same frame";
  EXPECT_TRUE(w.IsTriggerHeld());

  c_->SetMotionState({2, 0, 0});
  in.Requests[3] = true;
  in.MoveMode = 0;
  w.ProcessInput();
  EXPECT_FALSE(in.Requests[3]) << "running: the button is cleared";
  EXPECT_EQ(in.MoveMode, 2);

  c_->SetMotionState({1, 0, 0});
  SetAmmo(0, 10);
  in.Requests[1] = true;
  in.MoveMode = 4;
  w.ProcessInput();
  EXPECT_EQ(in.MoveMode, 4) << "nothing to fire";
  in.Requests = {};
  w.ProcessInput();
  EXPECT_FALSE(w.IsTriggerHeld());
}

TEST_F(WeaponControllerTest, AFreshPullSetsTheItemSwitchAndTheTriggerSoundParametersOnTheEmitter) {
  platform::testing::ScopedSoundStandIn sound;
  WeaponController& w = MakeWeapon();
  Frame();
  EXPECT_EQ(c_->GetEmitterObject(), nullptr) << "made by the follow system on its first pass";
  // The emitter object is created by an entity system, so the entity world must run once before
  // the trigger is pulled; the sound calls are recorded against that object's instance id.
  ecs::EntityWorldHost::Instance().Update();
  const engine::Ref<engine::GameObject> emitter = c_->GetEmitterObject();
  ASSERT_TRUE(engine::IsAlive(emitter.get()));
  // The tally is static and keeps counting across tests, so the difference is checked and not the
  // total.
  const int setBefore = WeaponController::GetFireSoundTally().set;
  std::vector<const config::ConfigRow80*> named;
  for (const config::ConfigRow80* row : rifle_->GetSoundSet().GetTriggerSounds())
    if (row && !row->GetColumn1().empty()) named.push_back(row);
  ASSERT_FALSE(named.empty()) << "the sample rifle has trigger sounds";

  Input().Requests[1] = true;
  w.ProcessInput();
  const auto params = sound.standIn->parameters();
  ASSERT_EQ(params.size(), named.size()) << "rows without a name are skipped";
  EXPECT_EQ(params[0].parameterId, platform::SoundIdFromName(named[0]->GetColumn1()));
  EXPECT_FLOAT_EQ(params[0].value, named[0]->GetColumn3() * c_->GetInverseScale());
  EXPECT_EQ(params[0].emitterId, std::optional<int64_t>(emitter->GetInstanceID()));
  const platform::SoundGroup& group = platform::SoundSwitchGroups::Get(1);
  EXPECT_EQ(sound.standIn->SwitchOf(group.Group, emitter->GetInstanceID()),
            std::optional<uint32_t>(group.Value(rifle_->GetSwitchState(rifle_->GetSwitchKind()))));

  EXPECT_EQ(WeaponController::GetFireSoundTally().set, setBefore + 1);
  w.ProcessInput();
  EXPECT_EQ(sound.standIn->parameters().size(), named.size()) << "a held trigger is no fresh pull";
  // The trigger is released first, so that the next press is a fresh pull. Otherwise the unchanged
  // count would only show that it was still held, not that running blocks the sound.
  Input().Requests = {};
  w.ProcessInput();
  c_->SetMotionState({2, 0, 0});
  Input().Requests[1] = true;
  w.ProcessInput();
  EXPECT_EQ(sound.standIn->parameters().size(), named.size()) << "not while running";
}

// The hit is sent in the local space of the collider that was struck. The wall is moved, turned by
// 30 degrees and scaled, so a world-space point or normal cannot pass by chance: the z of the
// world normal would be about 0.87 in size, not 1.
TEST_F(WeaponControllerTest, AHitscanShotSendsOneRequestWithEveryPelletAndTheHitInTheCollidersSpace) {
  WeaponController& w = MakeWeapon();
  Frame();
  const engine::Vector3 origin = w.GetShotOrigin();
  auto wall = engine::GameObject::Create("Wall");
  wall->transform()->SetPosition(origin + engine::Vector3{0.3f, 0, 5});
  wall->transform()->SetRotation(engine::Quaternion::Euler(0, 30, 0));
  wall->transform()->SetLocalScale({4, 4, 0.2f});
  wall->AddComponent<engine::BoxCollider>();
  // The transforms were set after creation, and the ray cast sees the new pose only once physics
  // has taken it over.
  engine::Physics::SyncTransforms();
  row_.SetFirstShotExact(1);

  w.FireHitscan(1);
  ASSERT_EQ(channels_.shots.size(), 1u);
  const net::NetShotRay& ray = channels_.shots[0].Rays.Items()[0];
  ASSERT_TRUE(ray.Hit.has_value());
  ASSERT_TRUE(ray.Distance.has_value());
  const engine::Vector3 point = origin + engine::Vector3::forward() * ray.Distance->value;
  const engine::Vector3 local = wall->transform()->InverseTransformPoint(point);
  EXPECT_NEAR(ray.Hit->LocalPoint->X.value, local.x, 1e-3f);
  EXPECT_NEAR(ray.Hit->LocalPoint->Z.value, local.z, 1e-3f);
  EXPECT_NEAR(std::fabs(ray.Hit->LocalNormal->Z.value), 1, 1e-3f) << "the box's own face normal";
  EXPECT_EQ(ray.Ray.Field1.X.value, origin.x);
  EXPECT_EQ(std::get<1>(Sent(19)[0]), 1) << "the fire kind";
  EXPECT_EQ(std::get<3>(Sent(19)[0]), WeaponController::ComputeIntegrityValue(&row_));

  row_.SetPelletCount(12);
  w.FireHitscan(2);
  ASSERT_EQ(Sent(19).size(), 2u) << "one request per shot";
  EXPECT_EQ(std::get<2>(Sent(19)[1]), 12);
  engine::Object::Destroy(wall);
}

// The aim point lies 0.5 to the side at 10 ahead, about 2.9 degrees off the camera axis, and is
// still picked as the look target. Firing with no hit raises no event.
TEST_F(WeaponControllerTest, AShotRefreshesTheLookTargetAndAnOnTargetShotTellsTheAgent) {
  WeaponController& w = MakeWeapon();
  Frame();
  // An aimable object ahead of the battle camera, which stands at the shot origin.
  testing::FakeAimable aimable;
  auto camera = engine::GameObject::Create("BattleCamera");
  camera->transform()->SetPosition(w.GetShotOrigin());
  camera->AddComponent<engine::Camera>();
  battle::BattleManager::GetInstance()->SetCameraTransform(camera->transform());
  auto point = engine::GameObject::Create("AimPoint");
  point->transform()->SetPosition(w.GetShotOrigin() + engine::Vector3{0.5f, 0, 10});
  aimable.points.push_back(point->transform());
  aimable.List();
  std::vector<bool> onTarget;
  agent_->ShotOnTargetChanged.Add([&](bool off) { onTarget.push_back(off); });

  w.FireHitscan(1);
  EXPECT_EQ(agent_->GetLookTarget(), point->transform());
  EXPECT_TRUE(onTarget.empty()) << "nothing on target";
  // The using declaration makes OnShotOnTarget callable from the test, so the event can be checked
  // without staging a real hit. Its argument is inverted: false means on target.
  struct Presenting final : WeaponController {
    using WeaponController::WeaponController;
    using WeaponController::OnShotOnTarget;
  } presenting(*agent_, *rifle_);
  presenting.OnShotOnTarget();
  EXPECT_EQ(onTarget, std::vector<bool>{false});
  engine::Object::DestroyImmediate(point.get());
  engine::Object::DestroyImmediate(camera.get());
}

// The value is a pure function of the row: equal for equal columns, 0 for no row, and changed by a
// single recoil column. Columns outside fire, spread and recoil must not affect it.
TEST_F(WeaponControllerTest, TheIntegrityValueFollowsTheFireSpreadAndRecoilValues) {
  const uint32_t value = WeaponController::ComputeIntegrityValue(&row_);
  EXPECT_EQ(WeaponController::ComputeIntegrityValue(&row_), value);
  EXPECT_EQ(WeaponController::ComputeIntegrityValue(nullptr), 0u);
  config::WeaponRow other = row_;
  other.SetRecoilXMax({0.01f});
  EXPECT_NE(WeaponController::ComputeIntegrityValue(&other), value);
  other = row_;
  other.SetInfoTextId(99);  // not a fire, spread or recoil value
  EXPECT_EQ(WeaponController::ComputeIntegrityValue(&other), value);
}

TEST_F(WeaponControllerTest, TheAmmunitionHintFollowsTheCountsAndChangesOnlyOnAChange) {
  WeaponController& w = MakeWeapon();
  const auto& ids = settings::BattleSettings::GetInstance().HintTextIds;
  struct Case {
    int32_t loaded, spare;
    bool chambered;
    int32_t hint;
  };
  // The rows sit on the edges: 11 loaded shows nothing and 10 shows the low hint, a chambered
  // round turns none into insufficient, and a negative count shows no hint at all.
  const Case cases[] = {
      {11, 90, false, 0},   {10, 90, false, ids.LowAmmo}, {10, 0, false, ids.AmmoInsufficient},
      {0, 0, false, ids.NoAmmo}, {0, 0, true, ids.AmmoInsufficient}, {-1, 0, false, 0},
  };
  for (const Case& c : cases) {
    SetAmmo(c.loaded, c.spare, c.chambered);
    w.UpdateAmmoHint();
    EXPECT_EQ(w.GetAmmoHintId(), c.hint) << c.loaded << " of " << c.spare;
  }
  SetAmmo(5, 10);
  w.GetSlot(WeaponController::Slot::k11)->Enter();
  w.UpdateAmmoHint();
  EXPECT_EQ(w.GetAmmoHintId(), ids.Reload) << "a magazine reload shows the reloading hint";
  w.OnDeactivated();
  EXPECT_EQ(w.GetAmmoHintId(), 0);
  agent_->SetHeldController(nullptr);
  w.UpdateAmmoHint();
  EXPECT_EQ(w.GetAmmoHintId(), 0) << "only the gun in hand";
}

// The item decides the kind of shot: under the same controller type a launcher sends message 128
// and a rifle message 19, and neither shot may send the other's message.
TEST_F(WeaponControllerTest, ALaunchersShotSendsTheLaunchRequestForANewProjectileAndNoHitscanShot) {
  // The grenade's item row: its equipment has a projectile-weapon row (the launched object's config).
  LauncherItem launcher(10020, c_.get());
  launcher.SetWeaponRow(&row_);
  launcher.Set(battle::prop::SetAmmoCounts{}, battle::AmmoRecord{3, 0, false});
  ConfiguredWeaponController w(*agent_, launcher);
  Frame();
  kestrel::testing::LogCapture log;  // no scene-object maker here: the launched object is not made
  w.Fire(0, 1);
  w.Fire(1, 2);
  ASSERT_EQ(Sent(128).size(), 2u) << "one launch request per round";
  EXPECT_TRUE(Sent(19).empty()) << "a launched round casts no hitscan shot";
  const auto first = static_cast<uint64_t>(std::get<1>(Sent(128)[0]));
  const auto second = static_cast<uint64_t>(std::get<1>(Sent(128)[1]));
  EXPECT_EQ(PackedIdUtil::GetKind(first), static_cast<uint32_t>(ConfiguredWeaponController::kLaunchedObjectKind));
  EXPECT_NE(first, second) << "each projectile is a new object";
  EXPECT_EQ(std::get<2>(Sent(128)[0]), WeaponController::ComputeIntegrityValue(&row_));
  // Three rounds were loaded and two were launched, so the round is spent although no scene object
  // could be made.
  EXPECT_EQ(launcher.GetLoaded(), 1) << "each launch used a round";

  // A rifle's round under the same controller is a hitscan shot.
  ConfiguredWeaponController rifle(*agent_, *rifle_);
  SetAmmo(5, 0);
  rifle.Fire(0, 1);
  EXPECT_EQ(Sent(19).size(), 1u);
  EXPECT_EQ(Sent(128).size(), 2u);
}

// Construction with an unsuitable item reports the problem in the log but still yields a
// controller. The cast fails later, when the weapon item is asked for, and the per-frame updates
// have to cope with its absence.
TEST_F(WeaponControllerTest, AnItemThatIsNoFirearmIsRefusedByTheCast) {
  kestrel::testing::LogCapture log;
  Equipment* tool = c_->GetFixedEquipment4();
  ASSERT_NE(tool, nullptr);
  // The agent takes ownership; the raw pointer is only borrowed from it.
  auto* w = static_cast<WeaponController*>(
      agent_->AdoptController(std::make_unique<WeaponController>(*agent_, *tool)));
  EXPECT_TRUE(log.Contains("not a firearm"));
  EXPECT_THROW(w->GetWeaponItem(), std::bad_cast);
  Frame();
  w->UpdateStates();  // nothing to simulate, nothing raised
}

}  // namespace
}  // namespace kestrel::character
