#pragma once
// The legacy animation component: clips kept by name, one playing at a time.
// Headless nothing is sampled; Play and CrossFade choose the clip and its
// time runs on with the frames (a clip that does not loop stops at its end),
// sending the clip's events it passes (AnimationEvents.h).
// Main thread only.

#include <map>
#include <memory>
#include <string>

#include "engine/AnimationClip.h"
#include "engine/Behaviour.h"

namespace kestrel::engine {

class Animation final : public Behaviour {
 public:
  /// The clip Play() without a name starts.
  std::shared_ptr<AnimationClip> clip;
  bool playAutomatically = true;

  /// Adds or replaces the clip under `name`.
  void AddClip(std::shared_ptr<AnimationClip> c, const std::string& name);
  void RemoveClip(const std::string& name) { clips_.erase(name); }
  std::shared_ptr<AnimationClip> GetClip(const std::string& name) const;
  int GetClipCount() const { return static_cast<int>(clips_.size()); }

  /// False (nothing changes) when there is no clip of that name.
  bool Play(const std::string& name);
  bool Play();
  /// The fade is not blended headless: the clip takes over at once.
  void CrossFade(const std::string& name, float fadeLength = 0.3f);
  void Stop();
  bool isPlaying() const { return !playing_.empty(); }
  bool IsPlaying(const std::string& name) const { return playing_ == name; }
  /// The clip playing, empty when none.
  const std::string& playingClip() const { return playing_; }
  float time() const { return time_; }

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Animation(*this)); }

 protected:
  void Start() override;
  void Update() override;

 private:
  std::map<std::string, std::shared_ptr<AnimationClip>> clips_;
  std::string playing_;
  float time_ = 0;
};

/// Registers Animation for scene files ("playAutomatically").
void RegisterAnimationComponent();

}  // namespace kestrel::engine
