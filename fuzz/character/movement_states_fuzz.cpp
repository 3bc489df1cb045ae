// The local character's movement states under arbitrary server data and
// input: the input is a list of steps; the first byte of each picks it:
// a reported state code into the snapshot entry, a server value, downed,
// revived, either downed signal, stance and obstacle requests on the current
// state, input flags, or a clock step with an agent frame. Nothing may
// raise, and there is always exactly one current movement state.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "character/LiveCharacterBattle.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementStates.h"
#include "support/FuzzBytes.h"

namespace {

using namespace kestrel;

void Check(bool ok) { testing::FuzzCheck(ok); }

template <class T>
T Read(const uint8_t*& p, const uint8_t* end) {
  return testing::FuzzRead<T>(p, end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Kept to the end: the views its player holds outlive the pools their teardown would return to.
  static character::testing::LiveCharacterBattle& world = *new character::testing::LiveCharacterBattle;
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  session.ClearTimeline();
  session.GetClock().SetTime(1);
  auto c = character::Character::Create(*world.spawn, true);
  Check(c != nullptr);
  auto* agent = dynamic_cast<character::LocalCharacterAgent*>(battle::BattleSession::GetCharacterHooks().createAgent(
      battle::CharacterHooks::AgentKind::kLocal, c.get(), {}, "LocalAgent"));
  Check(agent != nullptr);
  agent->Initialise();
  character::MovementStates* states = agent->GetMovement();
  Check(states != nullptr);
  battle::InputState& in = battle::InputState::GetInstance();

  float now = 1;
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  while (p < end) {
    const uint8_t op = *p++;
    character::MovementState* current = agent->GetCurrentMovementState();
    switch (op % 10) {
      case 0: states->EnterFromCode(Read<int32_t>(p, end)); break;
      case 1: agent->ForwardServerValue(Read<int32_t>(p, end)); break;
      case 2: agent->OnDownedEntry(); break;
      case 3: agent->OnRevivedEntry(); break;
      case 4: Read<uint8_t>(p, end) % 2 ? agent->OnSignalA() : agent->OnSignalB(); break;
      case 5: {
        const uint8_t which = Read<uint8_t>(p, end);
        switch (which % 7) {
          case 0: current->RequestStand(which & 8); break;
          case 1: current->RequestCrouch(which & 8); break;
          case 2: current->RequestProne(static_cast<uint8_t>(which >> 3)); break;
          case 3: current->OnSprintInput(); break;
          case 4: current->RequestRappelFlip(); break;
          case 5: current->UseObstacle(nullptr, {static_cast<bool>(which & 8), {}, {0, 1, 1}, {0, 0, 2}}); break;
          case 6: current->OnLeftGround(); break;
        }
        break;
      }
      case 6: {
        const uint8_t flags = Read<uint8_t>(p, end);
        in.StandRequest = flags & 1;
        in.CrouchRequest = flags & 2;
        in.ProneRequest = flags & 4;
        in.JumpPress = flags & 8;
        in.FlipRequest = flags & 16;
        in.MoveMode = (flags >> 5) % 5;
        break;
      }
      case 7: agent->SetGrounded(Read<uint8_t>(p, end) % 2); break;
      case 8: states->knockDown.Enter(Read<uint8_t>(p, end)); break;
      default:
        now += static_cast<float>(Read<uint8_t>(p, end)) / 32.0f;
        session.GetClock().SetTime(now);
        session.GetTimeline().AdvanceTo(now);
        agent->TickAgent();
        break;
    }
    Check(agent->GetCurrentMovementState() != nullptr);
    Check(states->machine.GetPending() == nullptr);
  }
  in.ResetAll();
  agent->Release();
  c->Destroy();
  session.ClearTimeline();
  return 0;
}
