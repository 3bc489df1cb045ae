// Arbitrary car poses, as the battle's car messages carry them (seven
// optional floats, any bit pattern), into a remote scout drone controller with
// the session clock moving on, jumping back now and then. Nothing crashes,
// and whatever the input the car's submitted position stays finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "ByteReader.h"
#include "engine/Debug.h"
#include "world/objects/ScoutDroneFixture.h"

namespace {

using namespace kestrel;
using engine::Quaternion;
using engine::Vector3;

using Car = world::testing::PoseCar;

/// A running battle for one input; its recorded commands go with it.
struct Battle : world::testing::LiveCarBattle {
  Battle() { engine::Debug::SetLogEnabled(false); }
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
  remote.OnActivate();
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
