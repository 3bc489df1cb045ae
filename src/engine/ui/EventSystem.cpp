/*
 * Turns synthetic presses, moves and releases into handler calls, and finds the topmost graphic
 * under a point. One PointerEventData carries a gesture: PointerDown records who took the press
 * and who would take a drag, Move decides when the drag starts, and PointerUp reads those fields,
 * delivers the closing events and clears them. Click and Drag run that sequence on fresh data,
 * while ClickAt first picks its target with HitTest. HitTest walks the trees that hold a canvas,
 * with a cache of their roots kept between calls.
 */
#include "engine/ui/EventSystem.h"

#include <exception>
#include <unordered_set>
#include <utility>

#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RaycastFilter.h"

namespace kestrel::engine {

bool ExecuteEvents::Receives(const Component* c) {
  if (!IsAlive(c)) return false;
  // Other components have no enabled state, so being alive is enough for them.
  if (auto* b = dynamic_cast<const Behaviour*>(c)) return b->isActiveAndEnabled();
  return true;
}

void ExecuteEvents::Guard(Component* context, const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Debug::LogException(e, context);
  } catch (...) {
    // Reached by thrown values that do not derive from std::exception.
    Debug::LogException(std::current_exception(), context);
  }
}

// Resets what belongs to one press but leaves clickCount, so data reused for a second click goes
// on counting from the first.
Ref<GameObject> EventSystem::PointerDown(const Ref<GameObject>& target, PointerEventData& data) {
  data.pressPosition = data.position;
  data.delta = {};
  data.dragging = false;
  data.used = false;
  data.eligibleForClick = true;
  data.pointerCurrentRaycast = target;
  // Must come before the potential-drag call below, whose handler may clear it.
  data.useDragThreshold = true;
  Ref<GameObject> pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(target, data, &IPointerDownHandler::OnPointerDown);
  // Without a press handler, the click handler above takes the press.
  if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(target);
  data.pointerPress = pressed;
  // A separate climb from the press, so the two may differ: a button inside a scrolling list can
  // take the press while the list takes the drag.
  data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(target);
  if (data.pointerDrag) {
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(data.pointerDrag, data,
                                                            &IInitializePotentialDragHandler::OnInitializePotentialDrag);
  }
  return pressed;
}

void EventSystem::PointerUp(const Ref<GameObject>& target, PointerEventData& data) {
  // A copy, so the click test below still compares against the pressed object if the up handler
  // changes the event data.
  Ref<GameObject> pressed = data.pointerPress;
  if (pressed) ExecuteEvents::Execute<IPointerUpHandler>(pressed, data, &IPointerUpHandler::OnPointerUp);
  // Looked up from the release target: letting go over an object with another click handler, or
  // none, gives no click.
  Ref<GameObject> clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(target);
  if (pressed && clickHandler == pressed && data.eligibleForClick) {
    data.clickCount += 1;
    ExecuteEvents::Execute<IPointerClickHandler>(pressed, data, &IPointerClickHandler::OnPointerClick);
  }
  if (data.pointerDrag && data.dragging) {
    ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag, data, &IEndDragHandler::OnEndDrag);
  }
  // Cleared after the handlers have run, as they may read the press and drag objects from the
  // data.
  data.eligibleForClick = false;
  data.pointerPress = nullptr;
  data.pointerDrag = nullptr;
  data.dragging = false;
}

void EventSystem::Click(const Ref<GameObject>& target, Vector2 position) {
  if (!target) return;
  PointerEventData data;
  data.position = position;
  PointerDown(target, data);
  PointerUp(target, data);
}

void EventSystem::Move(PointerEventData& data, Vector2 position) {
  // Uses the previous position, so it must be computed before that is overwritten.
  data.delta = {position.x - data.position.x, position.y - data.position.y};
  data.position = position;
  if (!data.pointerDrag) {
    data.eligibleForClick = false;  // a moved press is no click
    return;
  }
  if (!data.dragging) {
    float dx = position.x - data.pressPosition.x, dy = position.y - data.pressPosition.y;
    // Squared lengths avoid a root. With a threshold of 10, an offset of (6, 7) gives 85 against
    // 100 and waits, while (6, 8) gives 100 and starts the drag. The offset is measured from the
    // press, so several small moves add up.
    if (data.useDragThreshold && dx * dx + dy * dy < dragThreshold * dragThreshold) return;
    data.dragging = true;
    data.eligibleForClick = false;
    ExecuteEvents::Execute<IBeginDragHandler>(data.pointerDrag, data, &IBeginDragHandler::OnBeginDrag);
    // The begin handler may have cleared the drag object to decline the drag.
    if (!data.pointerDrag) return;
  }
  // The move that begins a drag is also delivered as its first OnDrag.
  ExecuteEvents::Execute<IDragHandler>(data.pointerDrag, data, &IDragHandler::OnDrag);
}

void EventSystem::Drag(const Ref<GameObject>& target, Vector2 from, Vector2 to, int steps) {
  if (!target) return;
  if (steps < 1) steps = 1;
  PointerEventData data;
  data.position = from;
  PointerDown(target, data);
  Vector2 step{(to.x - from.x) / steps, (to.y - from.y) / steps};
  // From (0, 0) to (30, 0) in 3 steps the moves go to 10, 20 and 30. The last one uses the end
  // point itself, so rounding can't leave it short.
  for (int i = 1; i <= steps; ++i) Move(data, i == steps ? to : Vector2{from.x + step.x * i, from.y + step.y * i});
  // A drag too short to pass the threshold would otherwise still click on release.
  data.eligibleForClick = false;
  PointerUp(target, data);
}

namespace {

struct Hit {
  int order = 0;
  // -1 marks that nothing has been hit yet.
  int index = -1;
  Ref<GameObject> object;
};

// The filters on the object and its parents up to the canvas's object; one refusal misses.
bool FiltersAccept(GameObject* go, Vector2 p) {
  for (GameObject* at = go; at;) {
    for (Component* c : at->CollectComponents(&GameObject::IsA<ICanvasRaycastFilter>)) {
      if (ExecuteEvents::Receives(c) && !dynamic_cast<ICanvasRaycastFilter*>(c)->IsRaycastLocationValid(p, nullptr)) {
        return false;
      }
    }
    // Tested after this object's own filters, so those beside the canvas count and those above it
    // do not.
    if (at->GetComponent<Canvas>()) break;
    Ref<Transform> parent = at->transform()->parent();
    at = parent ? parent->gameObject().get() : nullptr;
  }
  return true;
}

// Depth-first walk that numbers the objects as they would be drawn. A higher sorting order wins,
// then the higher number: at order 0, object 7 beats object 3, but object 2 on a canvas of order 1
// beats both. The number and the best hit are passed by reference, so the comparison runs across
// all the roots walked.
void Walk(Transform* t, Vector2 p, int& index, Hit& best) {
  GameObject* go = t->gameObject().get();
  // An inactive object ends the walk of its whole subtree.
  if (!go || !go->activeInHierarchy()) return;
  for (const Ref<Graphic>& g : go->GetComponents<Graphic>()) {
    if (!g->isActiveAndEnabled() || !g->raycastTarget) continue;
    // The point first: most graphics are elsewhere, and the walks up to the canvas and its groups cost more.
    Ref<RectTransform> rt = go->GetComponent<RectTransform>();
    if (!rt || !rt->ContainsWorldPoint(p)) continue;
    Ref<Canvas> canvas = Canvas::Of(g.get());
    if (!canvas || !canvas->isActiveAndEnabled() || !CanvasGroup::AllowsRaycasts(g.get())) continue;
    if (!FiltersAccept(go, p)) continue;
    // A masked graphic takes no hit where its mask hides it.
    if (auto* maskable = dynamic_cast<const MaskableGraphic*>(g.get()); maskable && maskable->IsClippedAt(p)) continue;
    int i = index;
    if (best.index < 0 || canvas->sortingOrder > best.order || (canvas->sortingOrder == best.order && i > best.index)) {
      best = {canvas->sortingOrder, i, go->self()};
    }
    // One accepted graphic settles this object; its others would share the same number.
    break;
  }
  // Raised before the children are walked, so they rank above their parent and later siblings
  // above earlier ones.
  ++index;
  for (const Ref<Transform>& child : t->children()) Walk(child.get(), p, index, best);
}

// The roots with a canvas somewhere below them (inactive parts too): only
// their trees can take a hit, a graphic taking hits through its canvas. The
// scene's other trees (characters' bones, the level) are large and are not
// walked. Found again once the hierarchy changes or a canvas is made; a
// root whose canvas went is only walked for nothing. The pointers are
// compared, never followed.
struct CanvasRoots {
  const Player* player = nullptr;
  uint64_t hierarchy = 0;
  uint64_t canvases = 0;
  size_t rootCount = 0;
  std::unordered_set<const GameObject*> roots;

  const std::unordered_set<const GameObject*>& Of(const Player& p, const std::vector<Ref<GameObject>>& all) {
    // All four keys must match. A canvas added to an existing object shows up in the made count
    // even if the roots stay the same.
    if (player == &p && hierarchy == Transform::HierarchyEpoch() && canvases == Canvas::MadeCount() &&
        rootCount == all.size()) {
      return roots;
    }
    player = &p;
    hierarchy = Transform::HierarchyEpoch();
    canvases = Canvas::MadeCount();
    rootCount = all.size();
    roots.clear();
    for (const Ref<GameObject>& root : all) {
      if (root && root->GetComponentInChildren<Canvas>(true)) roots.insert(root.get());
    }
    return roots;
  }
};

}  // namespace

Ref<GameObject> EventSystem::HitTest(Vector2 position) {
  // Static, so the root search is reused between calls; the player is one of its keys for that
  // reason.
  static CanvasRoots canvasRoots;
  Hit best;
  int index = 0;
  Player& player = Player::Current();
  const std::vector<Ref<GameObject>> all = player.GetRootGameObjects();
  const auto& withCanvas = canvasRoots.Of(player, all);
  // Goes through the list and uses the set just for lookup: an unordered set has no dependable
  // order, and the numbering that decides ties between roots needs one.
  for (const Ref<GameObject>& root : all) {
    if (root && withCanvas.count(root.get())) Walk(root->transform().get(), position, index, best);
  }
  return best.object;
}

bool EventSystem::ClickAt(Vector2 position) {
  Ref<GameObject> hit = HitTest(position);
  if (!hit) return false;
  Click(hit, position);
  return true;
}

}  // namespace kestrel::engine
