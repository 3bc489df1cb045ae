#pragma once
// A snapshot of a scene prop as a target: its id and where it stood when the
// target was made, with the prop kept by an engine reference so that a prop
// destroyed since reads as gone. Target lists are sorted with one shared
// comparison (by the props' links). Main thread only.

#include <functional>
#include <typeinfo>

#include "battle/context/BattleObjects.h"
#include "ecs/PackedId.h"
#include "engine/Component.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {

/// What a target list holds.
class IBattleTarget {
 public:
  virtual ~IBattleTarget() = default;
  virtual bool IsGone() const = 0;
};

/// The further queries a prop may answer; a prop without them answers 0 and false.
class IPropTargetQueries {
 public:
  virtual ~IPropTargetQueries() = default;
  virtual float GetTargetValue() const { return 0; }
  virtual bool HasDisablingEffect() const { return false; }
  virtual bool IsOwnersCurrentTarget() const { return false; }
};

class PropTarget final : public IBattleTarget {
 public:
  using Comparison = std::function<int(const IBattleTarget*, const IBattleTarget*)>;

  /// The prop component must be an IViewingProp (std::bad_cast otherwise).
  static PropTarget Create(engine::Component* prop);
  /// The props' order by their PrioritizedLink components; both must be
  /// PropTargets (std::bad_cast otherwise).
  static int Compare(const IBattleTarget* a, const IBattleTarget* b);
  /// One shared comparison, made on first use.
  static const Comparison& GetComparison();

  /// The prop's object is gone, or the prop is destroyed.
  bool IsGone() const override;
  /// The prop's current rotation times the forward axis (forward when gone).
  engine::Vector3 GetFacing() const;
  float GetValue() const;
  bool HasDisablingEffect() const;
  bool IsOwnersCurrentTarget() const;
  ecs::PackedId GetId() const { return id_; }
  engine::Vector3 GetPosition() const { return position_; }
  engine::Component* GetProp() const { return object_.get(); }

 private:
  PropTarget() = default;
  const IPropTargetQueries* Queries() const;
  engine::Ref<engine::Component> object_;
  ecs::PackedId id_;
  engine::Vector3 position_;
};

}  // namespace kestrel::battle
