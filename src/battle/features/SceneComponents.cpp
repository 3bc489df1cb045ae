/*
 * Timed and triggered behaviour for scene objects. The cooldown and both sound players add up or
 * run down frame time and act when a limit is passed. The zone announcer instead waits for
 * physics: in Awake it has a forwarder take over its box, and an entering object's tags then
 * travel from the trigger through Entered to OnEnter, which broadcasts the zone's name.
 * LoopingSoundEmitter needs Start before its first step, because the sound id is looked up there.
 */
#include "battle/features/SceneComponents.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/BattleNotice.h"
#include "battle/RequestSender.h"
#include "battle/audio/BattleAudio.h"
#include "battle/ports/Texts.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "world/grid/PointObserver.h"
#include "engine/Text.h"
#include "net/lobby/NetworkManager.h"
#include "platform/SoundEngine.h"

namespace kestrel::settings {

// ---------------------------------------------------------------- cooldown

bool RequestCooldown::Send(int kind) {
  // Checked before the wait, so a kind out of range is refused without a tip. The top kind gives
  // 151 + 104 = 255, the largest byte.
  if (kind < 0 || kind > kMaxKind) {
    Log::Error("RequestCooldown.Send: request kind " + std::to_string(kind) + " is outside 0 to 151");
    return false;
  }
  if (remaining > 0) {
    const float shown = std::max(remaining, 0.1f);
    const std::string text = engine::Format(battle::Texts::Get(kWaitTextId), {engine::FormatArg(shown)});
    battle::BattleNotice notice;
    notice.kind = battle::BattleNotice::kMessageKind;
    // The local team is filled in only if agent, character and spawn info all exist; otherwise the
    // notice keeps its default value and is still raised.
    if (battle::IBattleAgent* agent = battle::BattleSession::GetLocalAgent()) {
      battle::IBattleCharacter* character = agent->GetCharacter();
      const battle::CharacterSpawnInfo* spawn = character ? character->GetSpawnInfo() : nullptr;
      if (spawn) notice.value = spawn->GetTeamId();
    }
    if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->RaiseFeedEntry(notice, text);
    Log::Info(text);
    return false;
  }
  // The cast gives null both for no sender and for a sender of another type, so one test covers
  // both.
  auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
  if (!sender) {
    Log::Error("RequestCooldown.Send: there is no battle channel; request " + std::to_string(kind) + " not sent");
    return false;
  }
  sender->SendMessage670(kind);
  remaining = cooldown;
  return true;
}

void RequestCooldown::Tick(float delta) {
  if (remaining > 0)
    remaining -= delta;
  else
    remaining = 0;
}

bool RequestCooldown::IsReady() const { return std::fabs(remaining) < 0.001f; }

void RequestCooldown::Update() { Tick(engine::Time::deltaTime()); }

// ---------------------------------------------------------------- sounds

void LoopingSoundEmitter::Start() { eventId = platform::SoundIdFromName(eventName); }

// The time past the interval is discarded. With an interval of 1, 0.9 gathered and a step of 0.3,
// it plays at 1.2 and restarts from 0. Reaching the interval exactly does not play yet.
void LoopingSoundEmitter::Step(float delta) {
  accumulated += delta;
  if (accumulated > interval) {
    accumulated = 0;
    battle::BattleAudio::Play(eventId, gameObject());
    ++PlayCount();
  }
}

int& LoopingSoundEmitter::PlayCount() {
  static int count = 0;
  return count;
}

void PeriodicSound::Step(float delta) {
  accumulated += delta;
  // Plays at most once per step and keeps the rest: 1.2 leaves 0.2 for an interval of 1, while 3.5
  // leaves 2.5, which is played off over the next steps. Without an emitter the time goes on
  // gathering.
  if (accumulated > interval && emitter) {
    battle::BattleAudio::Play(static_cast<uint32_t>(eventId), emitter);
    accumulated -= interval;
  }
}

// ---------------------------------------------------------------- zones

engine::Ref<TypedTriggerForwarder> TypedTriggerForwarder::Attach(const engine::Ref<engine::BoxCollider>& box,
                                                                 Types types) {
  // Both checks come before any change, so a refused box leaves the object as it was.
  if (!box) {
    Log::Error("TypedTriggerForwarder: no box collider to take over");
    return {};
  }
  engine::Ref<engine::GameObject> owner = box->gameObject();
  if (!box->isTrigger()) {
    Log::Error("TypedTriggerForwarder: the box collider of '" + owner->name() + "' is not a trigger");
    return {};
  }
  engine::Ref<engine::BoxCollider> copy = owner->AddComponent<engine::BoxCollider>();
  copy->SetCenter(box->center());
  copy->SetSize(box->size());
  copy->SetIsTrigger(true);
  // With the original left on, one entry would touch two trigger boxes on the same object.
  box->SetEnabled(false);
  engine::Ref<TypedTriggerForwarder> forwarder = owner->AddComponent<TypedTriggerForwarder>();
  forwarder->types_ = std::move(types);
  return forwarder;
}

void TypedTriggerForwarder::OnTriggerEnter(engine::Collider& other) {
  // The search goes up the parents, so a collider on a child part still finds the tags of the
  // whole object. Objects without tags are ignored.
  engine::Ref<world::ObserverTagSet> report = other.gameObject()->GetComponentInParent<world::ObserverTagSet>();
  if (!report) return;
  const Types& theirs = report->Tags();
  const bool listed = std::any_of(theirs.begin(), theirs.end(), [this](const std::string& type) {
    return std::find(types_.begin(), types_.end(), type) != types_.end();
  });
  // Handlers get the entering object's full tag list, not just the matching tags, and are called
  // once however many match.
  if (listed) Entered.Raise(theirs);
}

void ZoneAnnouncer::Awake() {
  // The name is copied here, so renaming the object later does not change what is announced.
  zoneName_ = gameObject()->name();
  engine::Ref<TypedTriggerForwarder> forwarder =
      TypedTriggerForwarder::Attach(GetComponent<engine::BoxCollider>(), {kTypeA, kTypeB});
  if (!forwarder) return;
  // The announcer may be removed while its object (and the forwarder) stays.
  forwarder->Entered.Add([self = engine::Ref<ZoneAnnouncer>(this)](const std::vector<std::string>& types) {
    if (self) self->OnEnter(types);
  });
}

void ZoneAnnouncer::OnEnter(const std::vector<std::string>& types) const {
  auto has = [&types](const char* type) { return std::find(types.begin(), types.end(), type) != types.end(); };
  // An object carrying both types is announced and counted once, as the first type.
  if (has(kTypeA)) {
    ++Announced().first;
    EventMessenger::Broadcast<std::string>(EventIds::At(kTypeAEvent), zoneName_, true);
  } else if (has(kTypeB)) {
    ++Announced().second;
    EventMessenger::Broadcast<std::string>(EventIds::At(kTypeBEvent), zoneName_, true);
  }
}

std::pair<int, int>& ZoneAnnouncer::Announced() {
  static std::pair<int, int> count;
  return count;
}

}  // namespace kestrel::settings
