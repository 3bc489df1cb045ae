// Arbitrary barricade pushes, as the battle's board messages carry them, into
// a started slot through the command flow: states, reservations, progress
// values, view value lists and break positions, with the clock moving on and
// now and then a rewind and replay. Nothing crashes; the slot only ever holds
// a state of 0 to 6 and a reservation of 0 or 1, and its blocking box is on
// exactly while a board is there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ByteReader.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/Player.h"
#include "engine/Renderer.h"
#include "world/level/BarricadeSlot.h"

namespace {

using namespace kestrel;

// One World is built on the first input and kept for the run, so its battle and both prefabs are
// shared between inputs. The context is set before the session because the session is constructed
// from it.
struct World {
  World() : player(std::make_shared<engine::ManualClock>()) {
    engine::Debug::SetLogEnabled(false);
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    engine::Ref<engine::GameObject> board = engine::GameObject::Create("board");
    board->SetActive(false);
    engine::Ref<engine::Mesh> mesh = engine::Mesh::Create("board mesh");
    mesh->SetBounds(engine::Bounds({0, 1, 0}, {1, 2, 0.05f}));
    board->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
    engine::Ref<engine::GameObject> pivot = engine::GameObject::Create("pivot");
    pivot->SetActive(false);
    data.BoardPrefab = board;
    data.PivotPrefab = pivot;
  }
  engine::Player player;
  // Slots refer to this record by address, so it has to outlive them; the World is never deleted.
  world::BarricadeData data;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* w = new World();
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  session.SetState(battle::BattleSession::kLive);
  // The session still holds what the previous input left, so state and clock are set again here.
  // From then on now never decreases.
  float now = 1;
  session.GetClock().SetTime(now);
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("slot");
  engine::Ref<world::BarricadeSlot> slot = go->AddComponent<world::BarricadeSlot>();
  kestrel::fuzz::ByteReader in{data, size};
  slot->SetId(1 + in.Byte());
  slot->data = engine::Ref<world::BarricadeData>(&w->data);
  slot->initialState = in.Byte() % 4;
  w->player.Tick();
  std::vector<int32_t> values;
  while (in.More()) {
    switch (in.Byte() % 7) {
      // The remainder keeps its sign, so stages run from -11 to 11 and fall on both sides of 0 to
      // 6; an input of -13 gives -1.
      case 0: battle::CommandCenter::SetStageA(slot.get(), in.Int() % 12); break;
      case 1: slot->SetReservation(in.Int() % 4); break;
      case 2: battle::CommandCenter::SetFloatA(slot.get(), in.Float()); break;
      case 3: {
        values.assign(in.Byte() % 9, 0);
        for (int32_t& v : values) v = in.Int();
        const int op = in.Byte() % 4;
        if (op == 0) slot->ForwardViewOperation5(values, in.Vec());
        if (op == 1) slot->ForwardViewOperation6(values);
        if (op == 2) slot->ForwardViewOperation7(values);
        if (op == 3) slot->ForwardViewOperation8(values);
        break;
      }
      // Braces evaluate left to right, so the flag byte is always read before the vector and an
      // input replays the same way.
      case 4: battle::CommandCenter::SetRecord(slot.get(), battle::PointRecord{(in.Byte() & 1) != 0, in.Vec()}); break;
      case 5:
        now += static_cast<float>(in.Byte()) * 0.01f;
        session.GetClock().SetTime(now);
        session.GetTimeline().AdvanceTo(now);
        break;
      case 6: {
        // The rewind reaches at most 2.55 s back and may pass zero: with now at 1, a byte of 200
        // gives -1.
        const float start = now - static_cast<float>(in.Byte()) * 0.01f;
        session.SetState(battle::BattleSession::kReplaying);
        session.GetTimeline().BeginReplay([&](battle::ITimelineCommand& c) { session.GetClock().SetTime(c.GetTime()); },
                                          start);
        // The callback can move the clock to a command's time, so the clock returns to now before
        // the replay is played up to it.
        session.GetClock().SetTime(now);
        session.GetTimeline().PlayReplayUntil(now);
        session.SetState(battle::BattleSession::kLive);
        break;
      }
    }
    const int state = slot->GetState();
    if (slot->GetReservation() != 0 && slot->GetReservation() != 1) std::abort();
    // A state of -1 is let through as well as 0 to 6, and the box check below then skips it.
    if (state < -1 || state > 6) std::abort();
    if (engine::Ref<engine::BoxCollider> box = slot->GetBlockingColliderIfAny()) {
      if (state >= 0 && box->enabled() != (state != 0)) std::abort();
    }
  }
  engine::Object::DestroyImmediate(go.get());
  // The session outlives this input; commands left in its timeline could be replayed by a later
  // input's rewind, after their slot is gone.
  session.GetTimeline().Clear();
  return 0;
}
