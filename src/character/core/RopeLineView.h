#pragma once
// The rope a character works with, drawn by a component on a prefab: a
// two-point line from the character's hand to a point beyond where the
// character looks, and a rope end (this component's object) that trails the
// rope's current point, starting to follow once it is farther than the start
// distance and stopping once nearer than the stop distance. The character
// ticks it as its listener; it shows itself only in a rope-related motion
// state inside the character's rope window. Line position 0 is the far
// point, 1 the hand. Main thread only.

#include <memory>

#include "character/core/Character.h"
#include "engine/Behaviour.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::character {

class RopeLineView final : public engine::Behaviour, public ICharacterListener {
 public:
  static constexpr const char* kTypeName = "RopeLineView";
  /// How far past the focus point the line reaches (second view variant).
  static constexpr float kReachBeyondFocus = 3.5f;

  RopeLineView() = default;
  /// The component's type and its prefab fields: the line and the hand are
  /// paths from this object, the four settings numbers.
  static void Register();
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new RopeLineView(*this));
  }
  void RemapReferences(const engine::CloneMap& map) override;

  // The prefab's parts and settings.
  engine::Ref<engine::LineRenderer> Line;
  engine::Ref<engine::Transform> HandAnchor;
  float FollowStartDistance = 1.0f;
  float FollowStopDistance = 0.1f;
  float FollowRate = 5.0f;
  float HeightLimit = 2.0f;

  // ICharacterListener
  void OnListenerAttached(Character* character) override;
  void OnListenerDetached() override { attached_ = nullptr; }
  void OnListenerTick() override { Tick(); }

  /// Shows or hides itself as the character wants, then refreshes.
  void Tick();
  engine::Vector3 GetEndPosition() const;
  engine::Vector3 GetTargetPoint() const { return targetPoint_; }
  engine::Vector3 GetHandPosition() const;
  Character* GetAttachedCharacter() const { return attached_; }
  bool IsFollowing() const { return following_; }

  /// Whether the character wants the rope shown now.
  bool IsWanted() const;
  /// A rope motion state (9 to 21, 27 to 30, 50) or a rope item selected.
  static bool IsRopeState(const Character& c);
  /// The point of the character's rope at its view point, measured along the rope in the horizontal plane.
  static engine::Vector3 GetRopePoint(const Character& c);
  /// Trails the end towards the target point; answers its distance to it.
  float MoveEnd();
  void Follow(const engine::Vector3& p);

  /// Rope lines the process attached to a character and how often one was shown.
  struct Tally {
    int32_t attached = 0;
    int32_t shown = 0;
  };
  static const Tally& GetTally();

 protected:
  RopeLineView(const RopeLineView& other) = default;
  void Awake() override;

 private:
  /// A missing character, line or hand is logged once; false then.
  bool Ready();
  void Hide();
  void Show();
  void Refresh();
  void SetFarPoint(const engine::Vector3& p);

  Character* attached_ = nullptr;
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::Transform> end_;
  engine::Vector3 targetPoint_;
  bool following_ = false;
  bool justShown_ = true;
  bool loggedMissing_ = false;
};

}  // namespace kestrel::character
