/*
 * Runs a battle HUD button for a timed operation, from its table row to icon, count, style and
 * fills. The data classes look up the row and answer queries from it; OperationButton reads them
 * through IOperationButtonData and passes click, press and release back. Bind finds the parts and
 * fills them once, and Tick then repeats Refresh, which hides the button while its data is not
 * valid and otherwise calls Apply. Apply rebuilds icon, name and effect only when the id changes,
 * while style, count and fills are looked at on each pass. Release ends the data's life, after
 * which Tick does nothing.
 */
#include "ui/battle/OperationButton.h"

#include <cmath>

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "config/tables/operation_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"

#include "engine/AnimationCurve.h"
#include "engine/Mathf.h"
#include "engine/Tween.h"
#include "settings/BattleSettings.h"
#include "ui/UIHelper.h"
#include "world/RuntimeOptions.h"

namespace kestrel::ui {

// ---- row-backed queries

const config::TimedOperationRow* TimedOperationData::FindRow(int id) {
  const config::TimedOperationTable* table = config::ConfigTables::GetTimedOperationTable().get();
  return table ? table->GetRow(id) : nullptr;
}

// The row queries below all work without a row: texts are empty, the name id is -1, style is 0 and
// there are no windows. ShowsCount alone answers true in that case.
std::string TimedOperationData::GetCaption() const { return row_ ? row_->GetColumn3() : std::string(); }
int TimedOperationData::GetNameTextId() const { return row_ ? row_->GetColumn2() : -1; }
int TimedOperationData::GetStyle() const { return row_ ? row_->GetColumn5() : 0; }
bool TimedOperationData::ShowsCount() const { return !row_ || row_->GetColumn8() != 0; }
bool TimedOperationData::HasCooldownWindow() const { return row_ && row_->GetColumn6() > 0; }
bool TimedOperationData::HasEffectWindow() const { return row_ && row_->GetColumn7() > 0; }
std::string TimedOperationData::GetEffectPath() const { return row_ ? row_->GetAssetPathB() : std::string(); }

engine::Ref<engine::Sprite> TimedOperationData::GetIcon() {
  // After Dispose there is no loader left, so the icon is null from then on.
  if (!row_ || !assets_) return nullptr;
  return assets_->Load<engine::Sprite>(kIconFolder + row_->GetAssetPath());
}

void TimedOperationData::Dispose() {
  if (assets_) assets_->ReleaseAll();
  assets_.reset();
}

// ---- OperationSlotData

void OperationSlotData::SetSource(character::IOperationSource* source) {
  // Listeners of changed hear only of a real change of source.
  if (source == source_) return;
  // A null source keeps the last id and row. A new source with the same id also keeps the row and
  // spares the lookup.
  if (source) {
    const int id = source->GetId();
    if (id != sourceId_) {
      sourceId_ = id;
      row_ = FindRow(id);
    }
  }
  source_ = source;
  changed.Invoke();
}

void OperationSlotData::Refresh() {
  character::IOperationSource* source = Source();
  // An absent or invalid source becomes id -1, so the change is noticed once when it goes and once
  // more when it returns.
  SetId(source && source->IsValid() ? source->GetId() : -1);
}

void OperationSlotData::SetId(int id) {
  // The early return also limits the broadcast below to real changes, although Refresh comes here
  // on every tick.
  if (id == id_) return;
  id_ = id;
  row_ = FindRow(id);
  if (kind_ == 6) EventMessenger::Broadcast<int>(EventIds::At(kKindSixEvent), id);
}

// Validity decides whether the button is visible at all. Besides a valid source it takes a nonzero
// id and a row whose column 5, the style, is not 0.
bool OperationSlotData::IsValid() const {
  character::IOperationSource* source = Source();
  return source && source->IsValid() && source->GetId() != 0 && row_ && row_->GetColumn5() != 0;
}

void OperationSlotData::Dispose() {
  TimedOperationData::Dispose();
  source_ = nullptr;
}

// ---- FireOperationData

void FireOperationData::SetOperation(int operationId) {
  if (operationId == id_) return;
  id_ = operationId;
  row_ = FindRow(operationId);
}

bool FireOperationData::IsValid() const { return row_ && row_->GetColumn5() != 0; }

void FireOperationData::Dispose() {
  TimedOperationData::Dispose();
  // The listeners go with the data, so nobody is called through these events after disposal.
  pressed.RemoveAllListeners();
  released.RemoveAllListeners();
}

// ---- OperationButton

const settings::HudSlotColors& OperationButton::GetStyleColors() {
  return settings::BattleSettings::GetInstance().InterfaceSettings.SecondSlotColors;
}

// Keeps the direction and shortens only the length: an offset twice as long as kMaxDrag has both
// parts halved. Comparing squares avoids the root for offsets within the limit, and since longer
// ones alone reach the division, it is never by zero.
engine::Vector2 OperationButton::ClampOffset(engine::Vector2 v) {
  const float sq = v.x * v.x + v.y * v.y;
  if (sq <= kMaxDrag * kMaxDrag) return v;
  const float scale = kMaxDrag / std::sqrt(sq);
  return {v.x * scale, v.y * scale};
}

// The four handlers capture this and have to go before the button does. The tokens are in the
// order in which Bind stored them: click, up, down, drag.
OperationButton::~OperationButton() {
  if (!listener_) return;
  listener_->RemoveClickHandler(tokens_[0]);
  listener_->RemoveUpHandler(tokens_[1]);
  listener_->RemoveDownHandler(tokens_[2]);
  listener_->RemoveDragHandler(tokens_[3]);
  if (iconGroup_) engine::Tween::Kill(iconGroup_.get());
}

namespace {
template <class T>
engine::Ref<T> ChildComponent(const engine::Ref<engine::Transform>& root, const char* path) {
  engine::Ref<engine::Transform> t = root->Find(path);
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}
}  // namespace

// Meant to run once per button, since the tokens kept are those of the latest call. The icon group
// is the one part that must exist: without it root_ stays null, Tick does nothing and the result
// is false. Other parts may be missing and are checked where they are used.
bool OperationButton::Bind(const engine::Ref<engine::RectTransform>& rect, std::shared_ptr<IOperationButtonData> data,
                           const engine::Ref<engine::GameObject>& relayTarget) {
  data_ = std::move(data);
  engine::Ref<engine::Transform> t = rect->transform();
  listener_ = PointerEventListener::Get(rect->gameObject(), relayTarget);
  tokens_[0] = listener_->AddClickHandler([this](engine::PointerEventData& e) { OnClick(e); });
  tokens_[1] = listener_->AddUpHandler([this](engine::PointerEventData& e) { OnUp(e); });
  tokens_[2] = listener_->AddDownHandler([this](engine::PointerEventData& e) { OnDown(e); });
  tokens_[3] = listener_->AddDragHandler([this](engine::PointerEventData& e) { OnDrag(e); });

  iconGroup_ = ChildComponent<engine::CanvasGroup>(t, kIconGroupPath);
  if (!iconGroup_) {
    Log::ErrorFormat(kNoIconGroup, rect->gameObject()->name());
    return false;
  }
  root_ = engine::RectTransform::Of(iconGroup_->gameObject());
  frameImage_ = ChildComponent<engine::Image>(t, kFramePath);
  if (engine::Ref<engine::Transform> mark = t->Find(kMarkPath)) mark_ = mark;
  iconImage_ = ChildComponent<engine::Image>(t, kIconImagePath);
  nameText_ = ChildComponent<LocalizedText>(t, kNamePath);
  countText_ = ChildComponent<engine::Text>(t, kCountPath);
  effectFill_ = ChildComponent<engine::Image>(t, kEffectFillPath);
  cooldownFill_ = ChildComponent<engine::Image>(t, kCooldownFillPath);
  if (engine::Ref<engine::Transform> style = t->Find(kStylePath)) {
    styleObject_ = style->gameObject();
    styleObject_->SetActive(false);
  }
  if (engine::Ref<engine::Transform> aim = t->Find(kAimEffectPath)) aimEffect_ = aim->gameObject()->GetComponent<engine::Behaviour>();
  SetAimEffect(false);
  // Forced, so that the content is filled in even if the data's id equals the cached one.
  Refresh(true);
  return true;
}

void OperationButton::SetRootShown(bool shown) {
  if (root_) UIHelper::SetShownByScale(root_->transform(), shown);
}

void OperationButton::Refresh(bool forced) {
  if (!data_) return;
  // The data has to catch up with its source first, because validity and id are read from it right
  // after.
  data_->Refresh();
  if (!data_->IsValid()) {
    SetRootShown(false);
    return;
  }
  SetRootShown(true);
  Apply(forced);
}

// Refreshes the button, then lets the icon follow the finger while the data is aiming. In any
// other state the icon returns to the centre.
void OperationButton::Tick() {
  if (!enabled_ || !data_ || !root_) return;
  Refresh(false);
  if (data_->IsAiming()) {
    SetAimEffect(true);
    SetIconOffset(ClampOffset(dragOffset_));
  } else {
    SetAimEffect(false);
    SetIconOffset({0, 0});
  }
}

void OperationButton::SetIconOffset(engine::Vector2 offset) {
  const engine::Vector3 p{offset.x, offset.y, 0};
  // Written only on a change, so a resting icon does not touch its transform on every tick.
  if (root_->transform()->localPosition() != p) root_->transform()->SetLocalPosition(p);
}

void OperationButton::SetAimEffect(bool on) {
  if (aimEffect_ && aimEffect_->enabled() != on) aimEffect_->SetEnabled(on);
}

// Splits the work by cost: loading and spawning happen on a new id or when forced, the rest on
// every call.
void OperationButton::Apply(bool forced) {
  const int id = data_->GetId();
  if (forced || id != cachedId_) {
    cachedId_ = id;
    // The alpha is put back to 1 just below, so the style has to count as unknown; otherwise an
    // unchanged style would be skipped by ApplyStyle and its alpha lost.
    cachedStyle_.reset();
    ResetIconAlpha();
    DestroyEffect();
    SetContent(data_->GetNameTextId(), data_->GetIcon(), data_->ShowsCount());
    const std::string effect = data_->GetEffectPath();
    if (!effect.empty()) {
      StartIconPulse();
      SpawnEffect(effect);
    }
  }
  ApplyStyle(data_->GetStyle());
  if (data_->ShowsCount()) SetCountText(data_->GetCount());
  UpdateFills();
}

void OperationButton::ResetIconAlpha() {
  // Kills by target, which matches the SetTarget call in StartIconPulse. The pulse loops without
  // end, so it would go on changing the alpha for the next operation.
  engine::Tween::Kill(iconGroup_.get());
  iconGroup_->SetAlpha(1);
}

void OperationButton::StartIconPulse() {
  auto curve = std::make_shared<engine::AnimationCurve>();
  for (const engine::Vector2& key : settings::BattleSettings::GetInstance().InterfaceSettings.BlinkCurve)
    curve->AddKey({key.x, key.y});
  // The tween's lambdas hold a bare pointer, so the tween must not outlive the group. The link to
  // iconGroup_ and the kill in the destructor see to that.
  engine::CanvasGroup* group = iconGroup_.get();
  engine::TweenPtr t = engine::Tween::To([group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); },
                                         0.0f, 1.0f);
  t->SetTarget(group)->SetLink(iconGroup_)->SetLoops(-1);
  // With no keys in the settings, the tween keeps its default ease.
  if (curve->length() > 0) t->SetEase(std::move(curve));
}

void OperationButton::SpawnEffect(const std::string& path) {
  engine::Ref<engine::GameObject> prefab = assets_.Load<engine::GameObject>(kEffectFolder + path);
  if (!prefab) return;
  spawnedEffect_ = engine::Object::Instantiate(prefab);
  if (!spawnedEffect_) return;
  engine::Ref<engine::Transform> t = spawnedEffect_->transform();
  // Parented without keeping its world placement, then put 150 units above the root's origin at
  // normal scale, so the prefab's own position and scale do not matter.
  t->SetParent(root_->transform(), false);
  t->SetLocalPosition({0, 150, 0});
  t->SetLocalScale({1, 1, 1});
}

void OperationButton::DestroyEffect() {
  if (spawnedEffect_) engine::Object::Destroy(spawnedEffect_);
  spawnedEffect_ = nullptr;
}

void OperationButton::SetContent(int nameId, engine::Ref<engine::Sprite> icon, bool showCount) {
  // An aimable operation needs the listener to pass events on. This only logs the setup error; the
  // content is still filled in.
  if (listener_ && !listener_->passEvents && data_->IsAimable())
    Log::ErrorFormat(kNoRelay, root_->gameObject()->name());
  if (nameText_) nameText_->SetTextId(nameId);
  if (iconImage_) iconImage_->SetSprite(std::move(icon));
  if (countText_) {
    // Switches the label's parent, so whatever else sits in the counter disappears with the
    // number. SetCountText then finds the label inactive and returns early.
    if (engine::Ref<engine::Transform> parent = countText_->transform()->parent()) parent->gameObject()->SetActive(showCount);
  }
}

// Style 1 uses the unavailable colours, 2 the switchable and 3 the current ones. Any other value
// only turns the style object off and leaves colours, mark and alpha as they were.
void OperationButton::ApplyStyle(int style) {
  if (cachedStyle_ == style) return;
  cachedStyle_ = style;
  if (styleObject_) styleObject_->SetActive(style == 3);
  if (style < 1 || style > 3) return;
  const settings::HudSlotColors& c = GetStyleColors();
  const engine::Color& frame = style == 1 ? c.unavailableBackground : style == 2 ? c.switchableBackground : c.currentBackground;
  const engine::Color& icon = style == 1 ? c.unavailableForeground : style == 2 ? c.switchableForeground : c.currentForeground;
  if (iconImage_) iconImage_->SetColor(icon);
  if (frameImage_) frameImage_->SetColor(frame);
  if (mark_) UIHelper::SetShownByScale(mark_, style == 3);
  iconGroup_->SetAlpha(style == 1 ? c.unavailableAlpha : 1.0f);
}

void OperationButton::SetCountText(int count) {
  // Returns before the cache is touched, so a count that changed while the label was inactive is
  // still written once it shows again.
  if (!countText_ || !countText_->isActiveAndEnabled()) return;
  // From level 2 on the text is written only when the count changes; below that it is written on
  // every call.
  if (world::RuntimeOptions::Level() >= 2) {
    if (cachedCount_ == count) return;
    cachedCount_ = count;
  }
  countText_->SetText(count == 0 ? std::string(kZeroCount) : std::to_string(count));
}

// Chooses between the effect fill, which drains, and the cooldown fill, which grows. The effect is
// tested first and wins where the windows overlap. For an effect from 10 to 14, time 11 gives 3 /
// 4 = 0.75.
void OperationButton::UpdateFills() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  const float t = session ? session->GetElapsed() : 0.0f;
  const TimeWindow e = data_->GetEffectWindow();
  const TimeWindow k = data_->GetCooldownWindow();
  enum { kNone, kEffect, kCooldown } mode = kNone;
  float value = 0, total = 0;
  if (data_->HasEffectWindow() && e.Start <= t && t <= e.End) {
    mode = kEffect;
    value = e.End - t;
    total = e.End - e.Start;
  } else if (data_->HasCooldownWindow() && k.Start <= t && t <= k.End) {
    mode = kCooldown;
    // If the effect ends inside the cooldown window, the cooldown is counted from that end, so its
    // fill starts empty when the effect is over. With a cooldown from 10 to 30 and an effect
    // ending at 14, time 18 gives 4 / 16 = 0.25.
    const float from = k.Start <= e.End && e.End <= k.End ? e.End : k.Start;
    value = t - from;
    total = k.End - from;
  }
  auto none = [](float v) { return v <= 0 || engine::Mathf::Approximately(v, 0); };
  // Drops windows of no length and times before the counting start, which keeps the divisions
  // below away from zero and the fills from going negative.
  if (mode != kNone && (none(value) || none(total))) mode = kNone;
  if (effectFill_) effectFill_->SetEnabled(mode == kEffect);
  if (mode == kEffect && effectFill_) effectFill_->SetFillAmount(value / total);
  // With no count left the cooldown fill stays off, even inside its window.
  const bool cooling = mode == kCooldown && data_->GetCount() > 0;
  if (cooldownFill_) {
    cooldownFill_->SetEnabled(cooling);
    if (cooling) cooldownFill_->SetFillAmount(value / total);
  }
}

void OperationButton::OnClick(engine::PointerEventData&) {
  if (data_) data_->Click();
}
void OperationButton::OnDown(engine::PointerEventData&) {
  if (data_) data_->Press();
}
void OperationButton::OnUp(engine::PointerEventData&) {
  // Cleared on release, so the next aim starts from the centre and not from the last drag.
  dragOffset_ = {0, 0};
  if (data_) data_->Release();
}
void OperationButton::OnDrag(engine::PointerEventData& e) {
  // Measured from the press point and stored unclamped; Tick limits it when it moves the icon.
  dragOffset_ = {e.position.x - e.pressPosition.x, e.position.y - e.pressPosition.y};
}

void OperationButton::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  // Turning on shows the button only if its data is valid. Turning off hides it, and since Tick
  // returns early from then on, it does not bring the button back.
  SetRootShown(on && data_ && data_->IsValid());
}

// Show and Hide hold only until the next Refresh, which sets the visibility from the data again.
void OperationButton::Show() { SetRootShown(true); }
void OperationButton::Hide() { SetRootShown(false); }

// The data is disposed before the pointer is dropped. The pointer handlers may still fire
// afterwards, which is why they test data_.
void OperationButton::Release() {
  if (data_) data_->Dispose();
  data_.reset();
  assets_.ReleaseAll();
}

}  // namespace kestrel::ui
