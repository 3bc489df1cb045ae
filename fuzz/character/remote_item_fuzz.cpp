// Decoded item notices about another player dispatched into its remote
// agent's modules on a live session. The input is a list of steps; the first
// byte picks a notice kind (or a clock step with an agent tick), the bytes
// after it fill the notice's slot (one of the character's items, or any
// 16-bit value), stage or code, phase, mode, index, flag, object id and pose;
// further flags queue poses and kinds, replay a rope, anchor, death, switch or
// snapshot report (any state, type or id), or the item-object, item-action and value reports.
// Nothing may crash, and every module stays filed under a distinct slot.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "FuzzCharacterWorld.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/DelayedCall.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/SmallCharacterTables.h"
#include "character/core/Character.h"
#include "character/core/ItemKinds.h"
#include "character/core/RemoteModules.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "core/Log.h"
#include "engine/Player.h"
#include "presentation/CharacterViews.h"

namespace {

using namespace kestrel;
using fuzzing::Check;
using fuzzing::Read;
using character::RemoteItemNotice;

// Turns NaN and both infinities into 0, so positions built from raw input bytes hold only finite
// numbers.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first call and never deleted, so every input shares one world and the session
  // state has to be reset for each run.
  static fuzzing::CharacterFuzzWorld& world = *new fuzzing::CharacterFuzzWorld(2);
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  // Timeline, clock and delayed calls outlive a single run. Resetting them before the character
  // exists keeps one input's leftovers from changing what the next one does.
  session.ClearTimeline();
  session.GetClock().SetTime(1);
  battle::DelayedCall::Clear();
  auto c = character::Character::Create(*world.spawn, false);
  Check(c != nullptr);
  // The cast gives null both for a missing agent and for one of another type, so the check after
  // it covers the two cases.
  auto* agent = dynamic_cast<character::RemoteCharacterAgent*>(battle::BattleSession::GetCharacterHooks().createAgent(
      battle::CharacterHooks::AgentKind::kRemote, c.get(), {}, "RemoteAgent"));
  Check(agent != nullptr);
  agent->Initialise();
  std::vector<uint16_t> slots;
  for (const auto& [slot, item] : c->GetItems()) slots.push_back(slot);

  // Must match the time set on the session clock above; from here on it only grows or stands
  // still.
  float now = 1;
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  while (p < end) {
    const uint8_t op = *p++;
    // The modulus is one more than the number of kinds, so the one remainder that names no kind is
    // left over for the clock step.
    const int kind = op % (RemoteItemNotice::kKindCount + 1);
    if (kind == RemoteItemNotice::kKindCount) {
      // A byte over 32 moves time by 0 to 7.96875: 16 gives 0.5, and 0 ticks the agent again at
      // the same time.
      now += static_cast<float>(Read<uint8_t>(p, end)) / 32.0f;
      session.GetClock().SetTime(now);
      session.GetTimeline().AdvanceTo(now);
      agent->Tick();
      continue;
    }
    RemoteItemNotice n;
    n.NoticeKind = static_cast<RemoteItemNotice::Kind>(kind);
    const uint16_t slot = Read<uint16_t>(p, end);
    // With the top bit set the raw number is used as it is, whether or not the character has such
    // a slot. Otherwise it picks one of the character's items: with three items, 7 takes slots[1].
    // The empty test also keeps the remainder from dividing by zero.
    n.Slot = (slot & 0x8000) || slots.empty() ? slot : slots[slot % slots.size()];
    n.Value = Read<int8_t>(p, end);
    // The agent never sees 100 or 70 as the value. The 701 that replaces 70 lies beyond 127, the
    // largest number the signed byte can give.
    if (n.Value == 100) n.Value = 101;
    if (n.Value == 70) n.Value = 701;
    n.Phase = Read<int8_t>(p, end);
    n.Mode = Read<int8_t>(p, end);
    n.Index = Read<int8_t>(p, end);
    // These bits also decide how many bytes the notice takes: the object id, position and angle
    // are read only when their bit is set, so one changed bit shifts the meaning of all input
    // after it.
    const uint8_t flags = Read<uint8_t>(p, end);
    n.Flag = flags & 1;
    n.ObjectId = flags & 2 ? Read<uint64_t>(p, end) : 0;
    // Braced initialisers run left to right, so the bytes for x always come before those for z.
    if (flags & 4) n.Position = engine::Vector3{Finite(Read<float>(p, end)), 0, Finite(Read<float>(p, end))};
    if (flags & 8) n.Euler = engine::Vector3{0, static_cast<float>(Read<int16_t>(p, end)), 0};
    agent->Dispatch(n);
    if (flags & 16) {
      // Takes one axis out of an optional vector. An absent vector stays absent instead of
      // becoming 0, so the agent is also given poses with parts left out.
      const auto part = [](const std::optional<engine::Vector3>& v, float engine::Vector3::*m) {
        return v ? std::optional<float>((*v).*m) : std::nullopt;
      };
      agent->EnqueuePose(part(n.Position, &engine::Vector3::x), std::nullopt, part(n.Position, &engine::Vector3::z),
                         part(n.Euler, &engine::Vector3::y), std::nullopt, std::nullopt);
    }
    if (flags & 32) agent->EnqueuePoseKind(n.Index, n.Position.value_or(engine::Vector3{}), {});
    if (flags & 64) {
      // A replayed action, chosen by the phase byte, with the notice's values as its arguments.
      const engine::Vector3 at = n.Position.value_or(engine::Vector3{});
      const float yaw = n.Euler ? n.Euler->y : 0.0f;
      // The cast comes before the remainder because a negative phase would otherwise give a
      // negative remainder and fall to the default. Phase -1 becomes 255, and 255 % 14 is 3, the
      // rope leave.
      switch (static_cast<uint8_t>(n.Phase) % 14) {
        // A negative value wraps to a large unsigned one here, so -1 arrives as 4294967295.
        case 0: agent->EnqueueRopeThrow(static_cast<uint32_t>(n.Value), n.Mode, at, {}, {at.x, at.y, at.z, 0, 0, 0, yaw, 1}); break;
        case 1: agent->EnqueueRopeGrab(n.Mode, {at.x, 1, at.z, at.x, 2, at.z}, yaw); break;
        case 2: agent->EnqueueRopePosture(n.Mode, static_cast<float>(n.Index), yaw, 0); break;
        case 3: agent->EnqueueRopeLeave(n.Mode, at, {}, at); break;
        case 4: agent->EnqueueRopeWindow(at, {}, at, {at.x, 0, at.z}); break;
        case 5: agent->EnqueueLeap(at, {}, at, at, at); break;
        case 6: agent->EnqueueTimedMove(at, {}, at); break;
        case 7: agent->EnterAnchor(n.Value, n.Flag); break;
        case 8: agent->ExitAnchor(n.Value, n.Flag); break;
        case 9: agent->EnterDowned(); break;
        case 10: agent->Die(n.Value, n.Mode, at); break;
        case 11: agent->BeginTimedSwitch(c->GetItem(n.Slot)); break;
        // Only the low 16 bits of the object id choose the second item; when no object id was
        // read, that is slot 0.
        case 12: agent->EquipPairAnimated({c->GetItem(n.Slot), c->GetItem(static_cast<uint16_t>(n.ObjectId))}); break;
        default: {
          // Each part is filled only under its own condition, so snapshots range from a bare
          // position to all parts at once. Mode 7, for example, sets the anchor with its flag true
          // and the life value, but adds no item state.
          character::RemoteSnapshot snapshot;
          snapshot.Position = at;
          if (n.Index >= 0) snapshot.PoseKind = n.Index;
          if (n.Flag) snapshot.FirstItemId = n.Slot;
          if (n.Mode & 1) snapshot.Anchor = character::RemoteSnapshot::AnchorPart{n.Value, (n.Mode & 2) != 0};
          if (n.Mode & 4) snapshot.Life = n.Value;
          if (n.Mode & 8) snapshot.ItemStates.emplace_back(n.Value);
          if (n.Mode & 16) snapshot.ItemStates.emplace_back(character::RemoteSnapshot::ItemState{n.Value, n.Index});
          agent->ApplySnapshot(snapshot);
          break;
        }
      }
    }
    if (flags & 128) {
      // The value that numbers this placement is passed on to the next calls too, so they refer to
      // the same object number.
      agent->PlaceItemObject(n.Value, nullptr, {}, {}, n.Position.value_or(engine::Vector3{}), {});
      agent->ItemObjectValue(n.Value, flags & 1 ? std::any{n.Index} : std::any{});
      agent->RaiseItemObject(n.Value);
      agent->LinkedDeviceReport(n.Value, n.Mode);
      // Packs the slot into the low 16 bits and the index above them: slot 5 with index 2 gives
      // 131077. A negative index makes the whole id negative.
      const int32_t id = static_cast<int32_t>(n.Slot) | (n.Index << 16);
      agent->ActivateItem(id);
      agent->ItemActionA(n.Mode, id, {});
      agent->ItemActionB(id, n.Mode, n.Value, n.Index, n.Position.value_or(engine::Vector3{}),
                         engine::Quaternion::Euler(n.Euler.value_or(engine::Vector3{})));
      agent->ItemActionC(n.Value, id);
      agent->ItemActionE(n.Value, n.Mode, id);
      agent->ItemObjectA(id);
      agent->ItemObjectB(id);
      agent->SetValueE(n.Value);
      agent->SetValueF(n.Mode);
      agent->PlayItemConfigAction();
    }
    // Runs after everything this step has enqueued. A clock step leaves the loop body earlier and
    // does not come here.
    agent->ProcessQueue();
  }
  std::set<uint16_t> seen;
  // The insert reports false for a slot already seen, so a repeated slot fails just as a null
  // module does.
  for (const auto& [slot, module] : agent->GetModules()) Check(seen.insert(slot).second && module != nullptr);
  // The agent was created on the character, so it is released first. Pending calls and the
  // timeline are then cleared while the character object is still in scope.
  agent->Release();
  c->Destroy();
  battle::DelayedCall::Clear();
  session.ClearTimeline();
  return 0;
}
