#include "ui/UIRoot.h"

#include <memory>

#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace kestrel::ui {

namespace {
engine::Ref<UIRoot>& Instance() {
  static engine::Ref<UIRoot> instance;
  return instance;
}
}  // namespace

engine::Ref<UIRoot> UIRoot::Find() { return Instance(); }

engine::Ref<UIRoot> UIRoot::Get() {
  if (!Instance()) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create(kObjectName);
    go->AddComponent<UIRoot>();
  }
  return Instance();
}

void UIRoot::Awake() {
  engine::Object::DontDestroyOnLoad(engine::Ref<engine::Object>(gameObject().get()));
  Instance() = engine::Ref<UIRoot>(this);
}

void UIRoot::OnDestroy() {
  if (Instance().get() == this) Instance() = nullptr;
}

void UIRoot::ShowTransitionCover() {
  if (hiding_) {
    StopCoroutine(hiding_);
    hiding_ = nullptr;
  }
  if (!cover_) {
    cover_ = engine::GameObject::Create(kCoverName);
    cover_->SetLayer(kCoverLayer);
    cover_->transform()->SetParent(transform(), false);
  }
  cover_->SetActive(true);
}

void UIRoot::HideTransitionCoverAfter(float seconds) {
  if (hiding_) StopCoroutine(hiding_);
  hiding_ = StartCoroutine(HideLater(seconds));
}

engine::Routine UIRoot::HideLater(float seconds) {
  co_yield std::make_shared<engine::WaitForSeconds>(seconds);
  if (cover_) cover_->SetActive(false);
  hiding_ = nullptr;
}

bool UIRoot::TransitionCoverVisible() const { return cover_ && cover_->activeSelf(); }

}  // namespace kestrel::ui
