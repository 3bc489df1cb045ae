/*
 * Turns a press on the button into a message from the local player's team. Holding opens the
 * wheel, dragging past the radius turns the finger's direction into an angle and then a slot, and
 * releasing there passes the slot's text id to SendMessage, which finds the row and sends its id
 * through the shared request cooldown. Wheel, list builder and sender read the same
 * LocalTeamMessages rows, so a text id is enough to find the row again.
 */
#include "ui/battle/QuickMessages.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "config/ConfigTables.h"
#include "config/tables/SetupRules.h"
#include "config/tables/setup_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "core/Log.h"
#include "engine/ReferenceRemaps.h"
#include "engine/Time.h"
#include "net/lobby/ConnectionHolder.h"
#include "battle/features/SceneComponents.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

// A session team of 0 counts as unknown and falls through to the battle character.
std::optional<int> LocalTeam() {
  // The session knows the player's team while its character is down or a replay plays.
  if (const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
      info && info->GetLocalTeamId() != 0)
    return info->GetLocalTeamId();
  const battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::IBattleAgent* local = context ? context->GetLocalAgent() : nullptr;
  battle::IBattleCharacter* c = local ? local->GetCharacter() : nullptr;
  if (!c) return std::nullopt;
  return c->GetTeamId();
}

// An unknown team is looked up as 0, which selects a list all the same, so a caller that must tell
// the cases apart checks LocalTeam first, as FillFromLocalTeam does.
std::vector<const config::ConfigRow67*> LocalTeamMessages() {
  const auto table = config::ConfigTables::GetConfigTable67();
  const auto lists = config::TeamMessageLists(table.get());
  return config::TeamMessageListFor(LocalTeam().value_or(0), lists);
}

bool QuickMessageWheel::HasItems() const {
  if (!items.empty()) return true;
  static bool logged = false;
  if (!logged) {
    logged = true;
    Log::Error("quick message wheel: no message slots; angles and selections are ignored");
  }
  return false;
}

void QuickMessageWheel::SetAngle(float a) {
  if (a == angle_) return;
  angle_ = a;
  if (pointer) pointer->SetRotation(engine::Quaternion::Euler(0, 0, a));
  if (!HasItems()) return;
  const int n = static_cast<int>(items.size());
  // Adding 0.5 centres a sector on its slot, and the modulo folds the last half sector back to
  // slot 0. With 8 slots a sector is 45: 20 gives floor(0.94) = 0, 30 gives floor(1.17) = 1, and
  // 350 gives floor(8.28) = 8, which wraps to 0.
  const double sector = std::floor(360.0 / n);
  const int index = static_cast<int>(std::floor(a / sector + 0.5)) % n;
  Select(index);
}

// The old slot gets its colour back before the new one is tinted. Choosing the current index
// returns early without tinting, so it is SetSelecting(true) that highlights a slot already
// chosen.
void QuickMessageWheel::Select(int index) {
  if (index == selected_ || !HasItems()) return;
  const int n = static_cast<int>(items.size());
  if (items[selected_ % n]) items[selected_ % n]->RestoreColor();
  // The double modulo keeps negative indices in range: with 8 slots, -1 becomes 7 and 9 becomes 1.
  selected_ = ((index % n) + n) % n;
  if (items[selected_]) items[selected_]->SetColor(highlight);
}

void QuickMessageWheel::SetSelecting(bool on) {
  if (pointer) pointer->gameObject()->SetActive(on);
  if (!items.empty() && items[selected_ % items.size()]) {
    if (on) items[selected_ % items.size()]->SetColor(highlight);
    else items[selected_ % items.size()]->RestoreColor();
  }
  if (idle) idle->SetEnabled(!on);
}

int QuickMessageWheel::GetSelectedId() const {
  if (items.empty() || !items[selected_ % items.size()]) return 0;
  return items[selected_ % items.size()]->GetTextId();
}

bool QuickMessageWheel::IsShown() const { return gameObject()->activeSelf(); }
void QuickMessageWheel::SetShown(bool shown) {
  // Filled before activation, so the slots hold the current team's texts when the wheel appears.
  if (shown) FillFromLocalTeam();
  gameObject()->SetActive(shown);
}

void QuickMessageWheel::Start() { FillFromLocalTeam(); }

void QuickMessageWheel::FillFromLocalTeam() {
  // With no local character the team is unknown: the other side's list would be shown in its place.
  if (!LocalTeam()) return;
  std::vector<const config::ConfigRow67*> rows = LocalTeamMessages();
  // Rows and slots are paired by position after the sort: surplus rows get no slot, and surplus
  // slots keep the text they had.
  std::sort(rows.begin(), rows.end(), config::TeamMessageBefore);
  for (size_t i = 0; i < rows.size() && i < items.size(); ++i) {
    if (rows[i] && items[i]) items[i]->SetTextId(rows[i]->GetLabelTextId());
  }
}

std::unique_ptr<engine::Component> QuickMessageWheel::Clone() const {
  static const bool remaps = [] {
    engine::ReferenceRemaps::List<QuickMessageWheel>("items", &QuickMessageWheel::items);
    engine::ReferenceRemaps::Member("pointer", &QuickMessageWheel::pointer);
    engine::ReferenceRemaps::Member("idle", &QuickMessageWheel::idle);
    return true;
  }();
  (void)remaps;
  return std::unique_ptr<engine::Component>(new QuickMessageWheel(*this));
}

void QuickMessageWheel::OnDestroy() {
  items.clear();
  pointer = nullptr;
}

engine::Ref<engine::GameObject> QuickHintHolder::Current;

void QuickHintHolder::Hide() {
  if (Current) Current->SetActive(false);
}

std::unique_ptr<engine::Component> QuickMessageButton::Clone() const {
  static const bool remaps = [] {
    engine::ReferenceRemaps::Member("handle", &QuickMessageButton::handle);
    engine::ReferenceRemaps::Member("wheel", &QuickMessageButton::wheel);
    engine::ReferenceRemaps::Member("coolDownFill", &QuickMessageButton::coolDownFill);
    engine::ReferenceRemaps::Member("holdIndicator", &QuickMessageButton::holdIndicator);
    engine::ReferenceRemaps::Member("hint", &QuickMessageButton::hint);
    return true;
  }();
  (void)remaps;
  // Only the configured fields are copied. Press state starts at its defaults, and the copy's own
  // Awake and Start fill in the cached components and the rest scale.
  auto copy = std::unique_ptr<QuickMessageButton>(new QuickMessageButton());
  copy->handle = handle;
  copy->radius = radius;
  copy->holdDelay = holdDelay;
  copy->holdScale = holdScale;
  copy->wheel = wheel;
  copy->coolDownFill = coolDownFill;
  copy->holdIndicator = holdIndicator;
  copy->hint = hint;
  return copy;
}

void QuickMessageButton::Awake() {
  rect_ = gameObject()->GetComponent<engine::RectTransform>();
  group_ = gameObject()->GetComponent<engine::CanvasGroup>();
}

void QuickMessageButton::Start() {
  if (hint) hint->SetActive(false);
  restScale_ = transform()->localScale();
  if (coolDownFill) coolDownFill->SetFillAmount(0);
  if (holdIndicator) holdIndicator->SetEnabled(false);
  // One holder serves all buttons: the button started last decides which hint Hide acts on.
  QuickHintHolder::Current = hint;
}

engine::Vector2 QuickMessageButton::Centre() const {
  if (!rect_) return engine::Vector2(transform()->position().x, transform()->position().y);
  // The object's position is its pivot, which need not be the middle, so the rectangle's centre is
  // taken through the transform.
  const engine::Vector3 c = transform()->TransformPoint(engine::Vector3(rect_->rect().center()));
  return {c.x, c.y};
}

// Depends on the press time alone, not on pressed_, so OnPointerUp can still ask after clearing
// that flag. A press of exactly holdDelay is not yet a hold.
bool QuickMessageButton::HoldPassed() const { return engine::Time::time() - pressTime_ > holdDelay; }

void QuickMessageButton::HideHint() {
  if (hint && hint->activeSelf()) hint->SetActive(false);
}

void QuickMessageButton::OnPointerDown(engine::PointerEventData& e) {
  pressOffset_ = e.delta;
  pressTime_ = engine::Time::time();
  pressed_ = true;
}

void QuickMessageButton::Update() {
  if (pressed_ && HoldPassed()) {
    if (transform()->localScale() != holdScale) {
      HideHint();
      transform()->SetLocalScale(holdScale);
    }
    if (holdIndicator) holdIndicator->SetEnabled(true);
    // The IsShown check keeps the slots from being refilled every frame of the hold. The wheel
    // opens idle; OnDrag starts the pointing once the finger leaves the radius.
    if (wheel && !wheel->IsShown()) {
      wheel->SetShown(true);
      wheel->SetSelecting(false);
    }
  }
  if (coolDownFill) {
    engine::Ref<settings::RequestCooldown> sender = settings::RequestCooldown::GetInstance();
    const float duration = sender->cooldown;
    // The fill is the share of the wait still left: 2 left of 5 gives 0.4. A cooldown of 0 or less
    // gives an empty fill instead of a division by zero.
    coolDownFill->SetFillAmount(duration > 0 ? sender->GetRemaining() / duration : 0);
    const bool ready = sender->IsReady();
    if (group_) {
      group_->SetAlpha(ready ? 1.0f : 0.5f);
      group_->blocksRaycasts = ready;
    }
  }
}

void QuickMessageButton::OnDrag(engine::PointerEventData& e) {
  if (!HoldPassed() || !handle) return;
  HideHint();
  const engine::Vector2 centre = Centre();
  const engine::Vector2 d = e.position - centre;
  // Within the radius the handle follows the finger and pointing stops, so moving back to the
  // middle drops the highlight, and a release there sends nothing.
  if (d.sqrMagnitude() < radius * radius) {
    handle->SetPosition(engine::Vector3(e.position + pressOffset_));
    if (wheel && wheel->isActiveAndEnabled()) wheel->SetSelecting(false);
    return;
  }
  handle->SetPosition(engine::Vector3(centre + d.normalized() * radius));
  if (!wheel) return;
  wheel->SetShown(true);
  // Pointing is switched on before the angle is set: this tints the slot chosen so far, and
  // SetAngle then moves the tint if the slot changes.
  wheel->SetSelecting(true);
  // Angle gives 0 to 180 without a side, so the right half is mirrored to make a counter-clockwise
  // turn from the top: straight left is 90, straight right is 360 - 90 = 270. With 8 slots, 270
  // picks slot 6.
  float angle = engine::Vector3::Angle(engine::Vector3(0, 1, 0), engine::Vector3(d));
  if (d.x > 0) angle = 360 - angle;
  wheel->SetAngle(angle);
}

void QuickMessageButton::OnPointerUp(engine::PointerEventData& e) {
  pressed_ = false;
  if (handle) handle->SetPosition(engine::Vector3(Centre()));
  if (holdIndicator) holdIndicator->SetEnabled(false);
  if (!HoldPassed()) {
    if (hint) hint->SetActive(!hint->activeSelf());
    return;
  }
  HideHint();
  if (wheel) {
    const engine::Vector2 d = e.position - Centre();
    if (d.sqrMagnitude() > radius * radius) SendMessage(wheel->GetSelectedId());
    wheel->SetShown(false);
  }
  transform()->SetLocalScale(restScale_);
}

namespace {
int g_sent = 0;
}  // namespace

bool QuickMessageButton::SendMessage(int textId) {
  // The ring names a message by its label text, the server by the message's row id.
  const config::ConfigRow67* message = nullptr;
  // There is no early exit: if two rows share a label text, the last one in list order is sent.
  for (const config::ConfigRow67* row : LocalTeamMessages()) {
    if (row && row->GetLabelTextId() == textId) message = row;
  }
  if (!message) {
    Log::Error("quick message: the local team lists no message with text " + std::to_string(textId));
    return false;
  }
  if (!settings::RequestCooldown::GetInstance()->Send(message->GetId())) return false;
  ++g_sent;
  Log::Info("quick message: sent message " + std::to_string(message->GetId()) + " (text " + std::to_string(textId) +
            ")");
  return true;
}

int QuickMessageButton::MessagesSent() { return g_sent; }

void QuickMessageItem::SetId(int id) {
  // A new item's id is 0, so SetId(0) on it leaves the label untouched.
  if (id == id_) return;
  id_ = id;
  if (engine::Ref<LocalizedText> text = gameObject()->GetComponent<LocalizedText>()) text->SetTextId(id);
}

// Items follow the list's own order; unlike in the wheel, nothing is sorted or cut to a slot
// count.
void QuickMessageListBuilder::Start() {
  for (const config::ConfigRow67* row : LocalTeamMessages()) {
    if (row) CreateItem(row->GetLabelTextId());
  }
}

engine::Ref<QuickMessageItem> QuickMessageListBuilder::CreateItem(int textId) {
  if (!itemPrefab) return nullptr;
  engine::Ref<QuickMessageItem> item = engine::Object::Instantiate(itemPrefab, transform());
  item->SetId(textId);
  return item;
}

}  // namespace kestrel::ui
