#pragma once
// The battle's questions to the physics scene: can a character of a given size
// walk or pass from here to there, is a line of sight clear, is a target in
// reach of the eye ray, is there room to place something, and the hidden scene
// roots that battle objects made ahead of use live under. Every query is
// stateless: it reads the battle settings, asks the engine and returns a value.
// Queries ignore triggers unless a comment says the global trigger mode
// applies. Positions are world positions in metres, angles in degrees. Main
// thread only; nothing here allocates except GetAnchorPose's error lines.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Geometry.h"
#include "engine/Quaternion.h"
#include "engine/physics/Physics.h"

namespace kestrel::world {

/// Five ground probe points: 0 the box centre, then the upper corners at (-x, +z), (+x, +z), (-x, -z), (+x, -z).
struct GroundProbeSet {
  static constexpr int Count = 5;
  std::array<engine::Vector3, Count> points{};
  /// Point n for 0..4; any other index throws IndexOutOfRangeError.
  const engine::Vector3& Get(int n) const;
};

/// How close a point lies to the eye ray; its callers fill in the target.
struct ReachCandidate {
  std::optional<int64_t> targetId;
  float lineDistanceSq = 0;
  float distanceSq = 0;
  int64_t trailing = 0;
};

struct ArcSolution {
  float horizontalSpeed = 0;
  float verticalSpeed = 0;
  engine::Vector3 start;
  engine::Vector3 end;
  float flightTime = 0;
};

/// A prop's anchors: a root object and its ordered anchor objects.
class AnchorSet : public engine::Component {
 public:
  engine::Ref<engine::Transform> root;
  std::vector<engine::Ref<engine::Transform>> anchors;
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;
};

/// One box of an object being placed: local bounds in the object's frame and its own layers.
struct PlacementCheckBox {
  engine::Bounds bounds;
  int32_t layerMask = 0;
};

struct PlacementRequest {
  engine::Vector3 position;
  engine::Quaternion rotation;
  /// Half height of the character-sized reach paths.
  float halfHeight = 0;
  /// Box 0 is the main box: its footprint must stand on its own layers. No list: nothing is placed.
  std::optional<std::vector<PlacementCheckBox>> boxes;
};

struct PlacementResult {
  uint8_t found = 0;
  engine::Vector3 position;
  /// The hint to show when nothing was found; 0 when found.
  int32_t hintTextId = 0;
};

/// Objects that take themselves out of a sight test while it runs.
class ISightExclusion {
 public:
  virtual ~ISightExclusion() = default;
  virtual void EnterQuery() = 0;
  virtual void LeaveQuery() = 0;
};
class ISightToggle {
 public:
  virtual ~ISightToggle() = default;
  virtual void SetQueryFlag(bool on) = 0;
};
class IAimPointTarget {
 public:
  virtual ~IAimPointTarget() = default;
  virtual void BeginAimQuery() = 0;
  virtual engine::Vector3 GetAimPoint() const = 0;
  virtual void EndAimQuery() = 0;
};

class SceneRootComponent;

class PhysicsQuery {
 public:
  using Vector3 = engine::Vector3;
  using Quaternion = engine::Quaternion;
  using Bounds = engine::Bounds;
  using Transform = engine::Transform;

  // Paths. A zero horizontal step is free and walkable.
  /// The swept box of a character between the points is free of the character layers.
  static bool IsPathFree(Vector3 start, Vector3 target, float halfHeight, float radiusScale);
  static bool IsBoxPathFree(Vector3 start, Vector3 target, int32_t layerMask, float halfHeight, float radiusScale);
  /// As IsBoxPathFree, and writes the world box it tested (all zero for a zero step).
  static bool TryPathBox(Vector3 start, Vector3 target, int32_t layerMask, Bounds& box, float halfHeight,
                         float radiusScale);
  /// The height step is allowed and all five ground probes touch ground.
  static bool CanWalkTo(Vector3 start, Vector3 target, float height, float radiusScale);
  static bool CanMoveTo(Vector3 start, Vector3 target, float height, float radiusScale);
  static bool HasGroundAlong(Vector3 start, Vector3 target, float height, float width, float verticalTolerance,
                             float probeHalfWidth);
  static void BuildGroundProbes(Bounds& localBox, GroundProbeSet& probes, Vector3 origin, Quaternion rotation);
  static bool AreProbesGrounded(const GroundProbeSet& probes, int32_t layerMask, float baseHeight,
                                float verticalTolerance, float probeHalfWidth);
  /// Lifts the bottom of a box that reaches down to the unevenness above it.
  static void ApplyGroundClearance(Bounds& localBox, float unevenness);
  static void PlaceBox(Bounds& box, Vector3 origin, Quaternion rotation);
  static bool IsBoxFree(const Bounds& box, Quaternion rotation, int32_t layerMask);
  /// The lying-body capsule at the pose is free of the character layers.
  static bool IsBodyCapsuleFree(Vector3 position, Quaternion rotation);

  // Sight. The direction of the cast matters for one-sided colliders and for
  // an end inside a collider (a cast does not see the collider it starts in).
  /// Cast from b to a against the sight layers.
  static bool HasLineOfSight(Vector3 a, Vector3 b);
  /// Cast from a to b against the sight layers.
  static bool IsSightLineClear(Vector3 a, Vector3 b);
  /// Cast from b to a against the mask.
  static bool IsLineClear(Vector3 a, Vector3 b, int32_t layerMask);
  /// Cast from a to b; true when nothing is hit, the hit record written either way.
  static bool LinecastHit(Vector3 a, Vector3 b, int32_t layerMask, engine::RaycastHit& hit);
  static bool HasLineOfSightIgnoring(Vector3 from, Vector3 to, ISightExclusion& object);
  static bool HasLineOfSightToggled(Vector3 from, Vector3 to, ISightToggle& object);
  static bool HasLineOfSightToAimPoint(Vector3 from, IAimPointTarget& object);

  // Reach.
  static bool IsWithinAngle(Vector3 origin, Vector3 point, Vector3 direction, float maxAngle);
  static ReachCandidate GetRayPointDistance(Vector3 eye, Vector3 eyeDirection, Vector3 point);
  static bool IsTargetInReach(Vector3 eye, Vector3 eyeDirection, const Transform& target, const Bounds& localBounds,
                              std::optional<Vector3> facing, float maxDistanceSq, float maxLineDistanceSq,
                              float edgeAngle);
  static bool RayHitsLocalBounds(const Transform& transform, const Bounds& localBounds, Vector3 origin,
                                 Vector3 direction);
  static bool RayHitsGrownLocalBox(const Transform& transform, Vector3 size, Vector3 point, Vector3 direction,
                                   float margin);

  static void ComputeArc(ArcSolution& arc, Vector3 start, Vector3 end, float gravity, float height, float speed);
  /// The point lies strictly in front of the component's transform.
  static bool IsPointInFront(const engine::Component& component, Vector3 point);
  /// The point lies strictly behind the component's transform (a point on its plane is neither).
  static bool IsPointBehind(const engine::Component& component, Vector3 point);
  /// The anchor's world pose (with the set's root turned to the override first); a bad index, a missing root
  /// or a missing anchor is logged and gives the origin and identity.
  static void GetAnchorPose(const AnchorSet& set, int index, Vector3& position, Quaternion& rotation,
                            std::optional<Quaternion> rotationOverride = std::nullopt);
  /// Runs the action when the condition holds; a missing condition throws NullReferenceError.
  static void RunIf(const std::function<bool()>& condition, const std::function<void()>& action);

  // Diagnostic hooks; they draw nothing.
  static void DebugDrawShape(const Bounds&) {}
  static void DebugDrawValue(float) {}
  static void DebugDrawPose(Vector3, Quaternion) {}

  // Placement.
  /// Tests the boxes at the requested pose, pushes the candidate sideways out of what it overlaps, and accepts
  /// a grounded spot reachable by a character; `passes` rounds of that.
  static void ResolvePlacement(const PlacementRequest& request, PlacementResult& result, int passes);
  /// The sideways correction from `rayCount` rays along the box's centre line to both sides.
  static void FindSidePushOut(Vector3 current, Vector3 boxCenter, int32_t layerMask, std::optional<Vector3>& out,
                              int rayCount, Vector3 axisA, Vector3 axisB, Vector3 halfExtent);
  /// The lateral distance of a corner seen between two ray hits.
  static float CornerDistance(float cornerAngle, float previousAngle, float previousDistance, float cornerDistance,
                              float spacing);
  /// The sideways searches made so far for boxes that overlapped something: moved aside, pinched between
  /// hits on both sides (no correction), and the corners seen on the way.
  struct PushOutCounts {
    int searches = 0;
    int moved = 0;
    int pinched = 0;
    int corners = 0;
  };
  static const PushOutCounts& GetPushOutCounts() { return PushOuts(); }
  static void FindSidePushOutFourRays(Vector3 current, Vector3 boxCenter, Vector3 axisA, Vector3 axisB,
                                      const Bounds& box, int32_t layerMask, std::optional<Vector3>& out);
  static bool IsFootprintGrounded(const GroundProbeSet& probes, int32_t layerMask, float baseHeight,
                                  float tolerance);

  // Hidden scene roots, found by name or made on first use; 1 to 5 live under 0.
  static engine::Ref<engine::GameObject> GetSceneRoot();
  static engine::Ref<engine::GameObject> GetSceneRoot1();
  static engine::Ref<engine::GameObject> GetSceneRoot2();
  static engine::Ref<engine::GameObject> GetSceneRoot3();
  static engine::Ref<engine::GameObject> GetSceneRoot4();
  static engine::Ref<engine::GameObject> GetSceneRoot5();
  /// The root component on the object of its fixed name; made anew (with a new object) when missing.
  static engine::Ref<SceneRootComponent> GetOrCreateRootComponent();
  static constexpr const char* kRootNames[6] = {"[Battle Roots]", "[Battle Roots 1]", "[Battle Roots 2]",
                                                "[Battle Roots 3]", "[Battle Roots 4]", "[Battle Roots 5]"};
  static constexpr const char* kComponentRootName = "[Battle Component Root]";

 private:
  static engine::Ref<engine::GameObject> SceneRoot(int n);
  static PushOutCounts& PushOuts() {
    static PushOutCounts counts;
    return counts;
  }
};

/// The component kept on the component root object.
class SceneRootComponent : public engine::Behaviour {
 public:
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SceneRootComponent(*this));
  }
};

}  // namespace kestrel::world
