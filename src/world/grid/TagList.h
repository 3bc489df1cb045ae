#pragma once
// The base of tagged zones. A zone tracks the objects whose tags match one of
// its own, decides through the derived class whether each is inside, and
// reports enter and exit both on the zone and to the object.
//
// A zone is also a volume of the volume grid: it registers itself when first
// enabled, the grid's observers are offered to it and it tests those the grid
// chooses. A static zone is entered into the grid's cells by its points.
//
// Tracked objects are held by plain pointer: an object that goes away before
// the zone calls Untrack first (a grid observer does so through the grid,
// which knows every zone alive).

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/ui/UiEvent.h"
#include "world/grid/GridMembers.h"

namespace kestrel::world {

class TagList : public engine::Behaviour, public IGridVolume {
 public:
  using MemberEvent = engine::UiEvent<ITaggedMember*>;

  bool alwaysEvaluate = true;
  /// Set in the scene; handed to SetTarget on start when alive.
  engine::Ref<engine::Object> target;

  void AddTag(const std::string& tag);
  const std::vector<std::string>& GetTagList() const { return tags_; }
  void TryTrack(ITaggedMember* member);
  /// Forgets the object without notifications (it is going away).
  void Untrack(ITaggedMember* member);
  bool IsTracked(const ITaggedMember* member) const;
  bool IsInside(const ITaggedMember* member) const;
  size_t InsideCount() const { return inside_.size(); }

  /// With a point; while alwaysEvaluate is off a zone that has not moved since
  /// the last evaluation changes nothing. True only on an enter.
  bool Evaluate(ITaggedMember* member, float x, float y, float z);
  /// Through ContainsObject, whether the zone moved or not.
  bool Evaluate(ITaggedMember* member);

  int AddEnterListener(MemberEvent::Listener handler) { return onEnter_.AddListener(std::move(handler)); }
  int AddExitListener(MemberEvent::Listener handler) { return onExit_.AddListener(std::move(handler)); }
  MemberEvent& GetOnEnter() { return onEnter_; }
  MemberEvent& GetOnExit() { return onExit_; }
  void SetOnEnter(MemberEvent e) { onEnter_ = std::move(e); }
  void SetOnExit(MemberEvent e) { onExit_ = std::move(e); }
  void* GetOwner() const { return owner_; }
  void SetOwner(void* owner) { owner_ = owner; }
  bool GetAlwaysEvaluate() const { return alwaysEvaluate; }

  /// A static zone is looked up by cell; set before it is first enabled, or
  /// refresh it in the grid.
  void SetStatic(bool isStatic) { static_ = isStatic; }
  void SetPoints(std::vector<engine::Vector3> points) { points_ = std::move(points); }
  bool IsStatic() const override { return static_; }
  const std::vector<engine::Vector3>& GetPoints() const override { return points_; }
  /// Tracks the observer when its tags match.
  void AddObserver(IGridObserver* observer) override;
  /// Evaluates the observer through ContainsObject; nothing while the zone is disabled.
  void TestObserver(IGridObserver* observer) override;
  void ForgetObserver(IGridObserver* observer) override;

  /// Re-reads what the zone derives from its transform; derived shapes recompute themselves after this.
  virtual void Refresh();
  /// Drops the tags and every tracked object without notifications (run when the zone is destroyed).
  virtual void Release();

 protected:
  virtual void Setup() {}
  virtual bool ContainsPoint(float x, float y, float z) {
    (void)x, (void)y, (void)z;
    return false;
  }
  /// By default an observer sampled by points is inside when one of its points is.
  virtual bool ContainsObject(ITaggedMember* member);
  virtual void SetTarget(const engine::Ref<engine::Object>& t) { (void)t; }
  /// Raise the zone's own events; a derived hook that overrides them calls the base.
  virtual void OnMemberEnter(ITaggedMember* member) { onEnter_.Invoke(member); }
  virtual void OnMemberExit(ITaggedMember* member) { onExit_.Invoke(member); }

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  engine::Ref<engine::Transform> cachedTransform_;

 private:
  bool Apply(ITaggedMember* member, bool in);
  engine::Vector3 ZonePosition() const;

  std::vector<std::string> tags_;
  std::unordered_set<ITaggedMember*> inside_;
  std::vector<ITaggedMember*> tracked_;
  engine::Vector3 lastPosition_;
  std::vector<engine::Vector3> points_;
  bool static_ = false;
  void* owner_ = nullptr;
  MemberEvent onEnter_;
  MemberEvent onExit_;
};

}  // namespace kestrel::world
