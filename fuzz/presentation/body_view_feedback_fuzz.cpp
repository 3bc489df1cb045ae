// Received hit, shot and kill data decoded by the battle decoder and handed
// to a character's full-body view while the session's focus follows it (so
// the view gives feedback). The input is a list of steps; the first byte of
// each picks it: a hit record (zone, kind, optional local point and normal)
// played on the view with a point and a direction; a received shots message
// with 0 to 4 end points raised on the battle context (an enemy, a team mate,
// the character itself or an unknown shooter); a kill message whose kind,
// position and optional part go to the down sequence; a revive; a clock step
// with an update. Nothing may crash, and the graph's death values stay in
// their ranges.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/Focus.h"
#include "character/LiveCharacterBattle.h"
#include "character/core/CharacterAgent.h"
#include "core/animgraph/ParamName.h"
#include "net/battle/messages/data.gen.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "presentation/graph/AnimGraph.h"
#include "presentation/views/CharacterBodyView.h"
#include "support/FuzzBytes.h"

namespace {

using namespace kestrel;

void Check(bool ok) { testing::FuzzCheck(ok); }

struct World : character::testing::LiveCharacterBattle {
  World() {
    battle::ActiveBattle::GetContext()->GetPlayers()[7] = &enemy;
    battle::ActiveBattle::GetContext()->GetPlayers()[8] = &mate;
  }
  character::testing::OtherPlayer enemy{7, 1}, mate{8, 0};
};

template <class T>
T Read(const uint8_t*& p, const uint8_t* end) {
  return testing::FuzzRead<T>(p, end);
}

/// The next length-prefixed run of bytes.
std::vector<uint8_t> Bytes(const uint8_t*& p, const uint8_t* end) {
  const uint8_t length = Read<uint8_t>(p, end);
  const size_t n = std::min<size_t>(length, static_cast<size_t>(end - p));
  std::vector<uint8_t> bytes(p, p + n);
  p += n;
  return bytes;
}

engine::Vector3 Vector(const uint8_t*& p, const uint8_t* end) {
  const float x = Read<float>(p, end);
  const float y = Read<float>(p, end);
  const float z = Read<float>(p, end);
  return {x, y, z};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Kept to the end: the views its player holds outlive the pools their teardown would return to.
  static World& world = *new World;
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  battle::BattleContext& context = *battle::ActiveBattle::GetContext();
  auto made = world.MakeRemote(true);
  auto& c = made.character;
  character::CharacterAgent* agent = made.agent;
  Check(c != nullptr && agent != nullptr);
  session.SetFocus(dynamic_cast<battle::IFocusTarget*>(agent));
  auto* view = dynamic_cast<presentation::CharacterBodyView*>(c->GetView());
  Check(view != nullptr);

  float now = 1;
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  while (p < end) {
    const uint8_t op = *p++;
    switch (op % 5) {
      case 0: {
        const std::vector<uint8_t> bytes = Bytes(p, end);
        net::BattleMessage38Data hit;
        net::DirectReader reader(bytes);
        if (!hit.ReadDirect(reader)) break;
        presentation::ViewHitRecord record;
        if (hit.LocalPoint && hit.LocalNormal) {
          record.HasLocal = true;
          record.LocalPoint = {hit.LocalPoint->X.value, hit.LocalPoint->Y.value, hit.LocalPoint->Z.value};
          record.LocalDirection = {hit.LocalNormal->X.value, hit.LocalNormal->Y.value, hit.LocalNormal->Z.value};
        }
        const engine::Vector3 point = Vector(p, end);
        const engine::Vector3 direction = Vector(p, end);
        c->PlayViewHit(static_cast<int32_t>(hit.Field3.value) - 2, record, point, direction);
        break;
      }
      case 1: {
        const uint8_t who = Read<uint8_t>(p, end);
        const std::vector<uint8_t> bytes = Bytes(p, end);
        net::BattleMessage20 shot;
        net::DirectReader reader(bytes);
        if (!shot.ReadDirect(reader)) break;
        static const int shooters[] = {7, 8, 1, 9};
        shot.Data.Field1.SetValue(shooters[who % 4]);
        std::vector<engine::Vector3> ends;
        for (int i = 0; i < (who >> 2) % 5; ++i) ends.push_back(Vector(p, end));
        context.RaiseRemoteShots(&shot, &ends);
        break;
      }
      case 2: {
        const std::vector<uint8_t> bytes = Bytes(p, end);
        net::BattleMessage51 kill;
        net::DirectReader reader(bytes);
        if (!kill.ReadDirect(reader)) break;
        const auto& k = kill.Data;
        c->StartDown(static_cast<int32_t>(k.Field4), k.Field6 ? static_cast<int32_t>(k.Field6->value) : 0xFFFF,
                     {k.Field5.X.value, k.Field5.Y.value, k.Field5.Z.value});
        break;
      }
      case 3:
        c->Revive({}, 1, nullptr, {});
        break;
      case 4:
        now += static_cast<float>(Read<uint8_t>(p, end)) / 32.0f;
        session.GetClock().SetTime(now);
        session.GetTimeline().AdvanceTo(now);
        c->Update();
        break;
    }
    if (AnimGraph* graph = view->GetGraph()) {
      const int kind = graph->GetInt(ParamName::ToId("DeathKind"));
      const int direction = graph->GetInt(ParamName::ToId("HitDirection"));
      Check(kind >= 0 && kind <= 2);
      Check(direction >= 0 && direction <= 3);
    }
  }
  session.SetFocus(nullptr);
  agent->Release();
  c->Destroy();
  session.ClearTimeline();  // nothing recorded outlives the input (the command pools end first at exit)
  return 0;
}
