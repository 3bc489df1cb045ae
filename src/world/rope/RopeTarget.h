#pragma once
// A marker on a rope wall where a rope can be thrown or a character can pass:
// on the ground before the wall, on the roof, at a window, indoors behind a
// window, or at a railing. The rope searches read the wall's plane, facing,
// yaw and lines through it; the window search also reads its poses and asks
// whether the window can be jumped through. Its owner is the rope wall two
// levels up (wall → target container → target). Main thread only.

#include <functional>
#include <map>

#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"
#include "world/rope/RopeArea.h"
#include "world/rope/RopeTypes.h"

namespace kestrel::world {

class RopeWall;
class RopeWallFrame;
struct RopeWallData;

/// The window object a target may be linked to; its third and fourth answers decide use and passage.
class IRopeWindow {
 public:
  virtual ~IRopeWindow() = default;
  virtual bool GetStateA() const = 0;
  virtual bool GetStateB() const = 0;
  /// Whether a rope may be thrown from it.
  virtual bool IsUsable() const = 0;
  /// Whether a character may jump through it.
  virtual bool IsPassable() const = 0;
};

class RopeTarget : public RopeAreaMarker {
 public:
  using Handler = std::function<void()>;

  RopeTargetKind kind = RopeTargetKind::Ground;
  TargetPose firstPose;
  TargetPose secondPose;
  TargetPose standPose;
  /// A scene component implementing IRopeWindow, or none.
  engine::Ref<engine::Component> linkedObject;

  engine::Ref<RopeWall> FindWall();
  /// The owner wall's data; the owner must be a wall.
  RopeWallData& GetWallData();

  int AddRopeThrown(Handler h) { return Add(ropeThrown_, std::move(h)); }
  void RemoveRopeThrown(int id) { ropeThrown_.erase(id); }
  void RaiseRopeThrown() { Raise(ropeThrown_); }
  int AddWindowEntered(Handler h) { return Add(windowEntered_, std::move(h)); }
  void RemoveWindowEntered(int id) { windowEntered_.erase(id); }
  void RaiseWindowEntered() { Raise(windowEntered_); }

  // Forwarders to the owner wall, which they require.
  engine::Vector3 GetFacing() const;
  engine::Vector3 GetWallOrigin() const;
  float GetYaw() const;
  engine::Matrix4x4 GetWallLocalToWorld() const;
  engine::Plane GetPlane() const;
  const WallLine& GetSpan() const;
  const WallLine& GetEave() const;
  const WallLine& GetRail() const;
  float GetSpanOffset() const;
  /// The wall's frame, made and stored in the wall when it has none yet.
  std::shared_ptr<RopeWallFrame> GetWallFrame();
  // These give the origin without a live owner wall.
  engine::Vector3 GetSpanStart() const;
  engine::Vector3 GetSpanEnd() const;
  engine::Vector3 GetRailStart() const;
  engine::Vector3 GetRailEnd() const;

  /// The ends of the box's centre line along its axis that runs most nearly along the wall.
  void GetBoxEnds(engine::Vector3& first, engine::Vector3& second, engine::Vector3 planeNormal);
  void GetPoses(TargetPose& first, TargetPose& second) const {
    first = firstPose;
    second = secondPose;
  }
  const TargetPose& GetStandPose() const { return standPose; }
  /// The linked window's answers, or else a free capsule along the jump in.
  bool HasWindowRoom() const;
  bool IsUsable() const;

 protected:
  void OnDestroy() override;

 private:
  const RopeWall& Wall() const;
  /// The owner wall's point, or the origin without a live owner wall.
  engine::Vector3 OwnerPoint(engine::Vector3 (RopeWall::*point)() const) const;
  const IRopeWindow* Window() const;
  static int Add(std::map<int, Handler>& list, Handler h);
  static void Raise(std::map<int, Handler>& list);

  std::map<int, Handler> ropeThrown_;
  std::map<int, Handler> windowEntered_;
  inline static int nextHandlerId_ = 1;
};

}  // namespace kestrel::world
