// Received pose changes applied to a character and its agent on a live
// session. The input is a list of steps; the first byte of each picks it: a
// pose delta decoded by the battle decoder and applied through the commander,
// a state snapshot (flags, yaw, float, 32-bit value, integer), a blocked state
// as a remote report gives it, a clock step with an agent tick, going down, or
// a revive. Nothing may crash, the blocked state stays within 0 to 3 and the
// down progress within 0 to 1 while the clock is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/CharacterAgent.h"
#include "character/LiveCharacterBattle.h"
#include "character/core/CharacterCommander.h"
#include "net/battle/messages/data.gen.h"
#include "support/FuzzBytes.h"

namespace {

using namespace kestrel;

void Check(bool ok) { testing::FuzzCheck(ok); }

using World = character::testing::LiveCharacterBattle;

template <class T>
T Read(const uint8_t*& p, const uint8_t* end) {
  return testing::FuzzRead<T>(p, end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Kept to the end: the views its player holds outlive the pools their teardown would return to.
  static World& world = *new World;
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  auto made = world.MakeRemote(true);
  auto& c = made.character;
  character::CharacterAgent* agent = made.agent;
  Check(c != nullptr && agent != nullptr);

  float now = 1;
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  while (p < end) {
    const uint8_t op = *p++;
    switch (op % 6) {
      case 0: {
        const uint8_t length = Read<uint8_t>(p, end);
        const size_t n = std::min<size_t>(length, static_cast<size_t>(end - p));
        const std::vector<uint8_t> bytes(p, p + n);
        p += n;
        net::NetPoseDelta delta;
        net::DirectReader reader(bytes);
        if (delta.ReadDirect(reader)) agent->GetCommander()->ApplyPoseDelta(delta);
        break;
      }
      case 1: {
        const uint8_t flags = Read<uint8_t>(p, end);
        character::StateSnapshot snapshot;
        const float yaw = Read<float>(p, end);
        const float value = Read<float>(p, end);
        const uint32_t bits = Read<uint32_t>(p, end);
        const int32_t second = Read<int32_t>(p, end);
        if (flags & 1) snapshot.BodyPart = character::StateSnapshot::Body{yaw, value, bits};
        if (flags & 2) snapshot.SecondPart = second;
        agent->ApplyStateSnapshot(snapshot);
        break;
      }
      case 2:
        c->SetBlockedState(static_cast<int8_t>(Read<uint8_t>(p, end)));
        break;
      case 3:
        now += static_cast<float>(Read<uint8_t>(p, end)) / 32.0f;
        session.GetClock().SetTime(now);
        session.GetTimeline().AdvanceTo(now);
        agent->Tick();
        c->Update();
        c->SyncPose();
        break;
      case 4:
        agent->EnterDown(Read<int32_t>(p, end), Read<int32_t>(p, end), {});
        break;
      case 5:
        agent->Revive({}, 1, nullptr, {});
        break;
    }
    Check(c->GetBlockedState() >= 0 && c->GetBlockedState() <= 3);
    const float progress = c->GetDownProgress();
    Check(std::isnan(progress) || (progress >= 0 && progress <= 1));
  }
  agent->Release();
  c->Destroy();
  session.ClearTimeline();  // nothing recorded outlives the input (the command pools end first at exit)
  return 0;
}
