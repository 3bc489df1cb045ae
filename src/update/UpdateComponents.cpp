#include "update/UpdateComponents.h"

#include "engine/Application.h"
#include "engine/Transform.h"

namespace kestrel::app {

void ObjectSwitch::Apply() {
  if (target) target->SetActive(targetState);
}

void AudioStopper::Stop() {
  if (source) source->Stop();
}

void DownloadConfirmPanel::Awake() {
  if (text) return;
  auto child = engine::GameObject::Create("text");
  child->transform()->SetParent(gameObject()->transform(), false);
  text = child->AddComponent<engine::Text>();
}

void DownloadConfirmPanel::SetText(int32_t id, const std::vector<std::string>& args) {
  if (text) text->SetText(UpdateTexts::Format(id, args));
}

void DownloadConfirmPanel::OnConfirm() {
  if (ConfirmAction) ConfirmAction();
  gameObject()->SetActive(false);
}

void DownloadConfirmPanel::OnQuit() { engine::Application::Quit(); }

void VideoEndSwitch::OnEnable() {
  engine::Ref<engine::VideoPlayer> player = gameObject()->GetComponent<engine::VideoPlayer>();
  if (!player) return;
  engine::Ref<VideoEndSwitch> self(this);
  token_ = player->loopPointReached.AddListener([self](engine::VideoPlayer&) {
    if (self) self->OnClipEnded();
  });
  subscribed_ = player;
}

void VideoEndSwitch::OnDisable() {
  if (subscribed_) subscribed_->loopPointReached.RemoveListener(token_);
  subscribed_ = nullptr;
}

void VideoEndSwitch::OnClipEnded() {
  Ended.Raise();
  if (target) target->SetActive(targetState);
}

}  // namespace kestrel::app
