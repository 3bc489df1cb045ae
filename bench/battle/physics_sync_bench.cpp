// Fifty physics objects synced at 20 a second (one second is 1000 motion
// relays, message 183) run as received commands that find each object through
// the battle's packed-id registry, beside the same motion calls made directly
// on the objects. The messages are decoded once and borrowed by the commands.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/context/ThrownObjectInterfaces.h"
#include "battle/routing/ThrownObjectCommands.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/util/SessionScheduler.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "support/CountingAllocator.h"

namespace {

using namespace kestrel;

// Delivers one second of motion messages to fifty bodies, first through pooled commands that look
// the body up by id, then by direct calls. World sets up the context and session, registers the
// bodies and prepares the messages once, so neither loop pays for building them. The order of the
// messages matters: the direct loop finds its body by position in the list and does no lookup.
constexpr int kObjects = 50;
constexpr int kSyncsPerObject = 20;

// Keeps the last position and velocity it was given and ignores the rotation, so the receiving end
// costs almost nothing.
struct Body final : battle::IWorldObject, battle::IPhysicsObjectSync {
  explicit Body(ecs::PackedId id) : id(id) {}
  ecs::PackedId GetId() const override { return id; }
  void ApplyMotion(const engine::Vector3& p, const engine::Quaternion&, const engine::Vector3& v) override {
    position = p;
    velocity = v;
  }
  ecs::PackedId id;
  engine::Vector3 position, velocity;
};

struct World {
  World() : player(std::make_shared<engine::ManualClock>()) {
    // Logging is switched off before the battle is built, so output does not enter the timings.
    engine::Debug::SetLogEnabled(false);
    Log::SetLevel(0);
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    for (int i = 0; i < kObjects; ++i) {
      // The index is the last part of the id, which gives each of the fifty bodies an id of its
      // own.
      bodies.push_back(std::make_unique<Body>(ecs::PackedId(PackedIdUtil::Compose(28, 2, 1, static_cast<uint16_t>(i)))));
      // The context is given a plain pointer while the vector owns the body. Each body is
      // allocated separately, so its address holds when the vector grows.
      battle::ActiveBattle::GetContext()->AddWorldObject(bodies.back().get());
    }
    // Ticks are the outer loop, so message n belongs to body n % 50: message 120 is tick 2 for
    // body 20. The baseline depends on this order.
    for (int tick = 0; tick < kSyncsPerObject; ++tick) {
      for (int i = 0; i < kObjects; ++i) {
        net::BattleMessage183 m;
        m.Data.ObjectId.value = bodies[i]->id.value;
        // Field2 is what the baseline passes as velocity, and Field3.Field2 as position. Velocity
        // x therefore follows the tick, and position y the body's index.
        m.Data.Field2.X.value = static_cast<float>(tick);
        m.Data.Field3.Field2.Y.value = static_cast<float>(i);
        syncs.push_back(m);
      }
    }
  }
  ~World() {
    // The bodies are unregistered while the context still exists and before the vector destroys
    // them.
    for (auto& b : bodies) battle::ActiveBattle::GetContext()->RemoveWorldObject(b->id);
    battle::ActiveBattle::Clear();
    battle::SessionScheduler::Reset();
  }
  engine::Player player;
  std::vector<std::unique_ptr<Body>> bodies;
  std::vector<net::BattleMessage183> syncs;
};

void PhysicsSync(benchmark::State& state) {
  World world;
  auto run = [&] {
    for (const auto& m : world.syncs) {
      // The command receives the address of the message, so the list must not change until
      // Dispose. After Dispose the command is not used again.
      auto* command = battle::routing::PhysicsObjectSyncCommand::Get()->Init(&m);
      command->Execute();
      command->Dispose();
    }
  };
  run();  // warms the pool
  const long before = kestrel::testing::AllocationCount();
  long syncs = 0;
  for (auto _ : state) {
    run();
    syncs += static_cast<long>(world.syncs.size());
  }
  state.SetItemsProcessed(syncs);
  // Dividing by 1 when no message was run avoids a division by zero.
  state.counters["allocations_per_sync"] =
      double(kestrel::testing::AllocationCount() - before) / double(syncs ? syncs : 1);
}
BENCHMARK(PhysicsSync);

// The baseline: the same motion handed straight to the object.
void PhysicsSync_Baseline(benchmark::State& state) {
  World world;
  long syncs = 0;
  for (auto _ : state) {
    size_t i = 0;
    for (const auto& m : world.syncs) {
      Body& body = *world.bodies[i++ % kObjects];
      const auto& d = m.Data;
      // The message holds three angles and ApplyMotion takes a quaternion, so the baseline
      // includes the conversion even though Body ignores the result.
      body.ApplyMotion({d.Field3.Field2.X.value, d.Field3.Field2.Y.value, d.Field3.Field2.Z.value},
                       engine::Quaternion::Euler({d.Field3.Field1.X.value, d.Field3.Field1.Y.value,
                                                  d.Field3.Field1.Z.value}),
                       {d.Field2.X.value, d.Field2.Y.value, d.Field2.Z.value});
    }
    benchmark::DoNotOptimize(world.bodies[0]->position);
    syncs += static_cast<long>(world.syncs.size());
  }
  state.SetItemsProcessed(syncs);
}
BENCHMARK(PhysicsSync_Baseline);

}  // namespace
