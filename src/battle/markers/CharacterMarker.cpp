/*
 * Mirrors a target object's state onto a screen widget found by child paths. Setup collects the
 * child components, clears their texts and computes the layout, so it has to run before Update has
 * anything to fill. Update then polls the target, picks between the unidentified look and the tint
 * or portrait look, and refreshes the parts common to both. The last texts written are remembered
 * to avoid setting equal ones again, and child parts that were not found are skipped.
 */
#include "battle/markers/CharacterMarker.h"

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/util/ScreenSpace.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::battle {

namespace {
// A missing root or child yields null, which lets a widget leave out parts.
template <class T>
engine::Ref<T> Part(const engine::Ref<engine::GameObject>& root, const char* path) {
  engine::Ref<engine::Transform> t = root ? root->transform()->Find(path) : nullptr;
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}
void SetShown(const engine::Ref<engine::Image>& image, bool shown) {
  if (engine::Image* i = image.get()) i->gameObject()->SetActive(shown);
}
// Falls back to 0 when the battle, agent or character is missing; as that is not 1, unidentified
// targets then stay unidentified.
int LocalTeam() {
  BattleContext* context = ActiveBattle::GetContext();
  IBattleAgent* agent = context ? context->GetLocalAgent() : nullptr;
  IBattleCharacter* character = agent ? agent->GetCharacter() : nullptr;
  return character ? character->GetTeamId() : 0;
}
}  // namespace

// One instance is shared by all markers. Changes to scale and unidentified text show at the next
// Update, while margin and offset are read only in Setup.
CharacterMarkerSettings& CharacterMarkerSettings::Get() {
  static CharacterMarkerSettings settings;
  return settings;
}

// The target is borrowed and never deleted here, so it must outlive the last Update.
CharacterMarker::CharacterMarker(ICharacterMarkerTarget* target, engine::Ref<engine::GameObject> root)
    : target_(target), root_(std::move(root)) {}

void CharacterMarker::Setup() {
  if (!root_) return;
  root_->SetActive(true);
  rectTransform_ = engine::RectTransform::Of(root_);
  tint_ = Part<engine::Image>(root_, kTintPath);
  engine::Ref<engine::Transform> portrait = root_->transform()->Find(kPortraitPath);
  portrait_ = portrait ? portrait->gameObject() : nullptr;
  portraitText_ = Part<engine::Text>(root_, kPortraitTextPath);
  fill_ = Part<engine::Image>(root_, kFillPath);
  label_ = Part<engine::Text>(root_, kLabelPath);
  altLabel_ = Part<engine::Text>(root_, kAltLabelPath);
  secondTint_ = Part<engine::Image>(root_, kSecondTintPath);
  // Widget texts and remembered texts are emptied together; if they differed, Update could skip a
  // text it needs to set.
  for (engine::Text* t : {portraitText_.get(), label_.get(), altLabel_.get()})
    if (t) t->SetText({});
  lastLabel_.clear();
  lastAltLabel_.clear();
  const CharacterMarkerSettings& s = CharacterMarkerSettings::Get();
  const engine::Rect parent = rectTransform_ ? rectTransform_->parentRect() : engine::Rect();
  // A 110 by 60 parent with margin 10 gives w 100 and h 50, so the rect is (50, 25, 100, 50) and
  // the root sits at y -25 plus the offset.
  const float w = parent.width - s.margin;
  const float h = parent.height - s.margin;
  rect_ = engine::Rect(w / 2, h / 2, w, h);
  root_->transform()->SetLocalPosition(engine::Vector3(0, -h / 2, 0) + s.offset);
}

void CharacterMarker::Update() {
  if (!root_ || !target_) return;
  if (!target_->IsShown()) {
    battle::ScreenSpace::SetShownByScale(root_->transform(), false);
    return;
  }
  const CharacterMarkerSettings& s = CharacterMarkerSettings::Get();
  // Written on every shown pass, so a marker hidden through its scale returns at the configured
  // size.
  root_->transform()->SetLocalScale({s.scale, s.scale, s.scale});
  if (LocalTeam() != 1 && !target_->IsIdentified()) {
    SetShown(tint_, false);
    if (portrait_) portrait_->SetActive(false);
    if (engine::Text* alt = altLabel_.get()) {
      alt->SetEnabled(true);
      if (lastAltLabel_ != s.unidentifiedText) {
        lastAltLabel_ = s.unidentifiedText;
        alt->SetText(lastAltLabel_);
      }
    }
  } else {
    // A non-empty remembered text means the alternative label is in use, so this cleanup runs once
    // on leaving that state.
    if (engine::Text* alt = altLabel_.get(); alt && !lastAltLabel_.empty()) {
      lastAltLabel_.clear();
      alt->SetText({});
      alt->SetEnabled(false);
    }
    const std::string icon = target_->GetIconName();
    // An empty icon name selects the coloured tint image; otherwise the portrait shows the name as
    // text.
    if (icon.empty()) {
      SetShown(tint_, true);
      if (engine::Image* t = tint_.get()) t->SetColor(target_->GetTint());
      if (portrait_) portrait_->SetActive(false);
    } else {
      SetShown(tint_, false);
      if (portrait_) portrait_->SetActive(true);
      if (engine::Text* pt = portraitText_.get(); pt && pt->text() != icon) pt->SetText(icon);
    }
  }
  // From here on, the updates apply whichever branch ran above.
  if (engine::Image* t = secondTint_.get()) t->SetColor(target_->GetTint());
  if (engine::Image* f = fill_.get()) f->SetFillAmount(target_->GetFill());
  if (engine::Text* l = label_.get()) {
    l->SetColor(target_->GetLabelColor());
    const std::string text = target_->GetLabel().value_or(std::string());
    if (text != lastLabel_) {
      lastLabel_ = text;
      l->SetText(text);
    }
  }
}

void CharacterMarker::Destroy() {
  if (engine::GameObject* go = root_.get()) engine::Object::Destroy(go);
  // With the root cleared, later calls to Setup, Update or Destroy do nothing.
  root_ = nullptr;
}

}  // namespace kestrel::battle
