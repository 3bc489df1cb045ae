/*
 * Keeps the objective sites, the current site and the device state, and turns their changes into
 * hints, sounds and events for the local team. SetActiveSites attaches sites to their markers and
 * publishes them; later states enter through OnSiteState, which passes them to the site and works
 * out whether all active sites have one. SetState handles the device's own transitions. The
 * session reads the controller and the shared event counter on a phase change to pick its
 * announcement. Team 1 gets the attacker's side, team 2 the defender's.
 */
#include "battle/modes/ObjectiveController.h"

#include <algorithm>
#include <string>

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/audio/BattleAudio.h"
#include "battle/commands/CommandCenter.h"
#include "battle/modes/ObjectiveEventCounter.h"
#include "battle/ports/Hints.h"
#include "battle/ports/Texts.h"
#include "battle/ports/Views.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "config/ConfigTables.h"
#include "config/tables/map_tables.gen.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "net/lobby/NetworkManager.h"
#include "platform/SoundIds.h"
#include "session/AppHooks.h"
#include "settings/BattleSettings.h"
#include "settings/ConfigText.h"

namespace kestrel::battle {

namespace {

constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kRed{1, 0, 0, 1};
constexpr engine::Color kBlack{0, 0, 0, 1};

const settings::BattleSettings::ObjectiveGroup& Settings() {
  return settings::BattleSettings::GetInstance().ObjectiveSettings;
}

void Hint(int id) { battle::Hints::Show(id); }
void HintWith(int id, const std::string& arg) { battle::Hints::ShowWithArgs(id, {arg}); }
void Sound(int entry) { BattleAudio::PlayOnDefault(platform::SoundEventIds::Get(entry)); }
void Voice(int entry, float seconds) {
  BattleAudio::Announce(static_cast<int32_t>(platform::SoundEventIds::Get(entry)), 0, seconds);
}

// Null while no controller exists; callers have to check.
ObjectiveController* LiveController() {
  return ObjectiveController::Exists() ? ObjectiveController::GetInstance().get() : nullptr;
}

// States 2 and 3 count as engaged; a null controller does not.
bool IsEngaged(const ObjectiveController* controller) {
  return controller && (controller->GetState() == 2 || controller->GetState() == 3);
}

// Empty without a battle context. An empty phase compares unequal to any number, so callers can
// test it directly.
std::optional<int32_t> Phase() {
  BattleContext* context = ActiveBattle::GetContext();
  return context ? context->GetPhase() : std::nullopt;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// ---- sites ----

void ObjectiveSite::Start() {
  // An index outside the colour list leaves colour_ as it was.
  const auto& colours = Settings().Colours;
  if (ColourIndex >= 0 && ColourIndex < static_cast<int32_t>(colours.size()))
    colour_ = colours[static_cast<size_t>(ColourIndex)];
}

void ObjectiveSite::Attach(const engine::Ref<engine::Transform>& anchor, const std::string& label) {
  label_ = label;
  // The anchor moves under the site's marker parent, not the other way round. Without an anchor
  // the site still becomes active with its label.
  if (anchor) anchor->SetParent(MarkerParent, false);
  active_ = true;
}

void ObjectiveSite::ApplyState(uint8_t kind, bool quiet) {
  // Stored before the events below, so a listener that asks the site already finds the new state.
  stateKind_ = kind;
  const int team = ObjectiveController::LocalTeam();
  if (active_) {
    if (BattleContext* context = ActiveBattle::GetContext()) context->RaiseSiteStateChanged(kind, quiet);
    if (BattleSession* session = ActiveBattle::GetSession()) session->OnObjectiveSiteState(kind, quiet);
    ObjectiveEventCounter& counter = ObjectiveEventCounter::GetInstance();
    // Counted for quiet states as well, and again for a repeated state of the same site.
    // ObjectiveSession picks a phase 2 sound by this count.
    counter.SetCount(counter.GetCount() + 1);
    // Quiet holds back the hint and the sound; the events and the count have already happened.
    if (quiet) return;
    if (team == 2) {
      HintWith(kDefenderHint, label_);
      Sound(kDefenderSound);
    } else if (team == 1) {
      HintWith(kAttackerHint, label_);
      Voice(kAttackerVoice, kAttackerVoiceSeconds);
    }
    return;
  }
  if (team != 1 || quiet) return;
  // Uses Name because the label is given in Attach, which an inactive site has not been through.
  HintWith(kInactiveHint, Name);
  for (size_t i = 0; i < kVoicedNames.size(); ++i) {
    if (Name == kVoicedNames[i]) {
      // The voice lines lie in the order of kVoicedNames: a match at index 2 plays
      // kFirstNamedVoice + 2. A name not in the list gets the hint alone.
      Voice(kFirstNamedVoice + static_cast<int>(i), kNamedVoiceSeconds);
      break;
    }
  }
}

bool ObjectiveSite::IsShownToLocalTeam() const {
  const bool devicePhase = Phase() == ObjectiveController::kDevicePhase;
  if (ObjectiveController::LocalTeam() == 1) {
    // Team 1 sees an inactive site until it has a state; an active one stays visible. In the
    // device phase it sees neither.
    if (!active_ && HasState()) return false;
    return !devicePhase;
  }
  // Team 0 takes this path too, not just team 2.
  if (!active_) return false;
  if (!devicePhase) return true;
  ObjectiveController* controller = LiveController();
  // In the device phase an active site stays visible until the controller has both a device and
  // its state.
  return !controller || !controller->GetDevice() || !controller->HasDeviceState();
}

std::string ObjectiveSite::GetStatusText() const {
  const ObjectiveController* controller = LiveController();
  const bool engaged = IsEngaged(controller);
  const bool current = controller && controller->GetCurrentSite() == this;
  switch (ObjectiveController::LocalTeam()) {
    case 0:
      return {};
    case 1:
      if (engaged) return battle::Texts::Get(current ? kTextHere : kTextElsewhere);
      return battle::Texts::Get(HasState() ? kTextElsewhere : kTextOpen);
    case 2:
      if (!engaged) return battle::Texts::Get(kTextDefend);
      // The controller cannot be null here, since engaged is true just for an existing one.
      if (controller->GetDevice() && controller->HasDeviceState())
        return battle::Texts::Get(current ? kTextHere : kTextDefend);
      // Until the device and its state are known, the current site and the others show the same
      // text, so team 2 does not learn which one is meant.
      return battle::Texts::Get(kTextEngagedNoDevice);
    default:
      ObjectiveController::ReportUnknownTeam(ObjectiveController::LocalTeam());
      return {};
  }
}

bool ObjectiveSite::ContainsPoint(const engine::Vector3& point) {
  // Collected on the first query and kept, so colliders added later are not seen. Without a game
  // object the empty list is kept as well and the answer stays false.
  if (!colliders_) {
    colliders_.emplace();
    colliders_->reserve(4);
    if (engine::GameObject* go = gameObject().get())
      for (auto& collider : go->GetComponentsInChildren<engine::Collider>(true)) colliders_->push_back(collider);
  }
  return std::any_of(colliders_->begin(), colliders_->end(), [&](const engine::Ref<engine::Collider>& collider) {
    if (!collider) return false;
    const engine::Vector3 closest = collider->ClosestPoint(point);
    // Relies on ClosestPoint returning a point inside the collider unchanged, hence the exact
    // comparison. For a box from 0 to 2 on x, x = 1 comes back as 1 and counts as inside, while x
    // = 3 comes back as 2 and does not.
    return closest.x == point.x && closest.y == point.y && closest.z == point.z;
  });
}

engine::Vector3 ObjectiveSite::GetPosition() const {
  return MarkerParent ? MarkerParent->position() : engine::Vector3();
}

std::optional<std::string> ObjectiveSite::GetDisplayName() const {
  const config::ConfigTable53* table = config::ConfigTables::GetConfigTable53().get();
  const config::ConfigRow53* row = table ? table->GetRow(TextKey) : nullptr;
  if (!row) return std::nullopt;
  return settings::ConfigText::GetRowText(*row);
}

engine::Color ObjectiveSite::GetDefaultColour() { return Settings().DefaultColour; }

void ObjectiveSite::FillViewRecord(SiteViewRecord& record) const {
  // Without a view point the record keeps the position and rotation the caller put there.
  if (ViewPoint) {
    record.position = ViewPoint->position();
    record.rotation = ViewPoint->rotation();
  }
  record.viewValue = Settings().ViewValue;
  record.first = 0;
  record.second = 0;
}

// ---- the controller ----

int ObjectiveController::LocalTeam() {
  // Team 0 stands for no local agent or no character yet.
  IBattleAgent* local = BattleSession::GetLocalAgent();
  IBattleCharacter* character = local ? local->GetCharacter() : nullptr;
  return character ? character->GetTeamId() : 0;
}

void ObjectiveController::ReportUnknownTeam(int team) {
  // The text and colour getters can come here on each call, so one log line is written in all, for
  // the first unknown team.
  static bool reported = false;
  if (reported) return;
  reported = true;
  Log::ErrorFormat("ObjectiveController: local team {0} has no objective text or colour", team);
}

void ObjectiveController::SetActiveSites(const std::vector<uint32_t>& ids) {
  // One slot per id, replacing the earlier list. An id without a site or an anchor leaves its slot
  // empty: with ids {7, 9} and no site 9, the second slot stays empty and OnSiteState cannot find
  // all active sites to have a state.
  activeSites_.emplace(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    auto it = std::find_if(Sites.begin(), Sites.end(), [&](const engine::Ref<ObjectiveSite>& site) {
      return site && static_cast<uint32_t>(site->SiteId) == ids[i];
    });
    if (it == Sites.end()) continue;
    // Anchors go by the position in the id list, so an id without a site still uses up its anchor.
    if (i >= Anchors.size()) {
      Log::ErrorFormat("ObjectiveController: site {0} has no marker anchor ({1} in the scene); skipped", ids[i],
                       Anchors.size());
      continue;
    }
    (*it)->Attach(Anchors[i], i == 0 ? kFirstLabel : kOtherLabel);
    (*activeSites_)[i] = *it;
  }
  // Comes after the loop so that the views opened there find the labels and markers in place.
  RegisterSites();
}

void ObjectiveController::RegisterSites() {
  BattleContext* context = ActiveBattle::GetContext();
  if (!context) return;
  std::vector<std::pair<ecs::PackedId, BattleContext::ObjectRef>> list;
  list.reserve(Sites.size());
  for (const auto& site : Sites) {
    if (!site) continue;
    ObjectiveSite* raw = site.get();
    // The empty deleter makes this a reference that owns nothing; the site's lifetime stays with
    // the scene, and the context must not use it beyond that.
    list.emplace_back(ecs::PackedId::FromInt64(raw->SiteId), BattleContext::ObjectRef(raw, [](ObjectiveSite*) {}));
  }
  // Published before the script event and the view, so that both find the list. The controller
  // follows in the same order.
  context->PublishSites(std::move(list));
  session::AppHooks::SendScriptEvent(kSitesEvent, {});
  battle::Views::Open(kSitesView, kViewLayer, std::any());
  context->PublishSiteController(BattleContext::ObjectRef(this, [](ObjectiveController*) {}));
  session::AppHooks::SendScriptEvent(kControllerEvent, {});
  battle::Views::Open(kSiteControllerView, kViewLayer, std::any());
}

void ObjectiveController::SetCurrentSite(uint32_t id) {
  // An id that is not among the active sites leaves no current site, yet the event is still raised
  // with that id.
  currentSite_ = nullptr;
  if (activeSites_)
    for (const auto& site : *activeSites_)
      if (site && static_cast<uint32_t>(site->SiteId) == id) currentSite_ = site;
  OnCurrentSiteChanged.Raise(id);
}

void ObjectiveController::OnSiteState(uint32_t id, uint8_t kind, bool quiet) {
  auto it = std::find_if(Sites.begin(), Sites.end(), [&](const engine::Ref<ObjectiveSite>& site) {
    return site && static_cast<uint32_t>(site->SiteId) == id;
  });
  if (it == Sites.end()) {
    allActiveHaveState_ = false;
    return;
  }
  ObjectiveSite* s = it->get();
  s->ApplyState(kind, quiet);
  OnSiteStateReceived.Raise(kind);
  if (s->IsActive()) {
    // An empty slot counts as a site without a state, so it keeps this false.
    bool all = true;
    if (activeSites_)
      for (const auto& site : *activeSites_)
        if (!site || !site->HasState()) all = false;
    for (const auto& u : Sites) {
      if (!u || u.get() == s || u->HasState()) continue;
      // Sites whose names contain one another are left alone. After a state for "A", a stateless
      // "A1" is skipped while a stateless "B" gets ClearState.
      if (Contains(u->Name, s->Name) || Contains(s->Name, u->Name)) continue;
      u->ClearState();
    }
    allActiveHaveState_ = all;
    return;
  }
  for (const auto& u : Sites) {
    if (!u || u.get() == s || u->HasState()) continue;
    // Tested in one direction here: after a state for an inactive "A1", a stateless "A" gets
    // ClearState but "A2" does not.
    if (Contains(s->Name, u->Name)) u->ClearState();
  }
  allActiveHaveState_ = false;
}

void ObjectiveController::ApplyServerState(int32_t state) {
  // Read before SetSelfValue, so that the transition still carries the old state if that call
  // changes it.
  const int32_t previous = state_;
  CommandCenter::SetSelfValue(this, state);
  StateTransition.Raise(previous, state);
}

void ObjectiveController::SetValueAndSend(ObjectiveController& controller, int32_t state) {
  CommandCenter::SetSelfValue(&controller, state);
  // With a sender of another type, or none, the value is set locally and nothing is sent.
  if (auto* sender = dynamic_cast<RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
    sender->SendSingleInt(state);
}

void ObjectiveController::SetState(int32_t next) {
  const int32_t previous = state_;
  state_ = next;
  BattleSession* session = ActiveBattle::GetSession();
  // A rewinding session gets no hints or sounds, but the state and both events below still go
  // through. No session counts as not rewinding.
  if (!(session && session->IsRewinding())) {
    const bool attacker = LocalTeam() == 1;
    if (next == 5) {
      if (attacker) {
        Hint(kArmedHintA);
        Hint(kArmedHintB);
        Sound(kArmedSound);
      }
    } else if (next == 1) {
      if (attacker) {
        Hint(kCarriedHint);
        Sound(kCarriedSound);
      }
    } else if (next == 0 && previous == 1) {
      // State 0 depends on where it came from: from 1 it hides the carried hint, from 5 it
      // announces the defusal, and from other states it shows nothing.
      if (attacker) battle::Hints::Hide(kCarriedHint);
    } else if (next == 0 && previous == 5) {
      if (attacker) {
        Hint(kDefusedHintA);
        Hint(kDefusedHintB);
        Sound(kDefusedSound);
      }
      // Outside the team check, so it plays for both sides, at the device's position.
      BattleAudio::PlayAt(kDefusedSlot, platform::SoundEventIds::Get(kDefusedPositionalSound), devicePosition_);
    }
  }
  // Raised last, when state_ already holds the new value.
  StateChanged.Raise();
  OnStateChanged.Raise(next);
}

ecs::PackedId ObjectiveController::GetCurrentSiteId() const {
  // Id 0 stands for no current site.
  return ecs::PackedId::FromInt64(currentSite_ ? currentSite_->SiteId : 0);
}

engine::Vector3 ObjectiveController::GetCurrentSitePosition() const {
  return currentSite_ ? currentSite_->GetPosition() : engine::Vector3();
}

std::optional<std::string> ObjectiveController::GetCurrentSiteStatusText() const {
  if (!currentSite_) return std::nullopt;
  return currentSite_->GetStatusText();
}

std::optional<std::string> ObjectiveController::GetCurrentSiteLabel() const {
  if (!currentSite_) return std::nullopt;
  return currentSite_->GetLabel();
}

engine::Color ObjectiveController::GetCurrentSiteColour() const {
  // The shared default colour, not the colour Start picked for the site; black means there is no
  // current site.
  return currentSite_ ? ObjectiveSite::GetDefaultColour() : kBlack;
}

bool ObjectiveController::IsDeviceTracked() const {
  return device_ && Phase() == kDevicePhase && currentSite_;
}

float ObjectiveController::GetPhaseProgress() {
  BattleContext* context = ActiveBattle::GetContext();
  // The duration check also keeps the division below from dividing by zero.
  if (!context || context->GetPhase() != kDevicePhase || context->GetPhaseDuration() <= 0) return 0;
  // With a duration of 40 and 10 remaining the result is 1 - 10 / 40 = 0.75.
  return 1.0f - context->GetRemainingTime() / context->GetPhaseDuration();
}

engine::Color ObjectiveController::GetStateColour() {
  const int team = LocalTeam();
  // Team 0 is an expected case and is not reported, unlike other numbers outside 1 and 2.
  if (team == 0) return kWhite;
  if (team != 1 && team != 2) {
    ReportUnknownTeam(team);
    return kWhite;
  }
  if (IsEngaged(LiveController())) {
    // The curve read at the current time blends from white at 0 to red at 1, which makes the
    // colour blink; 0.25 gives {1, 0.75, 0.75, 1}.
    const float t = Settings().BlinkCurve.ToCurve().Evaluate(engine::Time::time());
    return {kWhite.r + (kRed.r - kWhite.r) * t, kWhite.g + (kRed.g - kWhite.g) * t,
            kWhite.b + (kRed.b - kWhite.b) * t, kWhite.a + (kRed.a - kWhite.a) * t};
  }
  return team == 1 ? kWhite : kRed;
}

bool ObjectiveController::ContainsPoint(const engine::Vector3& point) {
  // Before SetActiveSites has run no point counts as inside; sites that are not active are not
  // tested.
  if (!activeSites_) return false;
  return std::any_of(activeSites_->begin(), activeSites_->end(),
                     [&](const engine::Ref<ObjectiveSite>& site) { return site && site->ContainsPoint(point); });
}

// ---- the session ----

void ObjectiveSession::Register() {
  RegisterClass(kKind, [](BattleContext* context) { return std::make_unique<ObjectiveSession>(context); });
}

void ObjectiveSession::OnPhaseChanged(std::optional<int> previous) {
  // The base class handles the change first; the announcements below come on top of it.
  BattleSession::OnPhaseChanged(previous);
  const std::optional<int32_t> phase = Phase();
  if (!phase) return;
  const int team = ObjectiveController::LocalTeam();
  ObjectiveController* controller = LiveController();
  const bool all = controller && controller->GetAllActiveSitesHaveState();
  // Team 0 and phases not named in this chain announce nothing.
  if (*phase == 1 && team == 2) {
    Hint(68);
    Sound(346);
  } else if (*phase == 1 && team == 1) {
    Hint(69);
    Sound(373);
  } else if (*phase == 2 && team == 2) {
    Hint(70);
    // Team 2 hears 376 when all active sites have a state, 377 when at least one state was
    // counted, and 378 when none was; the hint is the same in all three cases.
    Sound(all ? 376 : ObjectiveEventCounter::GetInstance().GetCount() >= 1 ? 377 : 378);
  } else if (*phase == 2 && team == 1) {
    // Team 1 is told just whether all active sites have a state; a missing controller counts as
    // no.
    Hint(all ? 71 : 87);
    Sound(all ? 375 : 374);
  } else if (*phase == ObjectiveController::kDevicePhase && team == 1) {
    Hint(74);
    Hint(75);
    Sound(370);
  } else if (*phase == ObjectiveController::kDevicePhase && team == 2) {
    Hint(76);
    Hint(77);
    Sound(371);
  }
}

ObjectiveSite* ObjectiveSession::GetObjectiveSite() const {
  ObjectiveController* controller = LiveController();
  // Null without a controller as well as without a current site.
  return controller ? controller->GetCurrentSite() : nullptr;
}

bool ObjectiveSession::IsInsideObjective(const engine::Vector3& point) const {
  ObjectiveController* controller = LiveController();
  return controller && controller->ContainsPoint(point);
}

}  // namespace kestrel::battle
