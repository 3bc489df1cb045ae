#include "ui/PointerEventListener.h"

#include "engine/GameObject.h"

namespace kestrel::ui {

engine::Ref<PointerEventListener> PointerEventListener::Get(const engine::Ref<engine::GameObject>& go, std::any data) {
  engine::GameObject* g = go.get();
  if (!g) return nullptr;
  engine::Ref<PointerEventListener> l = g->GetComponent<PointerEventListener>();
  if (!l) l = g->AddComponent<PointerEventListener>();
  if (data.has_value()) l->userData = std::move(data);
  return l;
}

int PointerEventListener::Add(std::vector<Entry>& list, Handler h) {
  int token = nextToken_++;
  if (h) list.push_back({token, std::move(h)});
  return token;
}

bool PointerEventListener::Remove(std::vector<Entry>& list, int token) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->token == token) {
      list.erase(it);
      return true;
    }
  }
  return false;
}

void PointerEventListener::Run(const std::vector<Entry>& list, engine::PointerEventData& e) {
  if (list.empty()) return;
  auto copy = list;  // handlers may unsubscribe while running
  for (auto& entry : copy) entry.fn(e);
}

void PointerEventListener::RemoveAllHandlers() {
  for (auto* l : {&down_, &up_, &click_, &beginDrag_, &drag_, &endDrag_}) l->clear();
}

int PointerEventListener::handlerCount() const {
  return static_cast<int>(down_.size() + up_.size() + click_.size() + beginDrag_.size() + drag_.size() + endDrag_.size());
}

std::unique_ptr<engine::Component> PointerEventListener::Clone() const {
  auto copy = std::unique_ptr<PointerEventListener>(new PointerEventListener(*this));
  copy->RemoveAllHandlers();
  copy->forwarding_ = false;
  return copy;
}

}  // namespace kestrel::ui
