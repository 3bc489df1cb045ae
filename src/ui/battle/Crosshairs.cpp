/*
 * Puts a widget on the crosshair prefab of an id and wraps it in a panel for the panel switcher.
 * The factory picks the widget type by id; the panel then forwards show, size and redraw calls to
 * it, with size becoming the spread and redraw becoming the tick. Style records change just the
 * parts they carry a value for. The lock-on widget does its main work in the tick, where it
 * matches its screen markers to the tracked bones and recolours its bars. Parts are looked up by
 * path when a widget is built.
 */
#include "ui/battle/Crosshairs.h"

#include <limits>
#include <string>

#include "settings/BattleSettings.h"
#include "ui/HudMath.h"
#include "ui/LanguageManager.h"
#include "ui/UIHelper.h"
#include "ui/battle/HudMarkers.h"
#include "util/CrosshairArms.h"

namespace kestrel::ui {

namespace {
// An empty parent or an absent path gives an empty reference, so callers test the result before
// using it.
template <class C>
engine::Ref<C> Part(const engine::Ref<engine::Transform>& under, const char* path) {
  engine::Ref<engine::Transform> t = under ? under->Find(path) : nullptr;
  return t ? t->gameObject()->template GetComponent<C>() : engine::Ref<C>();
}
}  // namespace

// ---- the plain widget

CrosshairWidget::CrosshairWidget(engine::Ref<engine::GameObject> instance, bool bind)
    : gameObject_(std::move(instance)), transform_(gameObject_ ? gameObject_->transform() : nullptr) {
  // A virtual call made from a base constructor runs the base version, so a variant with its own
  // Bind passes false here and binds in its own constructor.
  if (bind) Bind();
}

void CrosshairWidget::Bind() {
  bodyTransform_ = transform_ ? transform_->Find(kBodyPath) : nullptr;
  body_ = bodyTransform_ ? bodyTransform_->gameObject() : nullptr;
  bodyRenderer_ = body_ ? body_->GetComponent<engine::Renderer>() : nullptr;
  spread_ = body_ ? body_->GetComponent<util::CrosshairArms>() : nullptr;
  // Emptied first so that binding again does not list an arm twice.
  colourSet_.clear();
  for (const char* arm : kArmPaths) {
    if (engine::Ref<engine::Image> image = Part<engine::Image>(bodyTransform_, arm)) colourSet_.push_back(image);
  }
  feedbackA_ = Part<engine::Animation>(transform_, kFeedbackAPath);
  feedbackB_ = Part<engine::Animation>(transform_, kFeedbackBPath);
}

void CrosshairWidget::SetShown(bool shown) { UIHelper::SetShownByScale(transform_, shown); }

void CrosshairWidget::SetSpread(float spread) {
  if (spread_) spread_->SetSpread(spread);
}

void CrosshairWidget::SetColor(const engine::Color& colour) {
  for (const auto& image : colourSet_) {
    if (image) image->SetColor(colour);
  }
}

// Kinds other than 0 and 1 play nothing. The lock-on variant's Bind looks up neither animation, so
// feedback does nothing there.
void CrosshairWidget::PlayFeedback(int kind) {
  if (kind == 0 && feedbackA_) feedbackA_->Play(kFeedbackAClip);
  if (kind == 1 && feedbackB_) feedbackB_->Play(kFeedbackBClip);
}

engine::Color CrosshairWidget::ColorFromType(int type) {
  if (type == 2) return {0, 1, 0, 1};
  if (type == 1) return {1, 0, 0, 1};
  return engine::Color::white();
}

void CrosshairWidget::ApplyStyle(const CrosshairStyle& style) {
  if (style.colorType) SetColor(ColorFromType(*style.colorType));
  // Hiding acts on the body, not on the root that SetShown scales, so the two states stay
  // independent: a style can hide the arms of a crosshair that is still shown.
  if (style.hidden) {
    if (bodyRenderer_) {
      bodyRenderer_->SetEnabled(!*style.hidden);
    } else {
      UIHelper::SetShownByScale(bodyTransform_, !*style.hidden);
    }
  }
  if (style.feedback) PlayFeedback(*style.feedback);
}

// ---- the lock-on variant

TargetMarkerCrosshair::TargetMarkerCrosshair(engine::Ref<engine::GameObject> instance)
    : CrosshairWidget(std::move(instance), false) {
  // Memory set aside up front, not a limit: Tick goes past it when there are more targets.
  shown_.reserve(kStackCapacity);
  free_.reserve(kStackCapacity);
  Bind();
}

void TargetMarkerCrosshair::Bind() {
  const auto& layout = settings::BattleSettings::GetInstance().InterfaceSettings.LockOnLayout;
  const engine::Ref<engine::Transform> left = transform_ ? transform_->Find(kLeftBarPath) : nullptr;
  const engine::Ref<engine::Transform> right = transform_ ? transform_->Find(kRightBarPath) : nullptr;
  leftBar_ = left ? engine::RectTransform::Of(left->gameObject()) : nullptr;
  rightBar_ = right ? engine::RectTransform::Of(right->gameObject()) : nullptr;
  // The bars sit half the spacing to each side of the centre: a spacing of 80 puts them at -40 and
  // 40.
  const float half = static_cast<float>(layout.BarSpacing) / 2;
  const float height = static_cast<float>(layout.BarHeight);
  colourSet_.clear();
  for (auto [bar, x] : {std::pair{leftBar_, -half}, std::pair{rightBar_, half}}) {
    if (!bar) continue;
    // The layout owns the local position: the bars move by their anchored position.
    bar->SetSizeDelta({bar->sizeDelta().x, height});
    bar->SetAnchoredPosition({x, 0});
    if (engine::Ref<engine::Image> image = bar->gameObject()->GetComponent<engine::Image>()) colourSet_.push_back(image);
  }
  label_ = Part<engine::Text>(transform_, kLabelPath);
  if (label_) {
    // Measured from the centre up past the bars' top edge: a bar height of 60 and an offset of 10
    // put the label at 40.
    engine::RectTransform::Of(label_->gameObject())
        ->SetAnchoredPosition({0, height / 2 + static_cast<float>(layout.LabelOffset)});
    label_->richText = true;
  }
  markerParent_ = transform_ ? transform_->Find(kMarkerParentPath) : nullptr;
  const engine::Ref<engine::Transform> t = transform_ ? transform_->Find(kMarkerTemplatePath) : nullptr;
  markerTemplate_ = t ? t->gameObject() : nullptr;
  // The template stays switched off, which is why Tick has to switch each copy on.
  if (markerTemplate_) markerTemplate_->SetActive(false);
  camera_ = HudMarkers::BattleCamera();
}

void TargetMarkerCrosshair::ApplyStyle(const CrosshairStyle& style) {
  CrosshairWidget::ApplyStyle(style);
  // The text id is what triggers a label change; a colour or argument without one has no effect.
  if (style.labelTextId) SetLabel(style);
  if (style.targetSource) targets_ = style.targetSource;
}

void TargetMarkerCrosshair::SetLabel(const CrosshairStyle& style) {
  if (!label_) return;
  // An unset id counts as the largest int, so calling this directly with an empty record clears
  // the text too.
  const int id = style.labelTextId.value_or(std::numeric_limits<int>::max());
  label_->SetText(id == std::numeric_limits<int>::max()
                      ? std::string()
                      : LanguageManager::GetInstance().GetTextFormatted(id, {style.labelArgument}));
  label_->SetColor(style.labelColor.value_or(engine::Color::white()));
}

void TargetMarkerCrosshair::Tick() {
  if (targets_) {
    const size_t n = targets_->size();
    // Markers are reused before new ones are copied. Going from 3 targets to 1 moves two markers
    // to the free list; going back to 2 takes one of them again and copies nothing.
    while (shown_.size() < n) {
      engine::Ref<engine::Transform> marker;
      if (!free_.empty()) {
        marker = free_.back();
        free_.pop_back();
      } else if (markerTemplate_) {
        engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(markerTemplate_);
        copy->transform()->SetParent(markerParent_, false);
        copy->transform()->SetLocalScale({1, 1, 1});
        copy->transform()->SetLocalRotation(engine::Quaternion::identity());
        copy->transform()->SetLocalPosition({});
        copy->SetActive(true);
        marker = copy->transform();
      } else {
        // With no template and no free marker the loop must end here, or it would never reach the
        // count. Fewer markers than targets are then shown.
        break;
      }
      UIHelper::SetShownByScale(marker, true);
      shown_.push_back(marker);
    }
    while (shown_.size() > n) {
      engine::Ref<engine::Transform> marker = shown_.back();
      shown_.pop_back();
      UIHelper::SetShownByScale(marker, false);
      free_.push_back(marker);
    }
    // The stack enumerates from its top.
    size_t i = 0;
    // The marker added last follows target 0: with A, B and C shown, C takes the first bone and A
    // the third. The index stays in range because there are never more markers than targets here.
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it, ++i) {
      const character::BoneRef& bone = (*targets_)[i];
      if (*it && bone) (*it)->SetPosition(HudMath::WorldToScreen(camera_, bone->position()));
    }
    trackedCount_ = static_cast<int>(shown_.size());
  }
  // Runs on each tick, so a colour type from a style record lasts on the bars just until the next
  // one.
  SetColor(shown_.empty() ? engine::Color::white() : engine::Color(1, 0, 0, 1));
}

// ---- the switcher's panel

std::unique_ptr<SwitchedPanel> CrosshairPanel::Make(int crosshairId, const engine::Ref<engine::GameObject>& instance) {
  // Both widget types bind in their constructors, so the panel receives one whose parts are
  // already looked up.
  std::unique_ptr<CrosshairWidget> widget = crosshairId == TargetMarkerCrosshair::kCrosshairId
                                                ? std::make_unique<TargetMarkerCrosshair>(instance)
                                                : std::make_unique<CrosshairWidget>(instance);
  widget->id = crosshairId;
  return std::make_unique<CrosshairPanel>(instance, std::move(widget));
}

CrosshairPanel::CrosshairPanel(const engine::Ref<engine::GameObject>& instance, std::unique_ptr<CrosshairWidget> widget)
    : SwitchedPanel(instance), widget_(std::move(widget)) {}

void CrosshairPanel::Close(const PanelState& state) {
  SwitchedPanel::Close(state);
  widget_->SetShown(false);
}

void CrosshairPanel::SetOn(bool on) {
  SwitchedPanel::SetOn(on);
  widget_->SetShown(on);
}

// The lock-on variant never looks up the arms component, so its spread call does nothing.
void CrosshairPanel::SetSize(float size) {
  SwitchedPanel::SetSize(size);
  widget_->SetSpread(size);
}

void CrosshairPanel::Redraw() {
  SwitchedPanel::Redraw();
  widget_->Tick();
}

void CrosshairPanel::SetShown(bool shown) {
  // The switcher's bookkeeping, then the widget's own show (the same scale).
  SwitchedPanel::SetShown(shown);
  widget_->SetVisible(shown);
}

}  // namespace kestrel::ui
