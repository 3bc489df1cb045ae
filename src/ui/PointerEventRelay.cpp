#include "ui/PointerEventRelay.h"

#include "engine/Time.h"

namespace kestrel::ui {

engine::Ref<PointerEventRelay> PointerEventRelay::Get(const engine::Ref<engine::GameObject>& gameObject) {
  engine::GameObject* go = gameObject.get();
  if (!go) return nullptr;
  engine::Ref<PointerEventRelay> relay = go->GetComponent<PointerEventRelay>();
  return relay ? relay : go->AddComponent<PointerEventRelay>();
}

void PointerEventRelay::Remove(const engine::Component* component) {
  if (!component) return;
  engine::Ref<PointerEventRelay> relay = component->GetComponent<PointerEventRelay>();
  if (relay) engine::Object::Destroy(engine::Ref<engine::Object>(relay.get()));
}

void PointerEventRelay::Raise(const std::unique_ptr<GameObjectEvent>& e) {
  if (e) e->Invoke(gameObject());
}

void PointerEventRelay::Raise(const std::unique_ptr<PointerDataEvent>& e, engine::PointerEventData* data) {
  if (e) e->Invoke(data);
}

void PointerEventRelay::OnPointerClick(engine::PointerEventData&) { Raise(onClick_); }

void PointerEventRelay::OnPointerDown(engine::PointerEventData&) {
  pressing_ = true;
  pressDeadline_ = engine::Time::realtimeSinceStartup() + kLongPressSeconds;
  Raise(onDown_);
}

void PointerEventRelay::OnPointerEnter(engine::PointerEventData&) { Raise(onEnter_); }

void PointerEventRelay::OnPointerExit(engine::PointerEventData&) {
  pressing_ = false;
  Raise(onExit_);
}

void PointerEventRelay::OnPointerUp(engine::PointerEventData&) {
  pressing_ = false;
  Raise(onUp_);
}

void PointerEventRelay::OnSelect(engine::BaseEventData&) { Raise(onSelect_); }
void PointerEventRelay::OnUpdateSelected(engine::BaseEventData&) { Raise(onUpdateSelected_); }

void PointerEventRelay::OnBeginDrag(engine::PointerEventData& e) {
  pressing_ = false;
  Raise(onBeginDrag_, &e);
}

void PointerEventRelay::OnDrag(engine::PointerEventData& e) { Raise(onDrag_, &e); }
void PointerEventRelay::OnEndDrag(engine::PointerEventData& e) { Raise(onEndDrag_, &e); }

void PointerEventRelay::Update() {
  if (pressing_ && engine::Time::realtimeSinceStartup() >= pressDeadline_) {
    pressing_ = false;
    Raise(onLongPress_, nullptr);
  }
}

void PointerEventRelay::OnDestroy() {
  Raise(onDestroy_, nullptr);
  for (auto* e : {&onClick_, &onDown_, &onEnter_, &onExit_, &onUp_, &onSelect_, &onUpdateSelected_}) e->reset();
  for (auto* e : {&onBeginDrag_, &onDrag_, &onEndDrag_, &onLongPress_, &onDestroy_}) e->reset();
  pressDeadline_ = 0;
  pressing_ = false;
  triggers.clear();
}

std::unique_ptr<engine::Component> PointerEventRelay::Clone() const {
  // A copy starts without listeners, as the toolkit's events do.
  auto copy = std::unique_ptr<PointerEventRelay>(new PointerEventRelay());
  copy->triggers = triggers;
  return copy;
}

}  // namespace kestrel::ui
