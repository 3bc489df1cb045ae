/*
 * Runs an objective point from two sides: the variant switcher and messages write its state
 * through the Body and Rule adapters, and markers and routes read it through a Marker. The
 * adapters forward to the point and keep no state, so both sides meet in the same fields. Start
 * subscribes to the round event and files the marker with the battle, and OnDestroy undoes both.
 * Progress is not ticked: it is worked out on each read from a stored value, a time stamp and a
 * rate. Update only chooses which of two loops a selected point plays.
 */
#include "battle/features/ObjectivePoint.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/audio/BattleAudio.h"
#include "battle/ports/Hints.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "config/tables/map_tables.gen.h"
#include "core/Callback.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "net/lobby/ConnectionHolder.h"
#include "settings/BattleSettings.h"
#include "settings/ConfigText.h"
#include "battle/features/RouteGuide.h"
#include "battle/features/Zones.h"

namespace kestrel::settings {

namespace {

// With no text source set the result is an empty string, so callers need no check of their own.
std::string TextOf(int id) {
  ConfigText::TextSource source = ConfigText::GetTextSource();
  return source ? source(id) : std::string();
}

// The score event's own argument types: a listener of other types makes its broadcast throw.
Callback<uint32_t, bool> RoundListener(ObjectivePoint& point) {
  return Callback<uint32_t, bool>::Bind<&ObjectivePoint::OnRoundEvent>(point);
}

const engine::Color kRed{1, 0, 0, 1};
const engine::Color kWhite{1, 1, 1, 1};

}  // namespace

// Lives inside the point it refers to, so the plain reference cannot outlast its target. It exists
// as a separate class because names such as IsEnabled and SetEnabled mean "selected" here and
// "activated" in Rule.
class ObjectivePoint::Body final : public battle::IVariantBody {
 public:
  explicit Body(ObjectivePoint& point) : point_(point) {}
  engine::Vector3 GetAnchorPosition() const override { return point_.GetPosition(); }
  engine::Quaternion GetAnchorRotation() const override { return point_.GetRotation(); }
  bool IsEnabled() const override { return point_.IsSelected(); }
  void SetEnabled(bool enabled) override { point_.SetSelected(enabled); }
  float GetLevel() const override { return point_.GetProgress(); }
  void MarkInactive() override { point_.MarkAlternate(); }
  // A point has no run of its own to finish or start again.
  bool IsDone() const override { return true; }
  void RequestStart() override {}
  bool IsMarked() const override { return point_.IsActivated() || point_.alternate_; }
  battle::IVariantRule* GetRule() override { return &point_.GetVariantRule(); }

 private:
  ObjectivePoint& point_;
};

class ObjectivePoint::Rule final : public battle::IVariantRule {
 public:
  explicit Rule(ObjectivePoint& point) : point_(point) {}
  // The integer mode becomes the progress: a mode of 40 stores 40.0 and stamps the present time,
  // from which the rate then counts.
  void SetMode(int32_t mode) override { point_.SetProgress(static_cast<float>(mode)); }
  // The first value has no meaning for a point and is dropped.
  void SetValue(float, float second) override { point_.SetRate(second); }
  int32_t GetSettingKey() const override { return point_.GetState(); }
  void SetSettingValue(int32_t value) override { point_.SetState(value); }
  void SetOwner(uint8_t player) override { point_.team = player; }
  void SetEnabled(bool enabled) override { point_.SetActivated(enabled); }
  void Reset() override {
    point_.SetRate(0);
    point_.SetProgress(0);
  }
  std::string GetHintArgument() const override { return point_.label; }
  void ShowOwnedHint() override { point_.ShowActivationHint(); }

 private:
  ObjectivePoint& point_;
};

// The point's marked-object data; the markers read it through its marker target, filed among the
// battle's marked objects.
class ObjectivePoint::Marker final : public IMarkedObject, public IRouteTarget {
 public:
  /// Half a blink period, in seconds.
  static constexpr float kBlinkHalf = 0.5f;

  // The target carries the point's packed instance id and a pointer to this marker, so the marker
  // must stay at one address for as long as a view holds the target; the shared pointers in
  // KeptMarkers see to that.
  Marker(ObjectivePoint& point, battle::BattleContext* context)
      : point_(&point), context_(context), target_(ecs::PackedId::FromInt64(point.GetInstanceID()), this) {}
  /// A point of a variant not shown (the switcher hides those) has no marker.
  bool IsMarkActive() const override { return Point() && point_->gameObject() && point_->gameObject()->activeInHierarchy(); }
  bool IsActive() const override { return IsMarkActive(); }
  float GetMarkPercent() const override { return Point() ? static_cast<float>(point_->GetMarkerValue()) : 0; }
  bool IsMarkPlain() const override { return Point() && point_->IsMarkerFlagSet(); }
  // Returned by reference, so the text is kept in a mutable member. The next call overwrites it; a
  // caller that needs the old text must copy it.
  const std::string& GetMarkCaption() const override {
    caption_ = Point() ? point_->GetStatusText() : std::string();
    return caption_;
  }
  const std::string& GetMarkName() const override {
    name_ = Point() ? point_->GetName() : std::string();
    return name_;
  }
  engine::Color GetMarkNameColour() const override { return Colour(); }
  engine::Color GetMarkIconColour() const override { return Colour(); }
  engine::Vector3 GetMarkPosition() const override { return GetPosition(); }
  bool IsReachedFrom(const engine::Vector3& position) const override {
    return Point() && (position - point_->GetPosition()).magnitude() <= kReachRadius;
  }
  engine::Vector3 GetPosition() const override { return Point() ? point_->GetPosition() : engine::Vector3(); }
  battle::BattleContext* GetContext() const { return context_; }
  bool Alive() const { return Point() != nullptr; }
  MarkerTarget& Target() { return target_; }

 private:
  const ObjectivePoint* Point() const { return point_.get(); }
  engine::Color Colour() const {
    if (!Point()) return kWhite;
    engine::Color c = point_->GetMarkerColor();
    // The period is 1 second. At time 3.2 the remainder is 0.2 and the colour shows; at 3.7 it is
    // 0.7 and alpha becomes 0. The clock is shared, so blinking points blink in step.
    if (point_->IsBlinking() && std::fmod(engine::Time::time(), 2 * kBlinkHalf) >= kBlinkHalf) c.a = 0;
    return c;
  }
  engine::Ref<ObjectivePoint> point_;
  battle::BattleContext* context_;
  MarkerTarget target_;
  mutable std::string caption_, name_;
};

namespace {
// The markers of the points, kept while a view may hold them: those of earlier battles whose
// points are gone are let go when a point of another battle registers.
std::vector<std::shared_ptr<ObjectivePoint::Marker>>& KeptMarkers() {
  static std::vector<std::shared_ptr<ObjectivePoint::Marker>> markers;
  return markers;
}
}  // namespace

ObjectivePoint::ObjectivePoint()
    : body_(std::make_unique<Body>(*this)), rule_(std::make_unique<Rule>(*this)) {}

// Defined here, where Body and Rule are complete types; the header only declares them, and their
// unique_ptr members could not be destroyed there.
ObjectivePoint::~ObjectivePoint() = default;

// The constructor binds a new body and rule to the copy, so they must not be copied across.
// Progress, state and selection start at their defaults. The spawned objects still refer to the
// source's until RemapReferences runs.
std::unique_ptr<engine::Component> ObjectivePoint::Clone() const {
  auto copy = std::make_unique<ObjectivePoint>();
  copy->configId = configId;
  copy->team = team;
  copy->label = label;
  copy->colorIndex = colorIndex;
  copy->spawnedObjects = spawnedObjects;
  return copy;
}

void ObjectivePoint::RemapReferences(const engine::CloneMap& map) {
  for (engine::Ref<engine::Component>& object : spawnedObjects) object = map.Remap(object);
}

battle::IVariantBody* ObjectivePoint::GetVariantBody() { return body_.get(); }
battle::IVariantRule& ObjectivePoint::GetVariantRule() { return *rule_; }

IRouteTarget& ObjectivePoint::GetRouteTarget() {
  // Called for its side effect: it creates marker_ when there is none, which makes the dereference
  // below valid.
  GetMarker();
  return *marker_;
}

battle::IMarkerTarget& ObjectivePoint::GetMarker() {
  if (!marker_) {
    battle::BattleContext* context = battle::ActiveBattle::GetContext();
    // Both conditions count. A dead marker of the current battle stays, since its views may still
    // hold it, and a live one is never dropped. The list is therefore trimmed only when a new
    // marker is made.
    std::erase_if(KeptMarkers(), [context](const std::shared_ptr<Marker>& m) {
      Marker* kept = m.get();
      return !kept->Alive() && kept->GetContext() != context;
    });
    marker_ = std::make_shared<Marker>(*this, context);
    // This second owner keeps the marker alive after the point and its own marker_ are gone.
    KeptMarkers().push_back(marker_);
  }
  return marker_->Target();
}

void ObjectivePoint::Start() {
  EventMessenger::AddListener(EventIds::At(kRoundEvent), RoundListener(*this));
  subscribed_ = true;
  const auto& colors = BattleSettings::GetInstance().SkillButtonSettings.ButtonColors;
  // An index outside the table, such as the default -1, leaves color_ as it was.
  if (colorIndex >= 0 && static_cast<size_t>(colorIndex) < colors.size()) color_ = colors[static_cast<size_t>(colorIndex)];
  battle::BattleAudio::RegisterEmitter(gameObject(), true);
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    std::vector<battle::IMarkerTarget*>& marked = context->GetMarkedObjects();
    battle::IMarkerTarget* marker = &GetMarker();
    // GetMarker returns the same target on each call, so the search keeps the point from being
    // listed twice.
    if (std::find(marked.begin(), marked.end(), marker) == marked.end()) marked.push_back(marker);
  }
}

void ObjectivePoint::OnDestroy() {
  // The flag keeps a point that was destroyed before its Start from removing a listener it never
  // added.
  if (subscribed_) EventMessenger::RemoveListener(EventIds::At(kRoundEvent), RoundListener(*this));
  subscribed_ = false;
  if (loopPlayingId_ != 0) battle::BattleAudio::ReleasePlaying(loopPlayingId_);
  loopPlayingId_ = 0;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // Takes the target off the battle's list, but the marker itself stays in KeptMarkers and now
  // reads as inactive.
  if (context && marker_) std::erase(context->GetMarkedObjects(), &marker_->Target());
}

// Time already run at the rate is not kept: stored 40 at rate 2 reads 50 after 5 seconds, and goes
// back to 40 on this event.
void ObjectivePoint::OnRoundEvent(uint32_t value, bool flag) {
  if (value != 0 || !flag) return;
  // The progress holds from here on at what was last stored.
  rate_ = 0;
  // With a rate of 0 the stamp changes nothing yet, but a rate set later then counts from this
  // moment and not from the older one.
  progressTime_ = engine::Time::time();
}

void ObjectivePoint::SetProgress(float value) {
  progress_ = value;
  progressTime_ = engine::Time::time();
}

float ObjectivePoint::GetProgress() const {
  // The clamp is on the result, not on the stored value. Stored 95 at rate 2 gives 103 after 4
  // seconds and reads 100; a negative rate stops at 0 in the same way.
  return std::clamp(progress_ + (engine::Time::time() - progressTime_) * rate_, 0.0f, 100.0f);
}

void ObjectivePoint::SetSelected(bool selected) {
  selected_ = selected;
  // Starts the normal loop whatever time is left; in the last seconds the next Update changes it
  // to the final one.
  if (selected) PlayLoop(true);
}

// Works on the change only, so a repeated message neither destroys nor broadcasts again. Going
// back to false just lowers the flag, and a later true broadcasts once more, with the spawned list
// already empty.
void ObjectivePoint::SetActivated(bool activated) {
  if (activated == activated_) return;
  activated_ = activated;
  if (!activated) return;
  for (const engine::Ref<engine::Component>& object : spawnedObjects) {
    if (engine::IsAlive(object.get()) && object->gameObject()) engine::Object::Destroy(object->gameObject().get());
  }
  spawnedObjects.clear();
  // Sent after the flag is set and the objects are dealt with, so listeners see the point as
  // activated. The types are spelled out because team is a uint8_t and would otherwise be deduced
  // as such, not as the int that listeners take.
  EventMessenger::Broadcast<bool, int, std::string>(EventIds::At(kActivatedEvent), selected_, team, label);
}

bool ObjectivePoint::ShowActivationHint() {
  if (!selected_ || !activated_) return false;
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  // Missing session info is treated like any mode other than 1.
  if (info && info->GetMode() == 1) {
    battle::Hints::Show(kActivationHintMode1, battle::Hints::kRowDuration, false, {label});
  } else {
    battle::Hints::Show(kActivationHint);
  }
  EventMessenger::Broadcast(EventIds::At(kHintEvent));
  return true;
}

engine::Vector3 ObjectivePoint::GetPosition() const { return transform()->position(); }
engine::Quaternion ObjectivePoint::GetRotation() const { return transform()->rotation(); }

std::string ObjectivePoint::GetName() const {
  auto table = config::ConfigTables::GetConfigTable53();
  const config::ConfigRow53* row = table ? table->GetRow(configId) : nullptr;
  return row ? ConfigText::GetRowSecondText(*row) : std::string();
}

// An empty result compares unequal to every team number, so callers can write LocalTeam() == 1
// without checking it first.
std::optional<int32_t> ObjectivePoint::LocalTeam() {
  battle::IBattleAgent* agent = battle::BattleSession::GetLocalAgent();
  battle::IBattleCharacter* c = agent ? agent->GetCharacter() : nullptr;
  if (!c) return std::nullopt;
  return c->GetTeamId();
}

bool ObjectivePoint::IsBlinking() const {
  if (!selected_ || !(activated_ || alternate_)) return false;
  if (state_ == 3) return true;
  const std::optional<int32_t> t = LocalTeam();
  // State 1 blinks for teams 1 and 2 alone, while state 3 above blinks for everyone, even with no
  // local character.
  return state_ == 1 && t && (*t == 1 || *t == 2);
}

engine::Color ObjectivePoint::GetMarkerColor() const {
  if (!selected_ || !(activated_ || alternate_)) return kWhite;
  if (state_ == 1 && LocalTeam() == 2) return kRed;
  if (state_ == 3) {
    const float speed = BattleSettings::GetInstance().SettingsGroupA.V[0];
    // The absolute sine runs between 0 (red) and 1 (white), so the colour swings smoothly.
    // IsBlinking is also true in state 3, so the marker's on and off blink comes on top of this.
    return engine::Color::Lerp(kRed, kWhite, std::fabs(std::sin(engine::Time::time() * speed)));
  }
  return kWhite;
}

// Empty without a battle or a mode. Mode 1 has one text for all; other modes differ by whether the
// local team is 1.
std::string ObjectivePoint::ModeText() const {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  const std::optional<int32_t> mode = context ? context->GetOptionalInt() : std::nullopt;
  if (!mode) return {};
  if (*mode == 1) return TextOf(kTextModeOne);
  return TextOf(LocalTeam() == 1 ? kTextModeOwn : kTextModeOther);
}

std::string ObjectivePoint::GetStatusText() const {
  const std::optional<int32_t> local = LocalTeam();
  if (!selected_ || (local == 1 && !activated_ && !alternate_)) return TextOf(kTextIdle);
  // A viewer without a team reads the state texts below as team 1 does.
  const int32_t t = local.value_or(1);
  switch (state_) {
    case 0:
      return ModeText();
    case 1:
      return TextOf(t == 1 ? kTextTeamOne : kTextWorking);
    case 2:
      // The limit is a progress of about 0.1: 0.05 gives 0.0005 and still shows the mode text,
      // while 5 gives 0.05 and shows the working text to teams other than 1.
      return std::fabs(GetProgress() / 100.0f) > 0.001f && t != 1 ? TextOf(kTextWorking) : ModeText();
    case 3:
      return TextOf(kTextState3);
    default:
      // The marker asks every frame: one line, then the empty text.
      if (!badStateLogged_) Log::ErrorFormat("ObjectivePoint {0}: state {1} has no status text", configId, state_);
      badStateLogged_ = true;
      return {};
  }
}

bool ObjectivePoint::IsHiddenForLocalTeam() const {
  // False in one case alone: the local team is 1 and the point is unselected but activated or
  // alternate. Without a local team the result is true.
  return LocalTeam() != 1 || selected_ || !(activated_ || alternate_);
}

engine::Color ObjectivePoint::GetDefaultColor() { return BattleSettings::GetInstance().SkillButtonSettings.ButtonColor; }

void ObjectivePoint::PlayLoop(bool normal) {
  // normalLoopOn_ is false before anything has played, so the event is tested too; otherwise a
  // first request for the final loop would be taken as already playing.
  if (normal == normalLoopOn_ && loopEvent_ != 0) return;
  // The old id must be released before it is overwritten below, since nothing else holds it.
  if (loopPlayingId_ != 0) battle::BattleAudio::ReleasePlaying(loopPlayingId_);
  loopEvent_ = normal ? kNormalLoop : kFinalLoop;
  loopPlayingId_ = battle::BattleAudio::PlayWithValue(loopEvent_, gameObject(), normal ? 1.0f : 0.2f);
  normalLoopOn_ = normal;
}

void ObjectivePoint::Update() {
  if (!selected_) return;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  // Rounding up sets the switch at exactly 15 seconds: 15.2 becomes 16 and keeps the normal loop,
  // 15.0 becomes 15 and starts the final one.
  const int remaining = static_cast<int>(std::ceil(context->GetRemainingTime()));
  if (remaining < kFinalSeconds) {
    if (normalLoopOn_) PlayLoop(false);
  } else if (!normalLoopOn_) {
    // Returns to the normal loop if the remaining time goes back up.
    PlayLoop(true);
  }
}

}  // namespace kestrel::settings
