#pragma once
// The way from the followed character to a chosen target through the scene's
// hand-placed route nodes: the markers along the cheapest chain of node links
// are shown, and hidden again when the target is reached or inactive, when
// the same target is asked for again, or when another character is followed.
// Routes of characters not followed are kept hidden. Main thread only.

#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "ecs/PackedId.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Vector.h"
#include "world/GameLayers.h"

namespace kestrel::settings {

class RouteNode;

/// One directed link of a node: where it leads, the marker a route through it shows, its cost.
struct RouteLink {
  engine::Ref<RouteNode> to;
  engine::Ref<engine::GameObject> marker;
  float cost = 1.0f;
};

/// A node of the route network: a component on an object with a collider on the route-node layer.
class RouteNode final : public engine::Behaviour {
 public:
  static constexpr const char* kTypeName = "RouteNode";
  std::vector<RouteLink> links;
  /// Every link's marker starts hidden (a link without one is logged in the node's context).
  void Awake() override;
  /// A node of a copied tree links the copy's nodes and markers, not the original's.
  void RemapReferences(const engine::CloneMap& map) override;
};

/// What a route leads to.
class IRouteTarget {
 public:
  virtual ~IRouteTarget() = default;
  virtual bool IsActive() const = 0;
  /// Whether a character at the position has reached the target (the route ends).
  virtual bool IsReachedFrom(const engine::Vector3& position) const = 0;
  virtual engine::Vector3 GetPosition() const = 0;
};

class RouteSearch {
 public:
  /// The name of the route nodes' layer.
  static constexpr const char* kLayerName = world::GameLayers::kRouteNodeName;
  /// 1 << the layer's number (modulo 32), looked up once.
  static int LayerMask();
  /// The node whose collider holds the position (a sphere of 0.01 on the node layer); null for none.
  static RouteNode* FindNode(const engine::Vector3& position);
  /// The cheapest chain of links from start to end (uniform cost; equal costs expand the earlier
  /// found node first), handed to `link` end first; false for none or a missing node. The same
  /// start and end succeed with no links.
  static bool FindPath(RouteNode* start, RouteNode* end, const std::function<void(const RouteLink&)>& link);
};

class RouteGuide {
 public:
  /// The position of a character; false when it has none.
  using PositionSource = std::function<bool(ecs::PackedId, engine::Vector3&)>;
  /// Whether routes may be shown for a character.
  using Permission = std::function<bool(ecs::PackedId)>;

  /// A missing callback is logged; the guide is made anyway.
  RouteGuide(PositionSource positions, Permission permission);
  /// Once per frame with the followed character's id (0 for none).
  void Update(ecs::PackedId followed);
  /// The route from the followed character to the target; the target already shown removes it.
  void ShowRoute(IRouteTarget* target);
  IRouteTarget* GetTarget() const;
  void ClearRoute();
  void SetRouteVisible(ecs::PackedId character, bool visible);
  ecs::PackedId GetCurrent() const { return current_; }

  /// What the guides of the running program did, for the host's summary.
  struct Tally {
    int shown = 0;       ///< routes shown
    int lastLinks = 0;   ///< the links of the last one shown
    int dropped = 0;     ///< routes hidden as their target was reached or went inactive
    int toggledOff = 0;  ///< routes hidden by asking for their target again
  };
  static Tally& GetTally();

 private:
  struct Route {
    IRouteTarget* target = nullptr;
    std::list<RouteLink> links;
  };
  bool MustDrop(const Route& route) const;

  std::map<ecs::PackedId, Route> routes_;
  ecs::PackedId current_ = ecs::PackedId::FromInt64(0);
  PositionSource positions_;
  Permission permission_;
};

}  // namespace kestrel::settings
