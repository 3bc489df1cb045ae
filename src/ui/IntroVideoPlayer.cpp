/*
 * Plays the intro through a video player into a pooled texture and reports its end. Play takes the
 * texture, and Stop or OnDestroy gives it back. OnEnable and OnDisable add and remove the listener
 * that passes the clip's end on as the finished event.
 */
#include "ui/IntroVideoPlayer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace kestrel::ui {

namespace {
IntroVideoPlayer::FolderSource& Downloaded() {
  static IntroVideoPlayer::FolderSource source;
  return source;
}
IntroVideoPlayer::FolderSource& BuiltIn() {
  static IntroVideoPlayer::FolderSource source;
  return source;
}
std::string Join(const std::string& folder, const char* name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}
}  // namespace

void IntroVideoPlayer::SetFolderSources(FolderSource downloaded, FolderSource builtIn) {
  Downloaded() = std::move(downloaded);
  BuiltIn() = std::move(builtIn);
}

std::string IntroVideoPlayer::GetIntroVideoPath() {
  if (Downloaded()) {
    const std::string path = Join(Downloaded()(), kIntroFileName);
    // With an error code, exists reports a failure as false instead of throwing, so an unreadable
    // folder leads to the built-in path. That path is returned without a check.
    std::error_code error;
    if (std::filesystem::exists(path, error)) return path;
  }
  return Join(BuiltIn() ? BuiltIn()() : std::string(), kIntroFileName);
}

void IntroVideoPlayer::Play(const std::string& path) {
  // all_of is true for an empty range, so an empty path returns here just like one of blanks, and
  // lastPath_ keeps its value.
  if (std::all_of(path.begin(), path.end(), [](unsigned char c) { return std::isspace(c) != 0; })) return;
  lastPath_ = path;
  if (screen && !screen->activeSelf()) screen->SetActive(true);
  // Activation comes before playback because the listener for the clip's end is added in OnEnable.
  if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
  // The clip is the fixed intro clip; the path is only remembered.
  if (videoPlayer) {
    videoPlayer->SetClipPath(kClipPath);
    // A second Play gives the texture it holds back first.
    if (texture_) engine::RenderTexture::ReleaseTemporary(texture_);
    texture_ = engine::RenderTexture::GetTemporary(kTextureWidth, kTextureHeight, kTextureDepth,
                                                   engine::RenderTextureFormat::kARGB32);
    texture_->antiAliasing = 1;
    texture_->anisoLevel = 0;
    texture_->useMipMap = false;
    texture_->autoGenerateMips = true;
    videoPlayer->SetTargetTexture(texture_);
    if (rawImage) rawImage->texture = texture_;
    videoPlayer->Play();
  }
  if (audioSource) audioSource->Play();
}

void IntroVideoPlayer::Stop() {
  if (videoPlayer) {
    videoPlayer->SetClip(nullptr);
    videoPlayer->Stop();
    // The player and the image let go of the texture before it returns to the pool, from where a
    // later request may receive it.
    videoPlayer->SetTargetTexture(nullptr);
    if (rawImage) rawImage->texture = nullptr;
    if (texture_) engine::RenderTexture::ReleaseTemporary(texture_);
    texture_ = nullptr;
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
  // Remembers the player that was subscribed to, so OnDisable removes the listener from that one
  // even if videoPlayer has been replaced since.
  subscribed_ = videoPlayer;
}

void IntroVideoPlayer::OnDisable() {
  if (subscribed_) subscribed_->loopPointReached.RemoveListener(token_);
  subscribed_ = nullptr;
}

void IntroVideoPlayer::OnDestroy() {
  // A texture still held goes back to the pool.
  if (texture_) engine::RenderTexture::ReleaseTemporary(texture_);
  texture_ = nullptr;
}

}  // namespace kestrel::ui
