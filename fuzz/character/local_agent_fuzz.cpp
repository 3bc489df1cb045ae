// The local agent under arbitrary server data: the input is a list of steps;
// the first byte of each picks it: a state snapshot (kind, life state, lean,
// hand ids, item values and states of any type), a charge notice, an item
// message of either form, a switch toward any pair of the character's items,
// or a clock step with an agent frame. Refused pairs raise their own two
// errors; nothing else may raise, and the movement machine keeps one state.
#include <any>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzCharacterWorld.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/Equipment.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementStates.h"
#include "core/CollectionErrors.h"
#include "engine/Enumerator.h"

namespace {

using namespace kestrel;
using fuzzing::Check;
using fuzzing::Read;

// Maps a byte to one of five items of the character, or to null. A pick of 7 gives 7 % 6 = 1, the
// second loadout item, and 11 gives 5, which falls to null, so switches are also tried with an
// empty hand.
character::Equipment* ItemOf(character::Character& c, uint8_t pick) {
  switch (pick % 6) {
    case 0: return c.GetLoadoutEquipment1();
    case 1: return c.GetLoadoutEquipment2();
    case 2: return c.GetFixedEquipment3();
    case 3: return c.GetFixedEquipment4();
    case 4: return c.GetFixedEquipment5();
    default: return nullptr;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and never deleted, so every later input shares it. That is why the
  // timeline and clock are put back below before anything is created.
  static fuzzing::CharacterFuzzWorld& world = *new fuzzing::CharacterFuzzWorld;
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  session.ClearTimeline();
  session.GetClock().SetTime(1);
  auto c = character::Character::Create(*world.spawn, true);
  Check(c != nullptr);
  auto* agent = dynamic_cast<character::LocalCharacterAgent*>(battle::BattleSession::GetCharacterHooks().createAgent(
      battle::CharacterHooks::AgentKind::kLocal, c.get(), {}, "LocalAgent"));
  Check(agent != nullptr);
  agent->Initialise();

  // Matches the clock time set above; clock steps only add to it, so time never runs backwards
  // within an input.
  float now = 1;
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  while (p < end) {
    const uint8_t op = *p++;
    switch (op % 5) {
      case 0: {
        character::LocalCharacterAgent::Snapshot s;
        // Bits 1, 2, 4, 8 and 16 decide which optional parts are present, and an absent id takes
        // no bytes from the input. Bit 32 counts only together with 16: flags of 48 give an anchor
        // holding true, 16 one holding false, and 32 alone no anchor.
        const uint8_t flags = Read<uint8_t>(p, end);
        s.isPartial = flags & 1;
        s.kind = Read<uint8_t>(p, end);
        s.lifeState = Read<uint8_t>(p, end);
        s.lean = Read<uint8_t>(p, end);
        // Braced lists evaluate left to right, so the same bytes give the same x, y and z on any
        // compiler. Plain call arguments would not promise that order.
        s.position = {Read<float>(p, end), Read<float>(p, end), Read<float>(p, end)};
        s.euler = {Read<float>(p, end), Read<float>(p, end), Read<float>(p, end)};
        if (flags & 2) s.pairFirstItemId = Read<uint16_t>(p, end);
        if (flags & 4) s.pairSecondItemId = Read<uint16_t>(p, end);
        if (flags & 8) s.itemIdA = Read<int32_t>(p, end);
        s.itemValueA = Read<int32_t>(p, end);
        if (flags & 16) s.anchor = character::LocalCharacterAgent::Snapshot::AnchorPart{static_cast<bool>(flags & 32)};
        const uint8_t states = Read<uint8_t>(p, end) % 4;
        for (uint8_t i = 0; i < states; ++i) {
          // An odd byte adds a real ItemState, an even one a string, so the agent must cope with
          // entries whose type it does not expect.
          if (Read<uint8_t>(p, end) % 2)
            s.itemStates.emplace_back(character::LocalCharacterAgent::Snapshot::ItemState{Read<int32_t>(p, end),
                                                                                           Read<int32_t>(p, end)});
          else
            s.itemStates.emplace_back(std::string("not a state"));
        }
        agent->ApplyStateSnapshot(s);
        break;
      }
      case 1: {
        character::LocalCharacterAgent::ChargeNotice n;
        n.skip = Read<uint8_t>(p, end) % 2;
        n.milliseconds = Read<uint32_t>(p, end);
        n.firstCharacterId = Read<uint8_t>(p, end);
        n.secondCharacterId = Read<uint8_t>(p, end);
        n.kind = Read<int32_t>(p, end);
        n.count = Read<uint8_t>(p, end);
        agent->OnChargeNotice(n);
        break;
      }
      case 2: {
        const uint16_t slot = Read<uint16_t>(p, end);
        const int32_t value = Read<int32_t>(p, end);
        switch (Read<uint8_t>(p, end) % 3) {
          case 0: agent->ForwardToItem(slot, value, std::any(value)); break;
          case 1: agent->ForwardToItemB(slot, value, std::any()); break;
          default: agent->OnItemEventFailed(slot, std::to_string(value), value % 2); break;
        }
        break;
      }
      case 3: {
        // Either pointer may be null, and both may name the same item. Reading them in separate
        // statements fixes which byte picks which.
        character::Equipment* first = ItemOf(*c, Read<uint8_t>(p, end));
        character::Equipment* second = ItemOf(*c, Read<uint8_t>(p, end));
        const int32_t mode = Read<uint8_t>(p, end) % 3;
        // Only this step tolerates exceptions, and only these two types. Anything else, or the
        // same errors from another step, leaves the function and fails the run.
        try {
          switch (Read<uint8_t>(p, end) % 4) {
            case 0: agent->StartSwitchSequence({first, second}, mode, {}); break;
            case 1: agent->SwitchToSlotEquipment(mode, {}); break;
            // A null first item is skipped here, while a null second one is passed on.
            case 2: if (first) agent->EquipPair({first, second}); break;
            default: agent->SendItemInUse(); break;
          }
        } catch (const InvalidOperationError&) {
        } catch (const engine::NotSupportedError&) {
        }
        break;
      }
      default:
        // One byte adds at most 255 / 32, just under 8; a byte of 16 adds 0.5.
        now += static_cast<float>(Read<uint8_t>(p, end)) / 32.0f;
        session.GetClock().SetTime(now);
        session.GetTimeline().AdvanceTo(now);
        agent->TickAgent();
        break;
    }
    // Runs after refused switches too, since both handlers fall through to the break. An agent
    // without movement states is let pass.
    if (character::MovementStates* states = agent->GetMovement()) Check(states->machine.GetCurrent() != nullptr);
  }
  // The agent goes before the character it was created for, and the timeline is emptied last so
  // nothing this input scheduled reaches the next one.
  agent->Release();
  c->Destroy();
  session.ClearTimeline();
  return 0;
}
