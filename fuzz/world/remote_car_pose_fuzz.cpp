// Arbitrary car poses, as the battle's car messages carry them (seven
// optional floats, any bit pattern), into a remote scout car controller with
// the session clock moving on, jumping back now and then. Nothing crashes,
// and whatever the input the car's submitted position stays finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "ByteReader.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "engine/Debug.h"
#include "world/objects/SceneItemRemoteController.h"

namespace {

using namespace kestrel;
using engine::Quaternion;
using engine::Vector3;

struct Car final : world::IRemoteCarPose {
  Vector3 position;
  Quaternion rotation = Quaternion::identity();
  Quaternion aim = Quaternion::identity();
  Vector3 GetPosition() const override { return position; }
  Quaternion GetRotation() const override { return rotation; }
  Quaternion GetAimRotation() const override { return aim; }
  Vector3 Get(battle::prop::SetPosition) const override { return position; }
  void Set(battle::prop::SetPosition, const Vector3& v) override { position = v; }
  Quaternion Get(battle::prop::SetRotation) const override { return rotation; }
  void Set(battle::prop::SetRotation, const Quaternion& q) override { rotation = q; }
  Quaternion Get(battle::prop::SetAimRotation) const override { return aim; }
  void Set(battle::prop::SetAimRotation, const Quaternion& q) override { aim = q; }
};

/// A running battle for one input; its recorded commands go with it.
struct Battle {
  Battle() {
    engine::Debug::SetLogEnabled(false);
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    battle::ActiveBattle::GetSession()->SetState(battle::BattleSession::kLive);
  }
  ~Battle() {
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
  }
};

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Car car;  // outlives the battle that records commands on it
  Battle battle;
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  float now = 1;
  session.GetClock().SetTime(now);
  world::SceneItemRemoteController remote(car);
  remote.Enter();
  kestrel::fuzz::ByteReader in{data, size};
  while (in.More()) {
    const uint8_t op = in.Byte();
    if (op & 1) {
      std::optional<float> v[7];
      for (int i = 0; i < 7; ++i)
        if (op & (2u << (i % 7))) v[i] = in.Float();
      remote.ReceivePose(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    } else {
      now += (op & 0x80) ? -0.5f : static_cast<float>(op) / 512.0f;
      session.GetClock().SetTime(now);
      remote.Update(static_cast<float>(op % 17) / 60.0f);
    }
    if (!Finite(car.position)) std::abort();
  }
  return 0;
}
