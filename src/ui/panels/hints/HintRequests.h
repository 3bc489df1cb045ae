#pragma once
// What a hint handler is asked to show: small value records, one kind per
// way of presenting a hint. Every kind starts with the same fields (id,
// delay, duration, group, priority, extra text, content colour) and names
// the entity kind that presents it. Handlers receive them as HintRequest and
// keep copies.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrel::ui {

/// Red, green, blue, alpha.
using HintColour = std::array<float, 4>;
using OptionalColour = std::optional<HintColour>;

class HintEntity;

/// The presenting entity of each request kind.
enum class HintKind { NormalText, DynamicText, TTText, TITText, ScrollTTText, ScrollTITText };
constexpr int kHintKindCount = 6;

struct HintRequest {
  virtual ~HintRequest() = default;

  int Id = 0;
  float Delay = 0;
  /// Seconds shown; negative: until hidden.
  float Duration = 0;
  int Group = 0;
  int Priority = 0;
  std::string Extra;
  OptionalColour ContentColor;

  virtual HintKind Kind() const = 0;
  /// The scroll items (kill-feed lines) go to the default handler, into stacks.
  virtual bool IsScrollItem() const { return false; }
  virtual std::unique_ptr<HintRequest> Clone() const = 0;
  /// Copies this into `target` when it is of the same kind; false otherwise.
  virtual bool AssignTo(HintRequest& target) const = 0;

 protected:
  HintRequest() = default;
  HintRequest(const HintRequest&) = default;
  HintRequest& operator=(const HintRequest&) = default;
};

template <class Self, HintKind K>
struct HintRequestOf : HintRequest {
  static constexpr HintKind kKind = K;
  HintKind Kind() const override { return K; }
  std::unique_ptr<HintRequest> Clone() const override {
    return std::make_unique<Self>(static_cast<const Self&>(*this));
  }
  bool AssignTo(HintRequest& target) const override {
    if (target.Kind() != K) return false;
    static_cast<Self&>(target) = static_cast<const Self&>(*this);
    return true;
  }
};

struct NormalTextEntityData final : HintRequestOf<NormalTextEntityData, HintKind::NormalText> {
  std::string Text;
  /// Called with the entity once its text is set.
  std::function<void(HintEntity&)> OnShown;
};

/// A number counted down beside a text; the text may end with a format marker.
struct DynamicTextEntityData final : HintRequestOf<DynamicTextEntityData, HintKind::DynamicText> {
  float Value = 0;
  /// A second value some notices carry beside the counted one (0 for none).
  float SecondValue = 0;
  std::string Text;
};

struct TTTextEntityData final : HintRequestOf<TTTextEntityData, HintKind::TTText> {
  std::string Text1, Text2;
  OptionalColour Text1Color, Text2Color;
  /// Called with the entity once its texts are set.
  std::function<void(HintEntity&)> OnShown;
};

/// Two texts and an icon, presented like the scroll item of the same shape but on its own.
struct TITTextEntityData final : HintRequestOf<TITTextEntityData, HintKind::TITText> {
  std::string Text1, Text2, IconName;
  OptionalColour Text1Color, Text2Color;
};

struct ScrollTTTextItemEntityData final : HintRequestOf<ScrollTTTextItemEntityData, HintKind::ScrollTTText> {
  std::string Text1, Text2;
  OptionalColour Text1Color, Text2Color;
  bool IsScrollItem() const override { return true; }
};

struct ScrollTITTextItemEntityData final : HintRequestOf<ScrollTITTextItemEntityData, HintKind::ScrollTITText> {
  std::string Text1, Text2, IconName;
  bool MirrorIcon = false;
  OptionalColour Text1Color, Text2Color;
  bool IsScrollItem() const override { return true; }
};

}  // namespace kestrel::ui
