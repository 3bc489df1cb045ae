/*
 * Writes the server's tuning pushes into the shared row override cache and, for the display id,
 * onto the characters of a running battle. Install registers one route per message id. A slot push
 * finds its binding in the table once, at registration; when the message arrives its value is
 * converted, stored and, for the three motion speeds, copied to a named override. Weapon and buff
 * changes are gathered into an override struct and applied only if no field was refused, so a bad
 * field cannot leave a row half changed. A process-wide tally counts the buff changes and restores
 * the cache accepted.
 */
#include "battle/routing/TuningHandlers.h"

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "character/core/Character.h"
#include "character/core/CharacterValues.h"
#include "core/Log.h"
#include "core/NumericCast.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_tuning.gen.h"
#include "settings/RowOverrideCache.h"

namespace kestrel::battle::routing {

namespace {

using C = TuningHandlers::Conversion;

// The pushes that write slots, in slot order: slots 1 to 12, then 14 to 44.
constexpr TuningHandlers::Binding kBindings[] = {
    {1000001, 1, C::Float},   {1000002, 2, C::Float},   {1000003, 3, C::Float},   {1000004, 4, C::Float},
    {1000005, 5, C::Float},   {1000006, 6, C::Float},   {1000007, 7, C::Float},   {1000008, 8, C::Float},
    {1000009, 9, C::Float},   {1000010, 10, C::Float},  {1000011, 11, C::Float},  {1000013, 12, C::Float},
    {1000014, 14, C::Flag},   {1000015, 15, C::Float},  {1000016, 16, C::Float},  {1000018, 17, C::Float},
    {1000019, 18, C::Float},  {1000020, 19, C::Float},  {1000021, 20, C::Float},  {1000022, 21, C::Float},
    {1000023, 22, C::Float},  {1000024, 23, C::Float},  {1000032, 24, C::Mode},   {1000033, 25, C::Float},
    {1000034, 26, C::Float},  {1000035, 27, C::Float},  {1000036, 28, C::Float},  {1000037, 29, C::Float},
    {1000038, 30, C::Float},  {1000041, 31, C::Float},  {1000050, 32, C::FixedFour}, {1000051, 33, C::FixedFour},
    {1000052, 34, C::FixedFour}, {1000053, 35, C::FixedFour}, {1000054, 36, C::FixedFour}, {1000042, 37, C::Float},
    {1000043, 38, C::Float},  {1000044, 39, C::Float},  {1000047, 40, C::Float},  {1000048, 41, C::Float},
    {1000049, 42, C::Float},  {1000055, 43, C::Int},    {1000031, 44, C::Float},
};

// The generated bodies name their single field either Value or Field1; the choice is made at
// compile time, so one BindSlot serves both shapes.
template <class M>
auto ValueOf(const M& m) {
  if constexpr (requires { m.Data.Value; }) {
    return m.Data.Value;
  } else {
    return m.Data.Field1;
  }
}

/// Stores the push's value; false (logged by the cache or here) when it is refused.
bool Store(const TuningHandlers::Binding& b, double raw, bool flag) {
  settings::RowOverrideCache& cache = settings::RowOverrideCache::GetInstance();
  switch (b.conversion) {
    case C::Float: return cache.SetFloat(b.slot, static_cast<float>(raw));
    case C::Flag: return cache.SetFlag(b.slot, flag);
    // The division is done in double and narrowed once, after scaling.
    case C::FixedFour: return cache.SetFloat(b.slot, static_cast<float>(raw / 10000.0));
    // Goes through uint32_t because a double above the int32 range cannot be cast to int32_t
    // directly: 4294967295 becomes -1 here.
    case C::Int: return cache.SetInt(b.slot, static_cast<int32_t>(static_cast<uint32_t>(raw)));
    case C::Mode:
      // Checked before the cast, so 3 is logged and refused and never reaches the cache.
      if (raw < 0 || raw > 2) {
        Log::ErrorFormat("tuning push: mode {0} of slot {1} is not one of its three states; the slot is kept", raw,
                         b.slot);
        return false;
      }
      return cache.SetInt(b.slot, static_cast<int32_t>(raw));
  }
  return false;
}

// Registers the route of one slot push. The lambda keeps a pointer into the constant binding
// table, which lives as long as the process. A message type without a table row gets no route at
// all.
template <class M>
void BindSlot(BattleClient& client) {
  const TuningHandlers::Binding* binding = TuningHandlers::Find(M::MessageId);
  if (!binding) return;
  client.AddRoute(M::MessageId, [binding](std::unique_ptr<net::IBattleMessage>& message) {
    auto* m = dynamic_cast<M*>(message.get());
    if (!m) return;
    const auto value = ValueOf(*m).value;
    // The value is handed over both as a number and as a flag, and the binding's conversion
    // decides which of the two Store uses.
    const bool refused = !Store(*binding, static_cast<double>(value), static_cast<bool>(value));
    // Leaving here keeps the named speed overrides in step with their slots: a refused push
    // changes neither.
    if (refused) return;
    // The stance states read the three motion speeds by name: 1000002 stands for the speed row's
    // sprint column (3), 1000003 for its slow-move column (4), 1000001 for the standing one left.
    settings::RowOverrideCache& cache = settings::RowOverrideCache::GetInstance();
    if (binding->slot == 1) cache.RunSpeedOverride = cache.GetFloat(1);
    if (binding->slot == 2) cache.SprintSpeedOverride = cache.GetFloat(2);
    if (binding->slot == 3) cache.WalkSpeedOverride = cache.GetFloat(3);
  });
}

template <class... M>
void BindSlots(BattleClient& client) {
  (BindSlot<M>(client), ...);
}

// Registers a handler that needs only the message. The handler is copied into the route, and a
// message that is not of type M is ignored.
template <class M, class F>
void Route(BattleClient& client, F handler) {
  client.AddRoute(M::MessageId, [handler](std::unique_ptr<net::IBattleMessage>& message) {
    if (auto* m = dynamic_cast<M*>(message.get())) handler(*m);
  });
}

// Checks one optional field of a row change. An absent field gives an empty result and is no
// refusal; a value that is not finite sets the flag but is still returned, so the caller must test
// the flag before using the struct. The flag is never cleared here, which lets one flag collect
// the result of several fields.
std::optional<float> Finite(const std::optional<net::NetF32>& v, const char* what, bool& refused) {
  if (!v) return std::nullopt;
  if (!std::isfinite(v->value)) {
    Log::ErrorFormat("tuning push: {0} is not finite; the row change is refused", what);
    refused = true;
  }
  return v->value;
}

// Builds the whole weapon override before touching the cache. Fields the message leaves out stay
// empty in the struct, and one refused field drops the entire change.
void OnWeaponChange(const net::BattleMessage1000025& m) {
  const auto& d = m.Data;
  settings::WeaponOverride o;
  bool refused = false;
  o.WeaponId = static_cast<int32_t>(d.Field1.value);
  o.SpreadGrowth = Finite(d.Field2, "the spread growth", refused);
  o.Recoil = Finite(d.Field3, "the recoil", refused);
  o.BaseSpread = Finite(d.Field4, "the base spread", refused);
  o.MoveSpread = Finite(d.Field5, "the movement spread", refused);
  o.RecoilLimit = Finite(d.Field6, "the recoil limit", refused);
  o.AimDuration = Finite(d.Field7, "the aim duration", refused);
  // The wire carries the replaced count as a flag and the bar as floats; the row keeps ints.
  if (d.Field8) o.Magazine = d.Field8->value ? 1 : 0;
  // A bar that is present but has no items still sets an empty list, which differs from a message
  // without a bar.
  if (d.Field9) {
    std::vector<int32_t> bar;
    for (const auto& f : d.Field9->Items()) {
      const std::optional<int32_t> whole = IntInRange<int32_t>(f.value);
      if (!whole) {
        Log::ErrorFormat("tuning push: the bar value {0} is not a finite number in an int's range; the row change "
                         "is refused",
                         f.value);
        refused = true;
        // Ends only the bar loop; the range below is still checked, so its own error is logged
        // too.
        break;
      }
      bar.push_back(*whole);
    }
    // A bar cut short by a bad value also lands here, but the refused test below drops the
    // override with it.
    o.StatBar = std::move(bar);
  }
  o.Range = Finite(d.Field10, "the range", refused);
  if (refused) return;
  settings::RowOverrideCache::GetInstance().ApplyWeaponOverride(o);
}

// The one tally of the process, made on first use and shared by the change and restore handlers
// and BuffRows. Its counters are plain ints, which relies on the main thread rule.
TuningHandlers::BuffRowTally& BuffTally() {
  static TuningHandlers::BuffRowTally tally;
  return tally;
}

// Works like the weapon change: the float fields share one refused flag, the integer fields are
// cast without a check, and nothing is applied after a refusal.
void OnBuffChange(const net::BattleMessage1000027& m) {
  const auto& d = m.Data;
  settings::BuffOverride o;
  bool refused = false;
  o.BuffId = static_cast<int32_t>(d.Field1.value);
  o.EffectParam = Finite(d.Field2, "the effect value", refused);
  if (d.Field3) o.ObjectValue = static_cast<int32_t>(d.Field3->value);
  o.TimerSeconds = Finite(d.Field4, "the timer", refused);
  if (d.Field5) o.Value13 = static_cast<int32_t>(d.Field5->value);
  o.ShownAmount = Finite(d.Field6, "the shown amount", refused);
  o.GrowthRate = Finite(d.Field7, "the growth rate", refused);
  if (refused) return;
  // Counted only when the cache reports success, so refused changes do not show in the summary.
  if (settings::RowOverrideCache::GetInstance().ApplyBuffOverride(o)) ++BuffTally().changed;
}

}  // namespace

// A linear search over the constant table. The returned pointer stays valid for the whole process;
// null means the message writes no slot, as with 1000025.
const TuningHandlers::Binding* TuningHandlers::Find(uint32_t messageId) {
  for (const Binding& b : kBindings) {
    if (b.messageId == messageId) return &b;
  }
  return nullptr;
}

// The client is used only to register the routes; none of the handlers keeps a reference to it.
void TuningHandlers::Install(BattleClient& client) {
  using namespace net;
  // This list and the binding table must be kept together. A type listed here without a row is
  // skipped silently, and a row whose type is not listed here never receives its push.
  BindSlots<BattleMessage1000001, BattleMessage1000002, BattleMessage1000003, BattleMessage1000004,
            BattleMessage1000005, BattleMessage1000006, BattleMessage1000007, BattleMessage1000008,
            BattleMessage1000009, BattleMessage1000010, BattleMessage1000011, BattleMessage1000013,
            BattleMessage1000014, BattleMessage1000015, BattleMessage1000016, BattleMessage1000018,
            BattleMessage1000019, BattleMessage1000020, BattleMessage1000021, BattleMessage1000022,
            BattleMessage1000023, BattleMessage1000024, BattleMessage1000032, BattleMessage1000033,
            BattleMessage1000034, BattleMessage1000035, BattleMessage1000036, BattleMessage1000037,
            BattleMessage1000038, BattleMessage1000041, BattleMessage1000050, BattleMessage1000051,
            BattleMessage1000052, BattleMessage1000053, BattleMessage1000054, BattleMessage1000042,
            BattleMessage1000043, BattleMessage1000044, BattleMessage1000047, BattleMessage1000048,
            BattleMessage1000049, BattleMessage1000055, BattleMessage1000031>(client);
  Route<BattleMessage1000025>(client, &OnWeaponChange);
  Route<BattleMessage1000026>(client, [](const BattleMessage1000026& m) {
    settings::RowOverrideCache::GetInstance().RestoreWeapon(static_cast<int32_t>(m.Data.Field1.value));
  });
  Route<BattleMessage1000027>(client, &OnBuffChange);
  // A restore is tallied only when the cache returns true for the row.
  Route<BattleMessage1000028>(client, [](const BattleMessage1000028& m) {
    if (settings::RowOverrideCache::GetInstance().RestoreBuff(static_cast<int32_t>(m.Data.Field1.value)))
      ++BuffTally().givenBack;
  });
  // Leaves the buff tally alone: rows put back this way are not added to its givenBack count.
  Route<BattleMessage1000065>(client, [](const BattleMessage1000065&) { RestoreAll(); });
  Route<BattleMessage1000012>(client, [](const BattleMessage1000012& m) { ApplyDisplayId(m.Data.Field1.value); });
  // Stores nothing itself; it only has the cache raise its change notice.
  Route<BattleMessage1000017>(client, [](const BattleMessage1000017&) {
    settings::RowOverrideCache::GetInstance().RaiseOverridesChanged();
  });
}

TuningHandlers::BuffRowTally TuningHandlers::BuffRows() { return BuffTally(); }

// Works with or without a battle. The override is stored first, and the characters present now are
// then updated directly.
void TuningHandlers::ApplyDisplayId(uint32_t value) {
  // Only the low 16 bits count: 65541 (0x10005) gives id 5.
  const auto id = static_cast<int32_t>(value & 0xFFFF);
  settings::RowOverrideCache::GetInstance().SetDisplayIdOverride(id);
  BattleContext* context = ActiveBattle::GetContext();
  // Outside a battle the stored override is all there is to set.
  if (!context) return;
  const character::IdPair pair(id, 0);
  // Accepts a null agent, and skips an agent whose character is missing or is not a
  // character::Character.
  auto give = [&pair](IBattleAgent* agent) {
    if (auto* c = dynamic_cast<character::Character*>(agent ? agent->GetCharacter() : nullptr)) c->SetDisplayPair(pair);
  };
  IBattleAgent* local = context->GetLocalAgent();
  give(local);
  for (const auto& entry : context->GetPlayers()) {
    IBattleAgent* agent = entry.second;
    // The local player's proxy in the table shows the same character: given once.
    if (agent != local && !(local && agent && agent->GetCharacter() == local->GetCharacter())) give(agent);
  }
}

void TuningHandlers::RestoreAll() { settings::RowOverrideCache::RestoreAll(); }

}  // namespace kestrel::battle::routing
