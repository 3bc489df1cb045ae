#include "ui/framework/SegmentBar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Log.h"
#include "engine/ComponentRegistry.h"
#include "engine/SerializedFields.h"

namespace kestrel::ui {

namespace {
constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kRed{1, 0, 0, 1};
}  // namespace

SegmentBar::SegmentBar(engine::Ref<engine::GameObject> root)
    : root_(std::move(root)), rect_(root_ ? engine::RectTransform::Of(root_) : nullptr) {}

engine::Ref<engine::GameObject> SegmentBar::segmentObject(int index) const {
  if (!root_) return nullptr;
  engine::Ref<engine::Transform> t =
      root_->transform()->Find(std::string(kSegmentsPath) + "/" + kSegmentPrefix + std::to_string(index));
  return t ? t->gameObject() : nullptr;
}

engine::Color SegmentBar::FillColour() const { return normalColour_ ? kWhite : kRed; }

int SegmentBar::ClampCount(int count) {
  if (count >= 1 && count <= kMaxSegments) return count;
  const int clamped = std::clamp(count, 1, static_cast<int>(kMaxSegments));
  Log::ErrorFormat("segment bar: {0} segments asked for, {1} are kept", count, clamped);
  return clamped;
}

void SegmentBar::Init(int count, bool normalColour, bool secondFlag) {
  count = ClampCount(count);
  if (root_) {
    if (engine::Ref<engine::Transform> f = root_->transform()->Find(kFillPath)) fill_ = f->gameObject()->GetComponent<engine::Image>();
  }
  count_ = count;
  lastIndex_ = count - 1;
  normalColour_ = normalColour;
  secondFlag_ = secondFlag;
  const engine::Color overlay = normalColour ? kRed : kWhite;
  CollectSegmentImages();
  ApplyColour(FillColour());
  for (int i = 0; i < count_; ++i) {
    engine::Ref<engine::GameObject> segment = segmentObject(i);
    if (!segment) continue;
    segment->SetActive(false);
    engine::Ref<engine::Transform> o = segment->transform()->Find(kOverlayPath);
    engine::Ref<engine::Image> image = o ? o->gameObject()->GetComponent<engine::Image>() : nullptr;
    if (!image) continue;
    engine::Ref<SegmentAlpha> own = o->gameObject()->GetComponent<SegmentAlpha>();
    image->SetColor({overlay.r, overlay.g, overlay.b, own ? own->alpha : overlay.a});
  }
  ResetColour();
}

float SegmentBar::Fraction(uint32_t value, uint32_t maximum) {
  if (maximum == 0) return value == 0 ? 0.0f : 1.0f;
  return std::clamp(static_cast<float>(value) / static_cast<float>(maximum), 0.0f, 1.0f);
}

int SegmentBar::Remaining(float fraction) const {
  if (count_ <= 0) return 0;
  return std::clamp(static_cast<int>(std::ceil(fraction * static_cast<float>(count_))), 1, count_);
}

void SegmentBar::SetValue(uint32_t value, uint32_t maximum, bool play) {
  const float fraction = Fraction(value, maximum);
  if (lastValue_ != kNone && lastValue_ < value) {
    lastValue_ = value;
    UpdateSegments(fraction);
    SetFill(fraction);
    return;
  }
  if (value == maximum || value == lastValue_) return;
  lastValue_ = value;
  SetFill(fraction);
  if (play) LoseSegments(fraction);
}

void SegmentBar::Reset(uint32_t value, uint32_t maximum, int count, bool normalColour, bool secondFlag) {
  Clear();
  count_ = ClampCount(count);
  lastIndex_ = count_ - 1;
  normalColour_ = normalColour;
  secondFlag_ = secondFlag;
  lastValue_ = value;
  const float fraction = Fraction(value, maximum);
  UpdateSegments(fraction);
  SetFill(fraction);
}

void SegmentBar::Clear() {
  lostMask_ = 0;
  if (root_ && root_->activeInHierarchy()) ResetColour();
  if (fill_) fill_->SetFillAmount(0);
  count_ = lastIndex_ = 0;
  normalColour_ = secondFlag_ = false;
  lastValue_ = kNone;
}

void SegmentBar::CheckColour(uint32_t maximum) {
  if (lastValue_ != kNone && Remaining(Fraction(lastValue_, maximum)) > 2) ResetColour();
}

void SegmentBar::UpdateSegments(float fraction) {
  const int remaining = Remaining(fraction);
  const int lost = count_ - remaining;
  lostMask_ = static_cast<uint8_t>(lost <= 0 ? 0 : (1u << lost) - 1u);
  ResetColour();
}

void SegmentBar::LoseSegments(float fraction) {
  const int full = static_cast<int>(std::floor(fraction * static_cast<float>(count_)));
  auto lose = [this](int i) {
    const uint8_t bit = static_cast<uint8_t>(1u << i);
    if (lostMask_ & bit) return;
    OnSegmentLost(i);
    lostMask_ |= bit;
  };
  if (full < count_ - 1)
    for (int i = 0; i < count_ - 1 - full; ++i) lose(i);
  if (fraction == 0.0f && lastIndex_ >= 0) lose(lastIndex_);
}

void SegmentBar::OnSegmentLost(int index) {
  if (engine::Ref<engine::GameObject> segment = segmentObject(index)) segment->SetActive(true);
}

void SegmentBar::ApplyColour(engine::Color colour) {
  if (fill_) fill_->SetColor(colour);
}

void SegmentBar::SetFill(float fraction) {
  if (fill_) fill_->SetFillAmount(fraction);
}

void InverseSegmentBar::CollectSegmentImages() {
  images_.clear();
  engine::Ref<engine::Transform> container = root_ ? root_->transform()->Find(kImagesPath) : nullptr;
  for (int i = 0; container && i < count_; ++i) {
    engine::Ref<engine::Transform> child = container->Find(std::to_string(i));
    engine::Ref<engine::Image> image = child ? child->gameObject()->GetComponent<engine::Image>() : nullptr;
    if (image) images_.push_back(image);
  }
}

void InverseSegmentBar::ApplyColour(engine::Color colour) {
  for (const engine::Ref<engine::Image>& image : images_)
    if (image) image->SetColor(colour);
}

void InverseSegmentBar::SetFill(float fraction) {
  if (fill_) fill_->SetFillAmount(1.0f - fraction);
}

void RegisterSegmentBarComponents() {
  engine::ComponentRegistry::Register<SegmentAlpha>("SegmentAlpha");
  engine::SerializedFields::Of<SegmentAlpha>("SegmentAlpha").Field("alpha", &SegmentAlpha::alpha);
}

}  // namespace kestrel::ui
