#pragma once
// The start scene's intro: a full-screen video with its own audio, shown on a
// screen object, and a finished event at the clip's end. Headless: the video
// player runs its clip's time; there is no render texture to draw into.

#include <string>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Media.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::ui {

class IntroVideoPlayer final : public engine::Behaviour {
 public:
  /// The clip the intro plays (a video clip below the resources folder).
  static constexpr const char* kClipPath = "video/Intro";

  engine::Ref<engine::VideoPlayer> videoPlayer;
  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<engine::GameObject> screen;
  engine::UiEvent<> finished;

  /// Shows the screen and plays the intro clip with its sound; a blank path does nothing.
  void Play(const std::string& path);
  /// Releases the video (no clip, stopped, no target), stops the sound and hides the screen.
  void Stop();
  const std::string& LastPath() const { return lastPath_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string lastPath_;
  engine::Ref<engine::VideoPlayer> subscribed_;
  int token_ = 0;
};

}  // namespace kestrel::ui
