/*
 * Builds clip descriptions from JSON and runs a playback clock over them. A path goes through
 * Resources to a clip, SetClip rewinds the clock, and Update feeds each frame's delta time to
 * Advance, which alone moves time forward and raises the end event. Play needs a clip, so
 * playOnAwake takes effect only if one is set before Awake runs.
 */
#include "engine/Media.h"

#include <nlohmann/json.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/SerializedFields.h"
#include "engine/Time.h"

namespace kestrel::engine {

VideoClip::VideoClip(std::string name, double length, double frameRate, int width, int height)
    : Object(std::move(name)), length_(length), frameRate_(frameRate), width_(width), height_(height) {}

std::unique_ptr<VideoClip> VideoClip::Parse(std::string_view text, std::string name) {
  using nlohmann::json;
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  auto fail = [&](const char* why) {
    Debug::LogError("VideoClip '" + name + "': " + why);
    return std::unique_ptr<VideoClip>();
  };
  if (!doc.is_object()) return fail("not a JSON object.");
  auto number = [&](const char* key, double fallback, double& out) {
    auto it = doc.find(key);
    if (it == doc.end()) {
      out = fallback;
      return true;
    }
    if (!it->is_number()) return false;
    out = it->get<double>();
    return true;
  };
  double length = 0, fps = 0, width = 0, height = 0;
  // The fallback of -1 makes a missing "length" fail the same test as a negative one, while a
  // missing "frameRate" passes as 30.
  if (!number("length", -1, length) || length < 0) return fail("\"length\" must be a number of seconds, 0 or more.");
  if (!number("frameRate", 30, fps) || fps <= 0) return fail("\"frameRate\" must be above 0.");
  // The upper bound also keeps the casts to int in range; fractions are cut, so 640.9 becomes 640.
  if (!number("width", 0, width) || !number("height", 0, height) || width < 0 || height < 0 || width > 1e5 ||
      height > 1e5) {
    return fail("\"width\" and \"height\" must be sizes in pixels.");
  }
  return std::make_unique<VideoClip>(std::move(name), length, fps, static_cast<int>(width), static_cast<int>(height));
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void VideoPlayer::SetClip(Ref<VideoClip> clip) {
  clip_ = clip;
  time_ = 0.0;
  // A player that is running keeps running when one clip replaces another, from time 0 of the new
  // one.
  if (!clip_) playing_ = false;
}

void VideoPlayer::SetClipPath(std::string_view path) {
  if (path.empty()) {
    SetClip(nullptr);
    return;
  }
  Ref<VideoClip> clip = Resources::Load<VideoClip>(path);
  if (!clip) Debug::LogError("VideoPlayer: no video clip '" + std::string(path) + "'.");
  // After a failed load this passes null, so the previous clip is dropped and playback stops.
  SetClip(clip);
}

void VideoPlayer::Play() {
  if (clip_) playing_ = true;
}

void VideoPlayer::Stop() {
  playing_ = false;
  time_ = 0.0;
}

void VideoPlayer::SetTime(double seconds) {
  double length = clip_ ? clip_->length() : 0.0;
  time_ = seconds < 0 ? 0 : seconds > length ? length : seconds;
}

void VideoPlayer::Advance(double seconds) {
  if (!playing_ || !clip_ || seconds <= 0) return;
  time_ += seconds;
  const double length = clip_->length();
  if (time_ < length) return;
  // With length 10, time 9.5 and a step of 1, looping wraps 10.5 to 0.5. A zero-length clip takes
  // the other branch even when looping, since subtracting 0 would never end the loop.
  if (isLooping && length > 0) {
    while (time_ >= length) time_ -= length;
  } else {
    time_ = length;
    playing_ = false;
  }
  // Raised last, so listeners see the settled time and playing state and may change them.
  loopPointReached.Invoke(*this);
}

void VideoPlayer::Awake() {
  if (playOnAwake) Play();
}

void VideoPlayer::Update() { Advance(Time::deltaTime()); }

void RegisterMediaComponents() {
  ComponentRegistry::Register<AudioSource>("AudioSource");
  SerializedFields::Of<AudioSource>("AudioSource")
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("loop", &AudioSource::loop);
  ComponentRegistry::Register<VideoPlayer>("VideoPlayer");
  SerializedFields::Of<VideoPlayer>("VideoPlayer")
      .Field("playOnAwake", &VideoPlayer::playOnAwake)
      .Field("isLooping", &VideoPlayer::isLooping)
      .Custom("clip", [](VideoPlayer& p, const FieldValue& v) {
        std::string path;
        if (!v.Get(path)) return false;
        p.SetClipPath(path);
        return true;
      });
}

}  // namespace kestrel::engine
