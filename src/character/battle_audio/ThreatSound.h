#pragma once
// A looping warning while the listener is near a threat source. Each frame
// the sources measure their squared distance to the listener object (no
// square root: ranges are stored squared); the nearest one within its range
// drives the loop's game parameter, which falls with the squared distance.
// What plays, and whether anything plays, follows the view the battle camera
// follows. A member of the battle's sound service group. Main thread only.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "core/SystemGroup.h"
#include "engine/Behaviour.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::character {

class ThreatSoundSource final : public engine::Behaviour {
 public:
  int32_t sourceId = 0;
  /// Where the source stands (taken from its transform when it is enabled).
  engine::Vector3 position;
  /// The square of the range.
  float squaredRange = 0;
  engine::Ref<engine::Transform> cachedTransform;

  /// The editor's marker: a sphere of radius 0.25 at the position.
  void DrawGizmos() const;
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class ThreatSoundSystem final : public ISystem, public Singleton<ThreatSoundSystem> {
 public:
  /// The loop's parameter: entry 18 of the parameter table; squared distances at or past 25 give 0.
  static constexpr int kParameterEntry = 18;
  static constexpr float kParameterTop = 25;
  /// The loops (sound event table entries) for the device and prop views, and for a character view.
  static constexpr int kViewLoopEntry = 270;
  static constexpr int kCharacterLoopEntry = 271;

  int32_t nearestId = -1;
  float nearestSquaredDistance = std::numeric_limits<float>::max();
  bool playing = false;
  uint32_t playingId = 0;
  int32_t lastMode = 0;
  /// Warning loops started in the process.
  int32_t loopsStarted = 0;

  void Init() override;
  void Update() override;
  void Release() override;

  void Add(ThreatSoundSource* source);
  void Remove(ThreatSoundSource* source);
  int SourceCount() const { return static_cast<int>(sources_.size()); }

  void Measure(const ThreatSoundSource& source, const engine::Vector3& listener);
  /// While playing: the parameter back to 0, the loop stopped, not playing.
  void Stop();
  /// By the view the camera follows: a character view 1 (0 for team 2), the
  /// device view 3, the prop view 2, anything else 0.
  static int32_t GetMode();
  /// No warning for a character of team 2, the device view or views without a kind.
  static bool IsSuppressed();

 private:
  friend class Singleton<ThreatSoundSystem>;
  ThreatSoundSystem() = default;
  std::vector<ThreatSoundSource*> sources_;
};

}  // namespace kestrel::character
