/*
 * Makes three component types creatable from scene data by name and ties serialized fields to
 * their members. Route links need a reader of their own, because they are stored as paths that can
 * be resolved only once the whole tree exists: the values are parsed at once, the references
 * filled in by a deferred callback.
 */
#include "battle/features/FeatureComponents.h"

#include <string>
#include <vector>

#include "battle/features/RouteGuide.h"
#include "battle/features/SceneComponents.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/SerializedFields.h"
#include "engine/SerializedRefs.h"

namespace kestrel::settings {

using engine::ComponentRegistry;
using engine::FieldValue;
using engine::SerializedFields;

namespace {

/// "Links": a list of {"To": path of the node it leads to, "Marker": path of its marker object, "Cost"},
/// paths from the node's object, resolved once the tree exists; a link to no node stays and is logged.
bool ReadLinks(RouteNode& node, const FieldValue& v) {
  if (!v.IsArray()) return false;
  struct Paths {
    std::string to, marker;
  };
  // Everything is parsed into locals first, so a malformed entry returns false with the node's
  // links untouched.
  std::vector<Paths> paths(v.size());
  std::vector<RouteLink> links(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    const FieldValue link = v.At(i);
    if (!link.IsObject() || !link.Member("To").Get(paths[i].to)) return false;
    // Marker and Cost may be null, which leaves the path empty or the link's default cost; a value
    // that cannot be read rejects the whole list.
    if (!link.Member("Marker").IsNull() && !link.Member("Marker").Get(paths[i].marker)) return false;
    if (!link.Member("Cost").IsNull() && !link.Member("Cost").Get(links[i].cost)) return false;
  }
  node.links = std::move(links);
  // The callback runs later, so it holds a checked reference: a node destroyed in the meantime is
  // skipped.
  engine::Ref<RouteNode> self(&node);
  SerializedFields::AfterBuild([self, paths] {
    if (!self) return;
    RouteNode& n = *self;
    // Bounded by both sizes, since the node's list may have been replaced by a shorter one before
    // the callback runs.
    for (size_t i = 0; i < paths.size() && i < n.links.size(); ++i) {
      RouteLink& link = n.links[i];
      link.to = engine::ReferenceTarget<RouteNode>::At(SerializedFields::ResolvePath(n, paths[i].to));
      if (!link.to) {
        engine::Debug::LogError("RouteNode.Links: no route node at '" + paths[i].to + "' from '" +
                                    n.gameObject()->name() + "'",
                                self.get());
      }
      // Unlike a missing target node, a marker path that finds nothing is not logged.
      if (!paths[i].marker.empty())
        link.marker = engine::ReferenceTarget<engine::GameObject>::At(SerializedFields::ResolvePath(n, paths[i].marker));
    }
  });
  return true;
}

}  // namespace

void RegisterFeatureComponents() {
  ComponentRegistry::Register<RouteNode>(RouteNode::kTypeName);
  SerializedFields::Of<RouteNode>(RouteNode::kTypeName).Custom("Links", &ReadLinks);
  ComponentRegistry::Register<LoopingSoundEmitter>("LoopingSoundEmitter");
  SerializedFields::Of<LoopingSoundEmitter>("LoopingSoundEmitter")
      .Field("Interval", &LoopingSoundEmitter::interval)
      .Field("EventName", &LoopingSoundEmitter::eventName);
  ComponentRegistry::Register<ZoneAnnouncer>("ZoneAnnouncer");
}

}  // namespace kestrel::settings
