#include "ui/IntroVideoPlayer.h"

#include <algorithm>
#include <cctype>

namespace kestrel::ui {

void IntroVideoPlayer::Play(const std::string& path) {
  if (std::all_of(path.begin(), path.end(), [](unsigned char c) { return std::isspace(c) != 0; })) return;
  lastPath_ = path;
  if (screen && !screen->activeSelf()) screen->SetActive(true);
  if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
  // The clip is the fixed intro clip; the path is only remembered.
  if (videoPlayer) {
    videoPlayer->SetClipPath(kClipPath);
    videoPlayer->Play();
  }
  if (audioSource) audioSource->Play();
}

void IntroVideoPlayer::Stop() {
  if (videoPlayer) {
    videoPlayer->SetClip(nullptr);
    videoPlayer->Stop();
    videoPlayer->SetTargetTexture(nullptr);
  }
  if (audioSource) audioSource->Stop();
  if (screen) screen->SetActive(false);
}

void IntroVideoPlayer::OnEnable() {
  if (!videoPlayer) return;
  engine::Ref<IntroVideoPlayer> self(this);
  token_ = videoPlayer->loopPointReached.AddListener([self](engine::VideoPlayer&) {
    if (self) self->finished.Invoke();
  });
  subscribed_ = videoPlayer;
}

void IntroVideoPlayer::OnDisable() {
  if (subscribed_) subscribed_->loopPointReached.RemoveListener(token_);
  subscribed_ = nullptr;
}

}  // namespace kestrel::ui
