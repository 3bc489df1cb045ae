// Scene-object traffic as the battle's messages carry it: packed ids of any
// kind with config ids, teams and poses into the factory (directly and
// through the owner lookup), then launches, stops, stuck poses, go-offs,
// objective states, contacts and removals in any order, and the object-state
// messages of devices (projectile states, supply pieces, triggers), with frames and
// session time moving on. Nothing crashes, and an id the factory refuses
// leaves nothing in the battle.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BattleWorld.h"
#include "battle/DelayedCall.h"
#include "battle/context/SceneObjectControl.h"
#include "ByteReader.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "core/PackedIdUtil.h"
#include "world/scene_objects/ObjectFactory.h"
#include "world/scene_objects/PhysicsObjectBody.h"
#include "world/scene_objects/Projectiles.h"
#include "world/scene_objects/SupplyBoxes.h"
#include "world/scene_objects/ThrownObjects.h"
#include "battle/sensors/CollisionRelay.h"

namespace {

using namespace kestrel;
using engine::Quaternion;
using engine::Vector3;

void Check(bool ok) {
  if (!ok) std::abort();
}

// The static initialiser runs the lambda once per process, so every later input finds the same
// tables. Row ids are 1 to 3; any other id, 0 included, has no row.
void InstallTables() {
  static const bool done = [] {
    auto objects = std::make_shared<config::PhysicsObjectTable>();
    auto throwables = std::make_shared<config::ThrowableTable>();
    std::vector<config::PhysicsObjectRow> rows(3);
    std::vector<config::ThrowableRow> thrown(2);
    for (int i = 0; i < 3; ++i) {
      rows[i].SetId(i + 1);
      rows[i].SetAssetPath("Views/Fuzz");
      // Alternates 0, 1, 0 over the three rows; only the middle row (id 2) also gets the second
      // asset path.
      rows[i].SetColumn10(i % 2);
      if (i == 1) rows[i].SetAssetPathB("Markers/Fuzz");
    }
    for (int i = 0; i < 2; ++i) {  // row 3 has no throwable row
      thrown[i].SetColumn0(i + 1);
      thrown[i].SetColumn9(8);
      thrown[i].SetColumn12("Bodies/Fuzz");
      thrown[i].SetColumn14(i);
    }
    objects->SetRows(rows);
    throwables->SetRows(thrown);
    config::ConfigTables::SetPhysicsObjectTable(objects);
    config::ConfigTables::SetThrowableTable(throwables);
    return true;
  }();
  (void)done;
}

constexpr uint32_t kKinds[] = {17, 20, 26, 30, 31, 33, 35, 37, 10, 23, 0, 7, 8, 14, 18, 24, 27, 29, 32};
constexpr size_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

}  // namespace

// Plays one input as one battle. Two bytes set the session state and local player, then each op
// byte picks an action by op % 13, which reads its own operands from the same stream. High bits of
// the op choose variants: 0x82 is 130, a multiple of 13, so it creates an object, and its 0x80 bit
// asks for a raw kind.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallTables();
  fuzz::BattleWorld world;
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  battle::BattleContext& context = *battle::ActiveBattle::GetContext();
  kestrel::fuzz::ByteReader in{data, size};
  if (in.Byte() & 1) session.SetState(battle::BattleSession::kLive);
  session.SetLocalPlayerId(in.Byte() % 4);
  std::vector<world::ThrowableObjectWrapper*> objects;
  std::vector<battle::IWorldObject*> others;  // devices, boxes, projectiles
  float now = 1;
  while (in.More() && objects.size() < 64) {
    const uint8_t op = in.Byte();
    // Gives null for an empty list, without reading a byte, so callers test the result.
    auto pick = [&]() -> world::ThrowableObjectWrapper* {
      return objects.empty() ? nullptr : objects[in.Byte() % objects.size()];
    };
    auto pickOther = [&]() -> battle::IWorldObject* {
      return others.empty() ? nullptr : others[in.Byte() % others.size()];
    };
    switch (op % 13) {
      case 0: {
        const uint32_t kind = (op & 0x80) ? static_cast<uint32_t>(in.Int()) & 0x3FF : kKinds[in.Byte() % kKindCount];
        const ecs::PackedId id(PackedIdUtil::Compose(kind, in.Byte() % 4, static_cast<uint32_t>(in.Int()), in.Byte()));
        const int before = context.WorldObjectCount();
        battle::IWorldObject* made =
            (op & 0x40) ? world::ObjectFactory::CreateForOwner(&session, id, in.Vec(), Quaternion::identity())
                        : world::ObjectFactory::Create(id, in.Vec(), Quaternion::identity(), in.Byte() % 5, in.Int());
        if (!made) {
          Check(context.WorldObjectCount() == before);
          break;
        }
        context.AddWorldObject(made);
        // Both lists hold plain pointers, so an object has to leave its list whenever this loop
        // removes it from the context.
        if (auto* t = dynamic_cast<world::ThrowableObjectWrapper*>(made)) {
          objects.push_back(t);
        } else {
          others.push_back(made);
        }
        break;
      }
      case 1:
        if (auto* t = pick()) t->Launch(in.Vec(), Quaternion::Euler(in.Vec()), in.Vec());
        break;
      case 2:
        if (auto* t = pick()) t->StopAndReport();
        break;
      case 3:
        // A null pick and a throwable of another type both give null here, and the op then passes
        // without reading a pose.
        if (auto* s = dynamic_cast<world::StickyObjectWrapper*>(pick())) {
          s->ApplyStuckPose(in.Vec(), Quaternion::Euler(in.Vec()), in.Vec());
        }
        break;
      case 4:
        if (auto* i = dynamic_cast<world::ImpactThrowable*>(pick())) {
          i->GoOffAt(in.Vec(), Quaternion::identity(), in.Vec());
        }
        break;
      case 5:
        if (auto* m = dynamic_cast<world::ModeThrowable*>(pick()); m && m->GetModeModel()) {
          const uint8_t b = in.Byte();
          // An odd byte is passed on as the state and an even one as no state: 7 sets 7, 8 gives
          // nullopt.
          m->GetModeModel()->SetState(b & 1 ? std::optional<uint8_t>(b) : std::nullopt);
        }
        break;
      case 6:
        if (auto* t = pick(); t && t->GetPhysicsBody()) {
          if (auto relay = t->GetPhysicsBody()->GetComponent<battle::CollisionRelay>()) {
            engine::Collision c;
            c.contacts.push_back({in.Vec(), in.Vec(), {}, {}, 0});
            relay->OnCollisionEnter(c);
          }
        }
        break;
      case 7:
        if (auto* t = pick()) {
          context.RemoveWorldObject(t->GetId());
          // The id was read before the removal; the erase compares pointer values and does not
          // touch the object.
          std::erase(objects, t);
        }
        break;
      case 9:  // a projectile's state from the server, of any value
        if (auto* o = pickOther()) {
          // Subtracting 2 gives states from -2 to 253, so negative ones occur too.
          battle::SceneObjectController::ApplyState(o->GetId(), static_cast<int>(in.Byte()) - 2, in.Vec());
        }
        break;
      case 10:  // a supply box's pieces
        if (auto* box = dynamic_cast<world::SupplyBoxWrapper*>(pickOther()); box && box->GetSupplyModel()) {
          box->GetSupplyModel()->SetPieces(in.Int());
        }
        break;
      case 11: {  // a trigger by id, known or not
        battle::IWorldObject* o = pickOther();
        // A known id needs both a picked object and the 0x80 bit, as with op 128 (128 % 13 = 11);
        // op 11 sends a raw id.
        world::SceneBattleObject::TriggerById(o && (op & 0x80) ? o->GetId() : ecs::PackedId(in.Int()));
        break;
      }
      case 12:
        if (auto* o = pickOther()) {
          context.RemoveWorldObject(o->GetId());
          std::erase(others, o);
        }
        break;
      // Reached by remainder 8 alone. Time moves on by 0 to 255/64, about 3.98, and the clock is
      // set before the frame and the ticks so that they run at the new time.
      default:
        now += static_cast<float>(in.Byte()) / 64.0f;
        session.GetClock().SetTime(now);
        world.Frame(0.05);
        for (auto* t : objects) t->Tick();
        for (auto* t : objects) t->PlayImpact();
        for (auto* o : others) o->Tick();
        break;
    }
  }
  // The battle hangs on statics that the next input would inherit, so it is taken down here. The
  // session and context come from the active battle, hence the objects are removed first and
  // ActiveBattle::Clear comes last.
  session.GetTimeline().Clear();
  for (auto* t : objects) context.RemoveWorldObject(t->GetId());
  for (auto* o : others) context.RemoveWorldObject(o->GetId());
  world::SceneObjectStore::Clear();
  battle::DelayedCall::Clear();
  battle::BattleManager::End();
  battle::ActiveBattle::Clear();
  return 0;
}
