/*
 * Finds the cheapest chain of links between two scene positions and switches the markers along it.
 * ShowRoute turns both positions into nodes through the physics layer, lets the search report its
 * links, and stores copies of them under the followed character's id. Update then either swaps
 * visibility when the followed id changes or tests whether the current route has ended. Hidden
 * routes stay stored and are tested again only once their character is followed.
 */
#include "battle/features/RouteGuide.h"

#include <array>
#include <unordered_map>

#include "core/Log.h"
#include "engine/LayerMask.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace kestrel::settings {

// ---- RouteNode ----

void RouteNode::Awake() {
  for (const RouteLink& link : links) {
    if (!engine::IsAlive(link.marker.get())) {
      Log::ErrorFormatWithContext(this, "RouteNode {0}: a link has no marker object", gameObject() ? gameObject()->name() : "");
      continue;
    }
    link.marker->SetActive(false);
  }
}

void RouteNode::RemapReferences(const engine::CloneMap& map) {
  for (RouteLink& link : links) {
    link.to = map.Remap(link.to);
    link.marker = map.Remap(link.marker);
  }
}

// ---- RouteSearch ----

int RouteSearch::LayerMask() {
  // The & 31 keeps the shift within the mask's width: a layer number of -1 would select bit 31.
  static const int mask = static_cast<int>(1u << (engine::LayerMask::NameToLayer(kLayerName) & 31));
  return mask;
}

RouteNode* RouteSearch::FindNode(const engine::Vector3& position) {
  std::array<engine::Ref<engine::Collider>, 1> hit;
  // There is room for one hit, so where node colliders overlap the query's first result decides
  // the node.
  if (engine::Physics::OverlapSphereNonAlloc(position, 0.01f, hit, LayerMask()) < 1 || !hit[0]) return nullptr;
  engine::Ref<engine::GameObject> object = hit[0]->gameObject();
  return object ? object->GetComponent<RouteNode>().get() : nullptr;
}

namespace {

// Search state of one node. A null link means not yet found, except for the start, which keeps it
// null and so ends the walk back; previous leads one step towards the start.
struct Record {
  RouteNode* node = nullptr;
  const RouteLink* link = nullptr;
  Record* previous = nullptr;
  float cost = 0;
  bool closed = false;
};

std::string NameOf(const RouteNode* node) {
  return node && node->gameObject() ? node->gameObject()->name() : std::string();
}

}  // namespace

bool RouteSearch::FindPath(RouteNode* start, RouteNode* end, const std::function<void(const RouteLink&)>& report) {
  if (!start || !end) return false;
  if (start == end) return true;
  std::unordered_map<RouteNode*, Record> records;
  // Records are handed around by address in the open list and in previous. That holds because
  // unordered_map does not move its elements when it grows.
  const auto recordOf = [&](RouteNode* node) -> Record& {
    Record& r = records[node];
    r.node = node;
    return r;
  };
  Record& first = recordOf(start);
  first.closed = true;
  std::list<Record*> open;
  const auto expand = [&](Record& from) {
    for (const RouteLink& link : from.node->links) {
      RouteNode* to = link.to.get();
      if (!to) {
        Log::ErrorFormatWithContext(from.node, "RouteNode {0}: a link leads nowhere", NameOf(from.node));
        continue;
      }
      Record& r = recordOf(to);
      // A closed node is final and its cost is not lowered again, so the result is the cheapest
      // only while link costs are not negative.
      if (r.closed) continue;
      const float cost = from.cost + link.cost;
      // A link that is set on a record not closed means the node already waits in the open list,
      // so it must not be added a second time.
      if (r.link) {
        // Already open: a cheaper way goes through this record, in place.
        if (r.cost > cost) {
          r.cost = cost;
          r.link = &link;
          r.previous = &from;
        }
        continue;
      }
      r.link = &link;
      r.previous = &from;
      r.cost = cost;
      open.push_back(&r);
    }
  };
  expand(first);
  while (!open.empty()) {
    auto best = open.begin();
    for (auto it = std::next(open.begin()); it != open.end(); ++it) {
      if ((*it)->cost < (*best)->cost) best = it;
    }
    Record& current = **best;
    open.erase(best);
    // The end is tested when taken from the list, not when found, as a cheaper way may still turn
    // up. With S to E at 5, S to M at 2 and M to E at 2, E is found at 5, lowered to 4 through M,
    // and reported as M to E, then S to M.
    if (current.node == end) {
      for (const Record* r = &current; r && r->link; r = r->previous) {
        if (report) report(*r->link);
      }
      return true;
    }
    current.closed = true;
    expand(current);
  }
  return false;
}

// ---- RouteGuide ----

RouteGuide::RouteGuide(PositionSource positions, Permission permission)
    : positions_(std::move(positions)), permission_(std::move(permission)) {
  if (!positions_) Log::Error("RouteGuide: no position source");
  if (!permission_) Log::Error("RouteGuide: no permission callback");
}

// Also true when the character's position cannot be had, since reaching the target could not be
// tested then.
bool RouteGuide::MustDrop(const Route& route) const {
  if (!route.target || !route.target->IsActive()) return true;
  engine::Vector3 position;
  if (!positions_ || !positions_(current_, position)) return true;
  return route.target->IsReachedFrom(position);
}

void RouteGuide::Update(ecs::PackedId followed) {
  if (followed != current_) {
    // Hiding comes before showing, so a marker that both routes use ends up visible. The frame of
    // the change does not test the new route; that starts with the next call.
    SetRouteVisible(current_, false);
    current_ = followed;
    SetRouteVisible(current_, true);
    return;
  }
  if (current_ == ecs::PackedId()) return;
  auto it = routes_.find(current_);
  if (it != routes_.end() && MustDrop(it->second)) {
    ++GetTally().dropped;
    Log::Info("battle: the route guide's target is reached or gone; its route is hidden");
    ClearRoute();
  }
}

RouteGuide::Tally& RouteGuide::GetTally() {
  static Tally tally;
  return tally;
}

IRouteTarget* RouteGuide::GetTarget() const {
  auto it = routes_.find(current_);
  return it == routes_.end() ? nullptr : it->second.target;
}

void RouteGuide::ClearRoute() {
  if (current_ == ecs::PackedId() || !routes_.count(current_)) return;
  SetRouteVisible(current_, false);
  routes_.erase(current_);
}

// Works on the stored route of any character, followed or not, and does nothing if there is none.
// A lost marker is logged and the remaining ones are still switched.
void RouteGuide::SetRouteVisible(ecs::PackedId character, bool visible) {
  auto it = routes_.find(character);
  if (it == routes_.end()) return;
  for (const RouteLink& link : it->second.links) {
    if (!engine::IsAlive(link.marker.get())) {
      Log::ErrorFormat("RouteGuide: a link to {0} has lost its marker object", NameOf(link.to.get()));
      continue;
    }
    link.marker->SetActive(visible);
  }
}

void RouteGuide::ShowRoute(IRouteTarget* target) {
  if (current_ == ecs::PackedId()) {
    Log::Error("RouteGuide: no character is followed; no route");
    return;
  }
  if (!target) {
    Log::Error("RouteGuide: no target; no route");
    return;
  }
  // Has to come after the null check: GetTarget returns null when no route is stored, and a null
  // target would pass for the one already shown.
  if (GetTarget() == target) {
    ++GetTally().toggledOff;
    ClearRoute();
    return;
  }
  if (!positions_ || !permission_) return;
  if (!permission_(current_)) {
    Log::ErrorFormat("RouteGuide: character {0} may not be shown routes", current_.ToString());
    return;
  }
  engine::Vector3 from;
  if (!positions_(current_, from)) {
    Log::ErrorFormat("RouteGuide: character {0} has no position", current_.ToString());
    return;
  }
  if (!target->IsActive()) return;
  RouteNode* start = RouteSearch::FindNode(from);
  if (!start) {
    Log::ErrorFormat("RouteGuide: no route node at {0}", from.ToString());
    return;
  }
  const engine::Vector3 to = target->GetPosition();
  RouteNode* end = RouteSearch::FindNode(to);
  if (!end) {
    Log::ErrorFormat("RouteGuide: no route node at {0}", to.ToString());
    return;
  }
  std::list<RouteLink> links;
  // The links are copied, so the route does not depend on the nodes' own lists later. Positions in
  // the same node give an empty list, which is still stored as a route and can be toggled off or
  // dropped.
  if (!RouteSearch::FindPath(start, end, [&](const RouteLink& link) { links.push_back(link); })) {
    Log::ErrorFormat("RouteGuide: no route from {0} to {1}", NameOf(start), NameOf(end));
    return;
  }
  // The old route is removed only after the new one is found, so a failed request leaves it on
  // show. It must also go before the new markers are switched on, or it would hide those both
  // routes share.
  ClearRoute();
  ++GetTally().shown;
  GetTally().lastLinks = static_cast<int>(links.size());
  Log::InfoFormat("battle: the route guide shows the way from {0} to {1} over {2} link(s)", NameOf(start), NameOf(end),
                  links.size());
  // The target is kept as a plain pointer and not owned. It must stay alive as long as the route
  // is stored, even while the route is hidden.
  routes_[current_] = Route{target, std::move(links)};
  SetRouteVisible(current_, true);
}

}  // namespace kestrel::settings
