#pragma once
// A local character holding a rifle with a weapon controller, in a live
// battle whose commands apply at once: a weapon row the test shapes, the
// requests recorded, engine time and the battle clock moved together.

#include <gtest/gtest.h>

#include <memory>

#include "character/CharacterFixture.h"
#include "character/RecordingChannels.h"
#include "battle/RequestSender.h"
#include "battle/session/InputState.h"
#include "character/core/WeaponItem.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/weapons/WeaponController.h"
#include "character/weapons/WeaponStates.h"
#include "config/tables/weapon_tables.gen.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character::testing {

class WeaponWorld : public AgentWorld {
 protected:
  void SetUp() override {
    AgentWorld::SetUp();
    Live(now_);
    agent_ = dynamic_cast<LocalCharacterAgent*>(Make(Kind::kLocal));
    ASSERT_NE(agent_, nullptr);
    agent_->Initialise();
    net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&channels_));
    rifle_ = dynamic_cast<WeaponItem*>(c_->GetLoadoutEquipment1());
    ASSERT_NE(rifle_, nullptr);
    Shape(row_);
    rifle_->SetWeaponRow(&row_);
    engine::Random::InitState(7);
    // Frames here may be long; the engine would otherwise cut their time.
    engine::Time::SetMaximumDeltaTime(5.0f);
  }
  void TearDown() override {
    battle::InputState::GetInstance().ResetAll();
    net::NetworkManager::GetInstance().SetSender(nullptr);
    agent_->Release();
    AgentWorld::TearDown();
  }

  /// A semi-automatic rifle: 0.1 s between shots, 30 rounds of 120, base spread 1.
  virtual void Shape(config::WeaponRow& row) {
    row.SetShotInterval(0.1f);
    row.SetColumn19(30);
    row.SetTotalRounds(120);
    row.SetModeFlags(4);
    row.SetPelletCount(1);
    row.SetColumn11(50);
    row.SetBaseSpread(1);
    row.SetColumn67(10);
    row.SetMaxShotSpread(5);
    row.SetFireWindow(0.2f);
    row.SetAimSpreadFactor(0.5f);
    row.SetRecoilKickTime(0.1f);
    row.SetRecoilRecoveryTime(0.4f);
    row.SetRecoilYLimit(3);
    row.SetRecoilYMin({1});
    row.SetRecoilYMax({1});
    row.SetRecoilXMin({0});
    row.SetRecoilXMax({0});
    row.SetColumn33(1);
  }

  /// The controller with a ready state (and an aim state when `aim`), ready entered.
  WeaponController& MakeWeapon(bool aim = false) {
    weapon_ = static_cast<WeaponController*>(
        agent_->AdoptController(std::make_unique<WeaponController>(*agent_, *rifle_)));
    agent_->SetHeldController(weapon_);
    weapon_->SetStateSlotC(weapon_->AddState<WeaponReadyState>(nullptr));
    if (aim) weapon_->SetAimState(weapon_->AddState<WeaponAimState>(nullptr));
    weapon_->GetReadyState()->Enter();
    return *weapon_;
  }

  /// One frame `dt` later: engine time, the battle clock, the controller.
  void Frame(float dt = 0.05f) {
    AdvanceEngineTime(dt);
    now_ += dt;
    Live(now_);
    if (weapon_) weapon_->UpdateStates();
    if (driven_ && driven_ != weapon_) driven_->UpdateStates();
  }
  /// Engine time only.
  void Tick(float dt) { AdvanceEngineTime(dt); }

  void SetAmmo(int32_t loaded, int32_t spare, bool chambered = false) {
    rifle_->Set(battle::prop::SetAmmoCounts{}, battle::AmmoRecord{loaded, spare, chambered});
  }
  battle::AmmoRecord Ammo() const { return rifle_->GetStateBlock(); }
  ActionState* Current() const { return weapon_->GetStateMachine().GetCurrent(); }
  WeaponFireState& Fire() const { return rifle_->GetFireState(); }
  /// The recorded requests of an id.
  std::vector<RecordingChannels::Entry> Sent(uint32_t id) const {
    std::vector<RecordingChannels::Entry> out;
    for (const auto& e : channels_.sent)
      if (std::get<0>(e) == id) out.push_back(e);
    return out;
  }
  static battle::InputState& Input() { return battle::InputState::GetInstance(); }

  RecordingChannels channels_;
  LocalCharacterAgent* agent_ = nullptr;
  WeaponItem* rifle_ = nullptr;
  WeaponController* weapon_ = nullptr;
  /// Another controller the frames update.
  EquipmentController* driven_ = nullptr;
  config::WeaponRow row_;
  float now_ = 10;
};

}  // namespace kestrel::character::testing
