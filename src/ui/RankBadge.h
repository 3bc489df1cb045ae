#pragma once
// A rank badge: a tier and its stars, shown in one of five styles (0 the small
// roster badge, 4 the animated rank display of the match result). This is the
// part the result screens use: creating one under a transform, setting the
// value or an explicit pair, the gain and loss animations (counted; the
// badge's own art is its prefab's) and releasing it.

#include <memory>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace kestrel::ui {

class RankBadge final : public engine::Behaviour {
 public:
  static constexpr const char* kObjectName = "RankBadge";

  RankBadge() = default;
  RankBadge(const RankBadge& other)
      : engine::Behaviour(other), style_(other.style_), tier_(other.tier_), stars_(other.stars_) {}
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new RankBadge(*this));
  }

  /// A badge of the style (0 to 4) on a new child of the transform; none for no transform or another style.
  static engine::Ref<RankBadge> Create(int style, const engine::Ref<engine::Transform>& parent);
  static engine::Ref<RankBadge> CreateOn(int style, const engine::Ref<engine::Transform>& parent, bool flag);

  /// Tier value / 1000 and stars value % 1000 (no stars below 1000).
  void SetValue(int value);
  void SetTierStars(int tier, int stars);
  void Refresh() { ++refreshes_; }
  void PlayGain() { ++gains_; }
  void PlayLoss() { ++losses_; }
  /// Destroys the badge's object.
  void Release();

  int style() const { return style_; }
  int tier() const { return tier_; }
  int stars() const { return stars_; }
  int gains() const { return gains_; }
  int losses() const { return losses_; }
  int refreshes() const { return refreshes_; }

 private:
  int style_ = 0;
  int tier_ = 0;
  int stars_ = 0;
  int gains_ = 0;
  int losses_ = 0;
  int refreshes_ = 0;
};

}  // namespace kestrel::ui
