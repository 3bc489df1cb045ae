#pragma once
// Sound and video sources as state. Nothing is decoded or played: an audio
// source knows whether it plays, and a video player advances its time over
// its clip's length, reaches the loop point and raises its end event, so
// game code that waits for a clip's end runs as it would with pixels.
//
// Clips are assets named by path below the resources folder: a ".video" file
// is a JSON object {"length": seconds, "frameRate": fps, "width": w,
// "height": h}. Both components register for scene files
// (RegisterMediaComponents): "AudioSource" with "playOnAwake" and "loop",
// "VideoPlayer" with "clip" (an asset path), "playOnAwake" and "isLooping".
// Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::engine {

class VideoClip final : public Object {
 public:
  VideoClip(std::string name, double length, double frameRate = 30.0, int width = 0, int height = 0);
  /// Null (with an error naming the clip) unless the text is a clip object with a length of 0 or more.
  static std::unique_ptr<VideoClip> Parse(std::string_view text, std::string name);

  double length() const { return length_; }
  double frameRate() const { return frameRate_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  double length_;
  double frameRate_;
  int width_;
  int height_;
};

class AudioSource final : public Behaviour {
 public:
  bool playOnAwake = false;
  bool loop = false;

  bool isPlaying() const { return playing_; }
  void Play() {
    playing_ = true;
    ++plays_;
  }
  void Stop() { playing_ = false; }
  /// How many times Play ran (a replay is a new start).
  int plays() const { return plays_; }

 protected:
  void Awake() override;
  void OnDisable() override { playing_ = false; }

 private:
  bool playing_ = false;
  int plays_ = 0;
};

class VideoPlayer final : public Behaviour {
 public:
  bool playOnAwake = false;
  bool isLooping = false;
  /// Raised when the clip reaches its end (each time, when looping).
  UiEvent<VideoPlayer&> loopPointReached;

  Ref<VideoClip> clip() const { return clip_; }
  void SetClip(Ref<VideoClip> clip);
  /// Loads the clip at a resources path (an empty path clears it; a missing one is logged).
  void SetClipPath(std::string_view path);
  /// The render target it would draw to; only kept.
  Ref<Object> targetTexture() const { return targetTexture_; }
  void SetTargetTexture(Ref<Object> texture) { targetTexture_ = texture; }

  /// From the current time; nothing without a clip.
  void Play();
  void Pause() { playing_ = false; }
  /// Stops and goes back to the start.
  void Stop();
  bool isPlaying() const { return playing_; }
  double time() const { return time_; }
  void SetTime(double seconds);
  /// Advances a playing clip by `seconds`: at its end the loop point is
  /// reached; a looping clip goes on from the start, another one stops.
  void Advance(double seconds);

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override { playing_ = false; }

 private:
  Ref<VideoClip> clip_;
  Ref<Object> targetTexture_;
  double time_ = 0.0;
  bool playing_ = false;
};

void RegisterMediaComponents();

}  // namespace kestrel::engine
