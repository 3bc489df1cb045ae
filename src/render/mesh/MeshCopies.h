#pragma once
// Light copies of a shared source mesh, one per user that needs its own index
// buffer (a wall hiding broken blocks, a prop group hiding switched-off
// parts). A copy carries only positions, bounds and triangles; its user draws
// it with the source attached as an extra vertex stream. Per source mesh a set
// keeps its copies and an owner id per slot (0 free); slots are borrowed
// through handles, reused, and only ever grow, two at a time. The battle's
// teardown destroys every copy. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Mesh.h"
#include "engine/Renderer.h"

namespace kestrel::render {

class MeshCopySet;

/// A borrowed slot: valid while the set's slot still belongs to the owner.
struct MeshCopyHandle {
  MeshCopySet* set = nullptr;
  int32_t index = 0;
  int32_t owner = 0;

  bool IsValid() const;
  bool IsStale() const { return !IsValid(); }
  engine::Ref<engine::Mesh> GetMesh() const;
  MeshCopySet* GetSet() const { return IsValid() ? set : nullptr; }
  /// -1 when not valid.
  int GetSubMeshCount() const;
  bool Release() const;
};

class MeshCopySet {
 public:
  static constexpr const char* kNameSeparator = " copy ";
  static constexpr int kGrowStep = 2;

  /// Null for a missing or destroyed mesh; otherwise its set, made on the first request.
  static MeshCopySet* GetOrCreate(const engine::Ref<engine::Mesh>& source);
  /// The empty handle for a missing or destroyed mesh.
  static MeshCopyHandle AcquireFor(const engine::Ref<engine::Mesh>& source, int32_t owner);
  /// Frees the slot of a valid handle; false (and nothing changes) otherwise.
  static bool Release(const MeshCopyHandle& handle);
  /// Destroys every copy of every set and forgets the sets; handles taken before stay valid but show no mesh.
  static void DestroyAll();
  static size_t SetCount();

  /// What the sets did in this process, for the run's summary.
  struct Tally {
    int sets = 0;       // sets made for a source mesh
    int copies = 0;     // copies made as sets grew
    int borrowed = 0;   // slots handed to a new owner
    int givenBack = 0;  // slots freed by their owner
  };
  static const Tally& GetTally();

  explicit MeshCopySet(engine::Ref<engine::Mesh> source);
  /// The slot the owner holds, else the first free one, else a new one (the set grows by two). Owner 0 is not allowed.
  MeshCopyHandle Acquire(int32_t owner);
  void Grow(int count);
  engine::Mesh* GetSource() const { return source_.get(); }
  const std::vector<int>& GetTriangles() const { return triangles_; }
  int SlotCount() const { return static_cast<int>(copies_.size()); }
  int32_t OwnerAt(int index) const { return owners_[static_cast<size_t>(index)]; }
  engine::Ref<engine::Mesh> CopyAt(int index) const { return copies_[static_cast<size_t>(index)]; }

 private:
  engine::Ref<engine::Mesh> source_;
  std::vector<engine::Ref<engine::Mesh>> copies_;
  std::vector<int32_t> owners_;
  std::vector<int> triangles_;
};

/// One renderer's switch between its own base mesh and a borrowed copy of a source. Its user fills the fields.
class MeshCopyBinding {
 public:
  int32_t ownerId = 0;
  engine::Ref<engine::Mesh> baseMesh;
  MeshCopySet* set = nullptr;
  MeshCopyHandle handle;
  engine::Ref<engine::MeshFilter> filter;
  engine::Ref<engine::MeshRenderer> renderer;

  bool IsBound() const { return filter && renderer; }
  engine::Ref<engine::Mesh> GetSharedMesh() const { return filter ? filter->sharedMesh : nullptr; }
  /// Borrows a slot the first time (and again after a release), then keeps it.
  engine::Ref<engine::Mesh> GetCopy();
  /// Null without a set.
  const std::vector<int>* GetSourceTriangles() const { return set ? &set->GetTriangles() : nullptr; }
  /// True with a live base mesh: the base mesh, the slot given back. Otherwise the copy over the source stream.
  void ShowBaseMesh(bool restore);
  void Release();
};

}  // namespace kestrel::render
