#pragma once
// What a procedural wall renderer's background mesh job carries: the
// renderer that started it, the renderer's version when it started, and the
// native buffers the job fills. The renderer applies a finished block only
// when its version is still the renderer's current one.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Jobs.h"
#include "engine/NativeList.h"
#include "engine/Object.h"
#include "engine/Vector.h"

namespace kestrel::render {

class IProceduralWallRenderer;

/// The pooled job buffers: growable key lists (a wall's visible faces).
using WallJobBuffer = engine::NativeList<int32_t>;

struct WallJobData {
  IProceduralWallRenderer* renderer = nullptr;
  /// The renderer's component: while it is gone (or never set) the renderer is not asked anything.
  engine::Ref<engine::Object> rendererObject;
  int version = 0;
  std::vector<WallJobBuffer> buffers;
  /// Keeps a renderer that is not an engine object alive until its job is done with.
  std::shared_ptr<void> keepAlive;
};

/// A wall renderer whose mesh is rebuilt by background jobs.
class IProceduralWallRenderer {
 public:
  virtual ~IProceduralWallRenderer() = default;
  /// Its target object still exists.
  virtual bool IsUsable() const = 0;
  /// The handle of the job it started last.
  virtual engine::JobHandle GetCurrentJob() const = 0;
  /// Takes the finished block's result when the block's version is its current one.
  virtual void ApplyJobData(WallJobData& data) = 0;
  /// Gives the block's buffers back (to the visibility manager's pool when one exists, else disposed).
  virtual void ReleaseJobData(WallJobData& data) = 0;
  /// The flag a piece wall reads to keep its combined mesh shown.
  virtual bool KeepsCombinedMeshShown() const = 0;
};

}  // namespace kestrel::render

namespace kestrel::render {

/// The owner a procedural wall renderer tells after it refreshes its mesh.
class ICombinedMeshOwner {
 public:
  virtual ~ICombinedMeshOwner() = default;
  virtual void UpdateVisibility() = 0;
};

/// The component family of procedural wall renderers; the renderers themselves come with the wall tools.
class ProceduralWallRenderer : public engine::Behaviour, public IProceduralWallRenderer {
 public:
  /// Null clears the back-reference (the owner going away).
  void SetCombinedOwner(ICombinedMeshOwner* owner) { owner_ = owner; }
  ICombinedMeshOwner* GetCombinedOwner() const { return owner_; }

 protected:
  /// After a mesh refresh.
  void NotifyOwner() {
    if (owner_) owner_->UpdateVisibility();
  }

 private:
  ICombinedMeshOwner* owner_ = nullptr;
};

}  // namespace kestrel::render
