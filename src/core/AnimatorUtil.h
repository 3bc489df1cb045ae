#pragma once
// Helpers around the engine's Animator shared by the presentation and model
// code: a safe controller swap, layer groups moved between weight 0 and 1 over
// time, and a four-layer blend from two inputs.

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/Animator.h"

namespace kestrel {

struct AnimatorUtil {
  /// Nothing for a missing controller. Otherwise assigns it and, when the
  /// animator is active and enabled, evaluates once with delta time 0 so that
  /// the new controller's state applies at once. A missing animator raises NullReferenceError.
  static void SetController(const engine::Ref<engine::Animator>& animator,
                            const engine::Ref<engine::RuntimeAnimatorController>& controller);
};

/// Animator layer indices looked up by name on the first animator asked and
/// kept for the process: every controller used with them must place the
/// layers alike. A name the controller lacks stays -1.
template <size_t N = 4>
class SharedLayerIds {
 public:
  explicit SharedLayerIds(std::array<const char*, N> names) : names_(names) { ids_.fill(-1); }
  /// Looks the names up once, in the given order of their positions (all, in order, when empty).
  void Resolve(const engine::Animator& animator, std::initializer_list<int> order = {}) {
    if (resolved_) return;
    if (order.size() == 0) {
      for (size_t i = 0; i < N; ++i) ids_[i] = animator.GetLayerIndex(names_[i]);
    } else {
      for (int i : order) ids_[static_cast<size_t>(i)] = animator.GetLayerIndex(names_[static_cast<size_t>(i)]);
    }
    resolved_ = true;
  }
  int Get(int i) const { return ids_[static_cast<size_t>(i)]; }
  void Set(int i, int v) { ids_[static_cast<size_t>(i)] = v; }
  bool IsResolved() const { return resolved_; }
  /// Forgets the indices (tests).
  void Reset() { resolved_ = false; }

 private:
  std::array<const char*, N> names_;
  std::array<int, N> ids_{};
  bool resolved_ = false;
};

/// Animator layers that fade together; the first index speaks for the group.
class IAnimatorLayerGroup {
 public:
  virtual ~IAnimatorLayerGroup() = default;
  virtual float GetWeight(engine::Animator& animator) const = 0;
  virtual void SetWeight(engine::Animator& animator, float weight) const = 0;
  virtual bool Matches(int layer) const = 0;
};

class AnimatorLayerGroup1 final : public IAnimatorLayerGroup {
 public:
  explicit AnimatorLayerGroup1(int a) : a_(a) {}
  float GetWeight(engine::Animator& animator) const override { return animator.GetLayerWeight(a_); }
  void SetWeight(engine::Animator& animator, float weight) const override { animator.SetLayerWeight(a_, weight); }
  bool Matches(int layer) const override { return layer == a_; }

 private:
  int a_;
};

class AnimatorLayerGroup2 final : public IAnimatorLayerGroup {
 public:
  AnimatorLayerGroup2(int a, int b) : a_(a), b_(b) {}
  float GetWeight(engine::Animator& animator) const override { return animator.GetLayerWeight(a_); }
  void SetWeight(engine::Animator& animator, float weight) const override {
    animator.SetLayerWeight(a_, weight);
    animator.SetLayerWeight(b_, weight);
  }
  bool Matches(int layer) const override { return layer == a_; }

 private:
  int a_, b_;
};

class AnimatorLayerGroup3 final : public IAnimatorLayerGroup {
 public:
  AnimatorLayerGroup3(int a, int b, int c) : a_(a), b_(b), c_(c) {}
  float GetWeight(engine::Animator& animator) const override { return animator.GetLayerWeight(a_); }
  void SetWeight(engine::Animator& animator, float weight) const override {
    animator.SetLayerWeight(a_, weight);
    animator.SetLayerWeight(b_, weight);
    animator.SetLayerWeight(c_, weight);
  }
  bool Matches(int layer) const override { return layer == a_; }

 private:
  int a_, b_, c_;
};

using AnimatorLayerGroupList = std::vector<std::shared_ptr<IAnimatorLayerGroup>>;

/// Moves the group matching the target layer to weight 1 and every other group
/// to 0, at 1/duration per second of frame time. The owner calls Update each frame.
class AnimatorLayerFader {
 public:
  /// The list is shared, not copied: the owner may add groups later.
  AnimatorLayerFader(engine::Ref<engine::Animator> animator, std::shared_ptr<const AnimatorLayerGroupList> groups);

  /// A duration approximately 0 switches at once; otherwise Update fades.
  void SetTarget(int layer, float duration);
  void Update();

  int targetLayer() const { return targetLayer_; }
  float rate() const { return rate_; }
  bool fading() const { return fading_; }

 private:
  engine::Ref<engine::Animator> animator_;
  std::shared_ptr<const AnimatorLayerGroupList> groups_;
  int targetLayer_ = 0;
  float rate_ = 0.0f;
  bool fading_ = false;
};

/// Four layers from two inputs: a in [-1, 1] picks negative or positive, b in
/// [0, 1] the secondary part of the rest; the weights always sum to 1.
class AnimatorLayerBlend4 {
 public:
  AnimatorLayerBlend4(engine::Ref<engine::Animator> animator, int neutral, int negative, int positive, int secondary)
      : animator_(std::move(animator)), neutral_(neutral), negative_(negative), positive_(positive),
        secondary_(secondary) {}

  /// Writes the four weights unless both inputs equal the last ones exactly.
  /// NaN inputs count as 0, so they cannot spread into the weights.
  void Set(float a, float b);

  float lastA() const { return lastA_; }
  float lastB() const { return lastB_; }

 private:
  engine::Ref<engine::Animator> animator_;
  int neutral_, negative_, positive_, secondary_;
  float lastA_ = 0.0f;
  float lastB_ = 0.0f;
};

}  // namespace kestrel
