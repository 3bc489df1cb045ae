/*
 * Keeps the registered drawers, the current colour and the latest pass's spheres in function-local
 * statics, built on first use. RunPass clears the spheres and resets the colour, then calls the
 * drawers, whose DrawSphere calls store the colour of that moment.
 */
#include "engine/Gizmos.h"

#include <algorithm>

#include "engine/DebugDraw.h"

namespace kestrel::engine {

namespace detail {
void RecordGizmoSphere(Vector3 center, float radius);  // in the debug-draw sink
}

namespace {
std::vector<IGizmoDrawer*>& Drawers() {
  static std::vector<IGizmoDrawer*> drawers;
  return drawers;
}
std::vector<GizmoSphere>& Recorded() {
  static std::vector<GizmoSphere> spheres;
  return spheres;
}
Color& Current() {
  static Color colour = Color::white();
  return colour;
}
}  // namespace

void Gizmos::Register(IGizmoDrawer* drawer) {
  if (drawer && std::find(Drawers().begin(), Drawers().end(), drawer) == Drawers().end()) Drawers().push_back(drawer);
}

void Gizmos::Unregister(IGizmoDrawer* drawer) { std::erase(Drawers(), drawer); }

void Gizmos::RunPass() {
  Recorded().clear();
  Current() = Color::white();
  // Loops over a copy because OnDrawGizmos may change the list; a drawer added during the pass
  // first draws in the next one.
  const std::vector<IGizmoDrawer*> drawers = Drawers();
  for (IGizmoDrawer* d : drawers) {
    // Skips a drawer that an earlier one unregistered.
    if (std::find(Drawers().begin(), Drawers().end(), d) != Drawers().end()) d->OnDrawGizmos();
  }
}

Color Gizmos::color() { return Current(); }
void Gizmos::SetColor(const Color& c) { Current() = c; }
void Gizmos::DrawSphere(Vector3 centre, float radius) {
  Recorded().push_back({centre, radius, Current()});
  detail::RecordGizmoSphere(centre, radius);
}
const std::vector<GizmoSphere>& Gizmos::Spheres() { return Recorded(); }
size_t Gizmos::DrawerCount() { return Drawers().size(); }

}  // namespace kestrel::engine
