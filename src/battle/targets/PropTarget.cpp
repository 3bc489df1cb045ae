/*
 * Wraps a scene prop for target lists. The id and position are fixed at creation, while facing,
 * the query answers and the gone state are read from the prop at each call, through an engine
 * reference checked for life first. Sorting relies on the link component beside the prop, not on
 * the snapshot.
 */
#include "battle/targets/PropTarget.h"

#include "battle/targets/PrioritizedLink.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace kestrel::battle {

PropTarget PropTarget::Create(engine::Component* prop) {
  auto* viewing = dynamic_cast<IViewingProp*>(prop);
  // A null prop fails the cast too, so it throws here before being dereferenced.
  if (!viewing) throw std::bad_cast();
  PropTarget target;
  target.object_ = engine::Ref<engine::Component>(prop);
  target.id_ = ecs::PackedId(viewing->GetPackedId());
  target.position_ = prop->transform()->position();
  return target;
}

int PropTarget::Compare(const IBattleTarget* a, const IBattleTarget* b) {
  auto* pa = dynamic_cast<const PropTarget*>(a);
  auto* pb = dynamic_cast<const PropTarget*>(b);
  if (!pa || !pb) throw std::bad_cast();
  // A target with no link yields null, which sorts before linked ones; two such targets compare
  // equal.
  auto link = [](const PropTarget* t) -> const PrioritizedLink* {
    engine::Component* c = t->object_.get();
    return c ? c->gameObject()->GetComponent<PrioritizedLink>().get() : nullptr;
  };
  return PrioritizedLink::Compare(link(pa), link(pb));
}

const PropTarget::Comparison& PropTarget::GetComparison() {
  static const Comparison comparison = &PropTarget::Compare;
  return comparison;
}

bool PropTarget::IsGone() const {
  engine::Component* c = object_.get();
  if (!engine::IsAlive(c) || !engine::IsAlive(c->gameObject().get())) return true;
  auto* viewing = dynamic_cast<const IViewingProp*>(c);
  // A prop may report itself destroyed while its engine component is still alive, so both are
  // asked.
  return !viewing || viewing->IsDestroyed();
}

engine::Vector3 PropTarget::GetFacing() const {
  engine::Component* c = object_.get();
  const engine::Quaternion r = engine::IsAlive(c) ? c->transform()->rotation() : engine::Quaternion::identity();
  return r * engine::Vector3(0, 0, 1);
}

// Null for a gone prop and for one that does not implement the queries, so callers need a single
// check. Looked up at each call because the prop may go between calls.
const IPropTargetQueries* PropTarget::Queries() const {
  engine::Component* c = object_.get();
  return engine::IsAlive(c) ? dynamic_cast<const IPropTargetQueries*>(c) : nullptr;
}

float PropTarget::GetValue() const { return Queries() ? Queries()->GetTargetValue() : 0; }
bool PropTarget::HasDisablingEffect() const { return Queries() && Queries()->HasDisablingEffect(); }
bool PropTarget::IsOwnersCurrentTarget() const { return Queries() && Queries()->IsOwnersCurrentTarget(); }

}  // namespace kestrel::battle
