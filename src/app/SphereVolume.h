#pragma once
// The result music (the level's sphere zone lives in world/grid/SphereVolume.h).

namespace kestrel::util {
class TeamRegistry;
}

namespace kestrel::app {

/// The result music: the first event when the own side is ahead, else the second.
class ResultMusic {
 public:
  static constexpr const char* kAheadEvent = "Play_Music_Result_Win";
  static constexpr const char* kBehindEvent = "Play_Music_Result_Lose";
  /// Reads the application context's team registry.
  static void Play();
  /// Without a registry: an error line, no event.
  static void Play(const util::TeamRegistry* teams);
};

}  // namespace kestrel::app
