#pragma once
// The base of tagged zones. A zone tracks the objects whose tags match one of
// its own, decides through the derived class whether each is inside, and
// reports enter and exit both on the zone and to the object.
//
// Tracked objects are held by plain pointer: an object that goes away before
// the zone calls Untrack first (its tags made it a candidate of every zone it
// met, so it knows them through OnZoneEntered or the zone registry).

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::app {

class TagList;

/// An object that zones can track.
class ITaggedMember {
 public:
  virtual ~ITaggedMember() = default;
  virtual const std::vector<std::string>& GetTags() const = 0;
  virtual void OnZoneEntered(TagList& zone) = 0;
  virtual void OnZoneExited(TagList& zone) = 0;
};

class TagList : public engine::Behaviour {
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

 protected:
  virtual void Setup() {}
  virtual bool ContainsPoint(float x, float y, float z) {
    (void)x, (void)y, (void)z;
    return false;
  }
  virtual bool ContainsObject(ITaggedMember* member) {
    (void)member;
    return false;
  }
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
  void* owner_ = nullptr;
  MemberEvent onEnter_;
  MemberEvent onExit_;
};

}  // namespace kestrel::app
