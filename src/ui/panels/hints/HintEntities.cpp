/*
 * Runs a hint on its view: Init stores the request and resets the timing, Start binds the texts,
 * shows the view and calls the kind's Fill, and repeated Update calls drive the state machine in
 * Step. States are timed from startTime on the real-time clock. Finish hands the entity to its
 * pool, or destroys the view when the pool is gone. Init must come before Start, which reads the
 * stored request. A factory table turns a request kind into an entity of the matching type.
 */
#include "ui/panels/hints/HintEntities.h"

#include <cmath>
#include <map>

#include "core/Log.h"
#include "core/TimeText.h"
#include "engine/Color.h"
#include "engine/Time.h"
#include "ui/UIHelper.h"
#include "ui/panels/hints/HintPool.h"
#include "ui/panels/hints/HintText.h"
#include "ui/panels/widgets/AtlasImage.h"

namespace kestrel::ui {

namespace {
float Now() { return engine::Time::realtimeSinceStartup(); }

void Paint(const engine::Ref<engine::Text>& text, const OptionalColour& colour) {
  if (text && colour) text->SetColor(engine::Color((*colour)[0], (*colour)[1], (*colour)[2], (*colour)[3]));
}

// Unchanged texts are not copied (the engine text takes its value by copy).
void Write(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (text && text->text() != value) text->SetText(value);
}

template <class R>
const R* As(const HintRequest& r) {
  // The cast is unchecked, so the kind must match exactly. Null is a normal answer: Start tries
  // NormalTextEntityData on whatever request it has, and other kinds do their work in Fill.
  return r.Kind() == R::kKind ? static_cast<const R*>(&r) : nullptr;
}
}  // namespace

// ---- base ----

void HintEntityBase::Init(engine::Ref<engine::GameObject> view, const HintRequest& r) {
  // A reused request of the same kind is assigned in place.
  if (!request || !r.AssignTo(*request)) request = r.Clone();
  state = kStart;
  fadeTimes[0] = kFadeInTime;
  fadeTimes[1] = kFadeOutTime;
  active = true;
  duration = 0;
  startTime = 0;
  view_ = std::move(view);
  // Read from the member, because the parameter is empty after the move.
  transform_ = view_ ? view_->transform() : nullptr;
  text_ = nullptr;
}

// Null when there is no view, no such child or no text on it. Write and Paint accept null, so a
// prefab may leave a text out.
engine::Ref<engine::Text> HintEntityBase::TextChild(const char* name) const {
  if (!transform_) return nullptr;
  engine::Ref<engine::Transform> child = transform_->Find(name);
  return child ? child->gameObject()->GetComponent<engine::Text>() : nullptr;
}

void HintEntityBase::Start() {
  // A negative duration becomes the largest float. Taking off 1/6 and adding a delay of a few
  // seconds rounds back to the same value, so Step never leaves kShown by time.
  duration = request->Duration < 0 ? kForever : request->Duration;
  startTime = Now();
  if (const auto* normal = As<NormalTextEntityData>(*request)) {
    text_ = TextChild(NormalTextEntity::kText);
    if (text_) {
      Write(text_, normal->Text);
      Paint(text_, normal->ContentColor);
    }
  }
  UIHelper::SetShownByScale(transform_, true);
  Fill();
  // Runs after Fill, so the callback gets an entity whose view is shown and whose text is set.
  if (const auto* normal = As<NormalTextEntityData>(*request); normal && normal->OnShown) normal->OnShown(*this);
}

// Moves only the clock. An entity in kShown stays for its full duration again, while one already
// fading does not go back; that takes ResetState as well.
void HintEntityBase::RestartTimer() { startTime = Now(); }

void HintEntityBase::JumpTo(int next) {
  if (next < kDelay || next > kDone) return;
  // Set before the hook runs, so a hook that jumps again has the last word.
  state = next;
  switch (next) {
    case kDelay: OnDelay(); break;
    case kFadeIn: OnFadeIn(); break;
    case kShown: OnShown(); break;
    case kFadeOut: OnFadeOut(); break;
    case kHidden: OnHidden(); break;
    default: OnDone(); break;
  }
}

// Makes at most one transition per call, measured from startTime and not from the last change.
// With delay 0 and duration 3, it fades in on the first step, is shown from 0.167 s, fades out
// from 2.833 s and is hidden after 3 s. The next step sets kDone and still returns true; only the
// one after returns false.
bool HintEntityBase::Step() {
  const float elapsed = Now() - startTime;
  const float delay = request->Delay;
  switch (state) {
    case kStart:
      if (delay <= 0) {
        JumpTo(kFadeIn);
      } else {
        // The hook runs while the state is still kStart, unlike in JumpTo, and a state set inside
        // it is overwritten by the next line.
        OnDelay();
        state = kDelay;
      }
      return true;
    case kDelay:
      if (elapsed >= delay) JumpTo(kFadeIn);
      return true;
    case kFadeIn:
      if (elapsed >= kFadeInTime + delay) JumpTo(kShown);
      return true;
    case kShown:
      // A short duration does not skip a state: with 0.2 s this limit is 0.033 s, already past
      // when kShown begins at 0.167 s, so the fade-out starts on the next step.
      if (elapsed >= duration - kFadeOutTime + delay) JumpTo(kFadeOut);
      return true;
    case kFadeOut:
      if (elapsed > duration + delay) JumpTo(kHidden);
      return true;
    case kHidden:
      JumpTo(kDone);
      return true;
    default:
      return false;
  }
}

bool HintEntityBase::Update(float /*dt*/) { return Step(); }

void HintEntityBase::Finish() {
  // Once: a second finish would queue the entity twice and hand it out twice.
  if (!active) return;
  active = false;
  // The pool is held weakly, so an entity may outlive it and then has to remove its own view.
  if (std::shared_ptr<HintPresenterPool> p = pool.lock()) {
    p->Recycle(*this);
  } else {
    DestroyView();
  }
}

void HintEntityBase::OnRecycle() { UIHelper::SetShownByScale(transform_, false); }

void HintEntityBase::DestroyView() {
  if (view_) engine::Object::DestroyImmediate(view_.get());
  // With both references dropped, the position and name calls do nothing or return defaults.
  view_ = nullptr;
  transform_ = nullptr;
}

void HintEntityBase::SetLocalPosition(engine::Vector3 position) {
  if (transform_) transform_->SetLocalPosition(position);
}

engine::Vector3 HintEntityBase::GetLocalPosition() const {
  return transform_ ? transform_->localPosition() : engine::Vector3();
}

void HintEntityBase::SetName(const std::string& name) {
  if (view_) view_->SetName(name);
}

std::string HintEntityBase::GetName() const { return view_ ? view_->name() : std::string(); }

// ---- dynamic text ----

void DynamicTextEntity::Fill() {
  label_ = TextChild(kLabel);
  countdown_ = TextChild(kCountdown);
  const auto* r = As<DynamicTextEntityData>(*request);
  HintText::Dynamic split = HintText::SplitDynamic(r ? std::string_view(r->Text) : std::string_view());
  format_ = split.format;
  Write(label_, split.label);
  remaining_ = r ? r->Value : 0;
  // No countdown value is negative, so the first write always goes through.
  shown_ = -1;
  for (const engine::Ref<engine::Text>& t : {label_, countdown_}) {
    if (!t) continue;
    if (request->ContentColor) {
      Paint(t, request->ContentColor);
    } else {
      // Without a colour both texts turn fully transparent, keeping their red, green and blue. A
      // dynamic hint is visible only if its request carries a colour.
      engine::Color c = t->color();
      c.a = 0;
      t->SetColor(c);
    }
  }
  // Writes the first number at once. It also takes a step, so a dynamic text has left kStart
  // before Start returns.
  Update(0);
}

void DynamicTextEntity::WriteCountdown() {
  // Rounds up, so 2.3 shows as 3 and 0 appears only when nothing is left. Not-a-number counts as
  // 0, and the cap is the largest float below 2^31, which keeps the cast to int defined.
  const float left = std::isnan(remaining_) ? 0 : std::max(0.0f, remaining_);
  const int value = static_cast<int>(std::min(std::ceil(left), 2147483520.0f));
  if (value == shown_) return;  // the text only changes with the whole number
  shown_ = value;
  if (format_ == 1) {
    Write(countdown_, std::to_string(value));
  } else if (format_ == 0) {
    Write(countdown_, TimeText::FormatMinutesSeconds(static_cast<float>(value)));
  } else {
    Write(countdown_, std::string());
  }
}

bool DynamicTextEntity::Update(float dt) {
  // The number follows the caller's dt while Step follows the real-time clock. Reaching 0 does not
  // end the hint; its duration does.
  remaining_ -= dt;
  WriteCountdown();
  return Step();
}

// ---- two texts ----

void TTTextEntity::Fill() {
  text1_ = TextChild(kText1);
  text2_ = TextChild(kText2);
  ApplyTexts();
}

void TTTextEntity::ApplyTexts() {
  const auto* r = As<TTTextEntityData>(*request);
  if (!r) return;
  Write(text1_, r->Text1);
  Write(text2_, r->Text2);
  // The two own colours count only as a pair. If either is missing, both texts take the content
  // colour, or stay unpainted without one.
  if (r->Text1Color && r->Text2Color) {
    Paint(text1_, r->Text1Color);
    Paint(text2_, r->Text2Color);
  } else if (r->ContentColor) {
    Paint(text1_, r->ContentColor);
    Paint(text2_, r->ContentColor);
  }
  if (r->OnShown) r->OnShown(*this);
}

void ScrollTTTextItemEntity::ApplyTexts() {
  const auto* r = As<ScrollTTTextItemEntityData>(*request);
  if (!r) return;
  Write(text1_, r->Text1);
  Write(text2_, r->Text2);
  // Each colour stands alone here: a missing one leaves just that text as it is, with no fallback
  // to the content colour.
  Paint(text1_, r->Text1Color);
  Paint(text2_, r->Text2Color);
}

// ---- text, icon, text ----

void ScrollTITTextItemEntity::Init(engine::Ref<engine::GameObject> view, const HintRequest& r) {
  TTTextEntity::Init(std::move(view), r);
  // Has to follow the base Init, which sets both to 1/6. Step uses the constants, so its state
  // changes do not move with these.
  fadeTimes[0] = fadeTimes[1] = 1.0f;
  icon_ = nullptr;
  iconRect_ = nullptr;
}

void ScrollTITTextItemEntity::Fill() {
  text1_ = TextChild(kText1);
  text2_ = TextChild(kText2);
  engine::Ref<engine::Transform> icon = transform_ ? transform_->Find(kIcon) : nullptr;
  if (icon) {
    icon_ = icon->gameObject()->GetComponent<AtlasImage>();
    // The added component stays on the view, so a later use of that view finds it instead of
    // adding a second.
    if (!icon_) icon_ = icon->gameObject()->AddComponent<AtlasImage>();
    iconRect_ = icon;
  }
  ApplyTexts();
}

void ScrollTITTextItemEntity::ApplyIconTexts(const std::string& text1, const std::string& text2,
                                             const OptionalColour& c1, const OptionalColour& c2,
                                             const std::string& iconName, bool mirror) {
  Write(text1_, text1);
  Write(text2_, text2);
  Paint(text1_, c1);
  Paint(text2_, c2);
  if (icon_) icon_->SetSpriteName(kIconFolder + iconName);
  // Written in both cases, so a reused view loses the mirroring of an earlier hint.
  if (iconRect_) iconRect_->SetLocalScale({mirror ? -1.0f : 1.0f, 1, 1});
}

void ScrollTITTextItemEntity::ApplyTexts() {
  if (const auto* r = As<ScrollTITTextItemEntityData>(*request)) {
    ApplyIconTexts(r->Text1, r->Text2, r->Text1Color, r->Text2Color, r->IconName, r->MirrorIcon);
  }
}

void TITTextEntity::ApplyTexts() {
  // Needs its own override because As matches the exact kind; the inherited version would find no
  // request and leave the view unfilled.
  if (const auto* r = As<TITTextEntityData>(*request)) {
    ApplyIconTexts(r->Text1, r->Text2, r->Text1Color, r->Text2Color, r->IconName, false);
  }
}

void IconTextEntity::Fill() {
  engine::Ref<engine::Transform> icon = transform_ ? transform_->Find(ScrollTITTextItemEntity::kIcon) : nullptr;
  icon_ = icon ? icon->gameObject()->GetComponent<engine::Graphic>() : nullptr;
}

// ---- kinds ----

namespace {
std::map<HintKind, HintEntityKinds::Factory>& Kinds() {
  // Allocated on first use and never freed, so it stays usable while other statics are destroyed
  // at exit.
  static auto* kinds = new std::map<HintKind, HintEntityKinds::Factory>{
      {HintKind::NormalText, [] { return std::make_shared<NormalTextEntity>(); }},
      {HintKind::DynamicText, [] { return std::make_shared<DynamicTextEntity>(); }},
      {HintKind::TTText, [] { return std::make_shared<TTTextEntity>(); }},
      {HintKind::TITText, [] { return std::make_shared<TITTextEntity>(); }},
      {HintKind::ScrollTTText, [] { return std::make_shared<ScrollTTTextItemEntity>(); }},
      {HintKind::ScrollTITText, [] { return std::make_shared<ScrollTITTextItemEntity>(); }},
  };
  return *kinds;
}
}  // namespace

std::shared_ptr<HintEntity> HintEntityKinds::Create(HintKind kind) {
  auto it = Kinds().find(kind);
  // A kind without a factory gives null, which the caller has to handle.
  return it == Kinds().end() ? nullptr : it->second();
}

}  // namespace kestrel::ui
