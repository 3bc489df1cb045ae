/*
 * Keeps debug events of the battle and shows where buffs come from. Both record methods look up
 * the local player's character on each call and append one record with the frame and, where a
 * position is known, the distance to that character. LabelBuffs turns each buff's owner id into a
 * position through the current battle and hands the text to the hook. The overlay's switch and
 * listener lists share nothing with the recorder.
 */
#include "battle/debug/DebugRecorder.h"

#include <algorithm>

#include "battle/BattleContext.h"
#include "battle/buffs/BuffSet.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "config/tables/buff_tables.gen.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace kestrel::battle {

namespace {
/// The local player's character, or null without a battle or one.
IBattleCharacter* LocalCharacter() {
  BattleContext* context = ActiveBattle::GetContext();
  IBattleAgent* agent = context ? context->GetLocalAgent() : nullptr;
  return agent ? agent->GetCharacter() : nullptr;
}
}  // namespace

void DebugRecorder::RecordObjectEvent(const engine::Ref<engine::GameObject>& object, uint64_t value) {
  IBattleCharacter* local = LocalCharacter();
  if (!local) return;
  DebugRecord r;
  r.kind = 1;
  r.object = object;
  r.value = value;
  r.frame = engine::Time::frameCount();
  if (engine::GameObject* go = object.get()) {
    r.point = go->transform()->position();
    r.distance = engine::Vector3::Distance(local->GetPosition(), r.point);
  }
  records_.push_back(r);
}

void DebugRecorder::RecordPointEvent(uint64_t value, const engine::Vector3& point) {
  IBattleCharacter* local = LocalCharacter();
  if (!local) return;
  DebugRecord r;
  r.value = value;
  r.point = point;
  r.frame = engine::Time::frameCount();
  r.distance = engine::Vector3::Distance(local->GetPosition(), point);
  records_.push_back(r);
}

DebugOverlay::TextHook& DebugOverlay::DebugText() {
  static TextHook hook;
  return hook;
}

void DebugOverlay::LabelBuffs(const BuffSet& buffs) {
  BattleContext* context = ActiveBattle::GetContext();
  BattleSession* session = ActiveBattle::GetSession();
  int placed = 0;
  for (const auto& [id, buff] : buffs.GetBuffs()) {
    const ecs::PackedId source = buff.GetOwnerId();
    const uint64_t raw = source.ToUInt64();
    // The kind sits above bit 53 and a character's slot in bits 32 to 39, so (10 << 54) | (3 <<
    // 32) gives kind 10 and slot 3.
    const int kind = static_cast<int>(raw >> 54);
    std::optional<engine::Vector3> at;
    if (kind == 9 && context) {
      if (ISceneItem* item = context->FindSelectableItem(source)) at = item->GetItemPosition();
    } else if (kind == 10 && session) {
      if (IBattleCharacter* c = session->FindCharacter(static_cast<int>((raw >> 32) & 0xFF))) at = c->GetPosition();
    }
    // A source that cannot be found is skipped before the count rises, so it leaves no gap: the
    // third label placed is raised 0.2, whichever sources the first two had.
    if (!at) continue;
    const std::string name = buff.GetConfig() ? buff.GetConfig()->GetColumn1() : std::to_string(buff.GetData().ConfigId);
    if (DebugText()) DebugText()(*at + engine::Vector3(0, 0.1f * static_cast<float>(placed), 0),
                                 name + " " + std::to_string(buff.GetCurrentValue()), engine::Color::green());
    ++placed;
  }
}

void DebugOverlay::SetEnabled(bool on) {
  enabled_ = on;
  // Each list is copied just before its round, so a listener may add or remove listeners of its
  // own event; one removed midway is still called this time.
  const auto listeners = eventA_;
  for (const auto& [token, listener] : listeners)
    if (listener) listener(on);
  const auto others = eventB_;
  for (const auto& [token, listener] : others)
    if (listener) listener();
}

int DebugOverlay::add_EventA(std::function<void(bool)> listener) {
  // Both events draw tokens from one counter, so a token passed to the other event's remove method
  // matches nothing.
  eventA_.emplace_back(nextToken_, std::move(listener));
  return nextToken_++;
}

void DebugOverlay::remove_EventA(int token) {
  std::erase_if(eventA_, [token](const auto& e) { return e.first == token; });
}

int DebugOverlay::add_EventB(std::function<void()> listener) {
  eventB_.emplace_back(nextToken_, std::move(listener));
  return nextToken_++;
}

void DebugOverlay::remove_EventB(int token) {
  std::erase_if(eventB_, [token](const auto& e) { return e.first == token; });
}

}  // namespace kestrel::battle
