#include "ui/PointerEventListener.h"

#include "core/CollectionErrors.h"
#include "core/TransformUtil.h"
#include "engine/GameObject.h"

namespace kestrel::ui {

engine::Ref<PointerEventListener> PointerEventListener::Attach(engine::GameObject& go,
                                                               const engine::Ref<engine::GameObject>& target) {
  engine::Ref<PointerEventListener> l = go.GetComponent<PointerEventListener>();
  if (!l) {
    l = go.AddComponent<PointerEventListener>();
    l->passTarget = target;
    return l;
  }
  if (!l->passTarget && target) l->passTarget = target;
  return l;
}

engine::Ref<PointerEventListener> PointerEventListener::Get(const engine::Ref<engine::GameObject>& go,
                                                            const engine::Ref<engine::GameObject>& target) {
  engine::GameObject* g = go.get();
  if (!g) throw NullReferenceError("PointerEventListener.Get: game object");
  return Attach(*g, target);
}

engine::Ref<PointerEventListener> PointerEventListener::GetByPath(const engine::Ref<engine::Transform>& root,
                                                                  std::string_view childName,
                                                                  const engine::Ref<engine::GameObject>& target) {
  engine::Ref<engine::Transform> child = TransformFinder::FindChild(root, childName);
  if (!child) return nullptr;
  return Attach(*child->gameObject(), target);
}

int PointerEventListener::Add(List& list, Handler h) {
  int token = nextToken_++;
  if (!h) return token;
  auto next = list ? std::make_shared<std::vector<Entry>>(*list) : std::make_shared<std::vector<Entry>>();
  next->push_back({token, std::move(h)});
  list = std::move(next);
  return token;
}

bool PointerEventListener::Remove(List& list, int token) {
  if (!list) return false;
  for (size_t i = 0; i < list->size(); ++i) {
    if ((*list)[i].token != token) continue;
    auto next = std::make_shared<std::vector<Entry>>(*list);
    next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
    list = std::move(next);
    return true;
  }
  return false;
}

void PointerEventListener::Run(const List& list, engine::PointerEventData& e) {
  List running = list;  // the list as it was when the event came
  if (!running) return;
  for (const Entry& entry : *running) entry.fn(e);
}

void PointerEventListener::OnPointerClick(engine::PointerEventData& e) {
  Run(click_, e);
  PassEvent(e, &engine::IPointerClickHandler::OnPointerClick);
}

void PointerEventListener::OnPointerDown(engine::PointerEventData& e) {
  Run(down_, e);
  if (!pressedPointerId_) pressedPointerId_ = e.pointerId;
  PassEvent(e, &engine::IPointerDownHandler::OnPointerDown);
}

void PointerEventListener::OnPointerUp(engine::PointerEventData& e) {
  Run(up_, e);
  if (pressedPointerId_ == e.pointerId) pressedPointerId_.reset();
  PassEvent(e, &engine::IPointerUpHandler::OnPointerUp);
}

void PointerEventListener::OnDrag(engine::PointerEventData& e) {
  Run(drag_, e);
  PassEvent(e, &engine::IDragHandler::OnDrag);
}

void PointerEventListener::OnBeginDrag(engine::PointerEventData& e) {
  PassEvent(e, &engine::IBeginDragHandler::OnBeginDrag);
}

void PointerEventListener::OnEndDrag(engine::PointerEventData& e) { PassEvent(e, &engine::IEndDragHandler::OnEndDrag); }

void PointerEventListener::OnInitializePotentialDrag(engine::PointerEventData& e) {
  e.useDragThreshold = false;
  PassEvent(e, &engine::IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void PointerEventListener::RemoveAllHandlers() {
  for (List* l : {&click_, &down_, &up_, &drag_}) l->reset();
}

int PointerEventListener::handlerCount() const {
  size_t n = 0;
  for (const List* l : {&click_, &down_, &up_, &drag_}) n += *l ? (*l)->size() : 0;
  return static_cast<int>(n);
}

std::unique_ptr<engine::Component> PointerEventListener::Clone() const {
  auto copy = std::unique_ptr<PointerEventListener>(new PointerEventListener(*this));
  copy->RemoveAllHandlers();
  copy->pressedPointerId_.reset();
  copy->relaying_ = false;
  return copy;
}

void ClickRelay::OnPointerClick(engine::PointerEventData& e) {
  if (!clickTarget) return;
  engine::ExecuteEvents::ExecuteHierarchy<engine::IPointerClickHandler>(clickTarget, e,
                                                                         &engine::IPointerClickHandler::OnPointerClick);
}

}  // namespace kestrel::ui
