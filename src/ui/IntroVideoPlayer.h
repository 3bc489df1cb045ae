#pragma once
// The start scene's intro: a full-screen video with its own audio played into
// a temporary render texture shown by a raw image on a screen object, and a
// finished event at the clip's end. Headless: the video player runs its
// clip's time; nothing is drawn into the texture.

#include <functional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Media.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::ui {

class IntroVideoPlayer final : public engine::Behaviour {
 public:
  /// The clip the intro plays (a video clip below the resources folder).
  static constexpr const char* kClipPath = "video/Intro";
  /// The intro file's name in the downloaded or the built-in resources folder.
  static constexpr const char* kIntroFileName = "intro.mp4";
  static constexpr int kTextureWidth = 1920;
  static constexpr int kTextureHeight = 1080;
  static constexpr int kTextureDepth = 24;

  engine::Ref<engine::VideoPlayer> videoPlayer;
  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<engine::GameObject> screen;
  engine::Ref<engine::RawImage> rawImage;
  engine::UiEvent<> finished;

  /// The downloaded and built-in resources folders (installed at start-up).
  using FolderSource = std::function<std::string()>;
  static void SetFolderSources(FolderSource downloaded, FolderSource builtIn);
  /// The intro file in the downloaded folder when it is there, else in the built-in one.
  static std::string GetIntroVideoPath();

  void PlayDefault() { Play(GetIntroVideoPath()); }
  /// Shows the screen and plays the intro clip with its sound into a temporary texture; a blank path does nothing.
  void Play(const std::string& path);
  /// Releases the video (no clip, stopped, no target, texture back to the pool), stops the sound, hides the screen.
  void Stop();
  const std::string& LastPath() const { return lastPath_; }
  const engine::Ref<engine::RenderTexture>& Texture() const { return texture_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::string lastPath_;
  engine::Ref<engine::RenderTexture> texture_;
  engine::Ref<engine::VideoPlayer> subscribed_;
  int token_ = 0;
};

}  // namespace kestrel::ui
