/*
 * Lends copies of source meshes to owners. A source's instance id leads to its set, Acquire marks
 * a slot with the owner id, and a handle is checked against that mark when used, so nobody has to
 * tell a handle that its slot was lost. MeshCopyBinding sits on top and switches one filter and
 * renderer between a base mesh and a copy. Replaced or forgotten sets move to a retired list
 * instead of being deleted, because handles hold raw pointers to them.
 */
#include "render/mesh/MeshCopies.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace kestrel::render {

namespace {
std::unordered_map<int, std::unique_ptr<MeshCopySet>>& Sets() {
  static auto* sets = new std::unordered_map<int, std::unique_ptr<MeshCopySet>>();
  return *sets;
}
// Sets forgotten by DestroyAll: handles taken before it still resolve through them.
std::vector<std::unique_ptr<MeshCopySet>>& Retired() {
  static auto* retired = new std::vector<std::unique_ptr<MeshCopySet>>();
  return *retired;
}
MeshCopySet::Tally& Counts() {
  static MeshCopySet::Tally tally;
  return tally;
}
}  // namespace

const MeshCopySet::Tally& MeshCopySet::GetTally() { return Counts(); }

bool MeshCopyHandle::IsValid() const {
  // The index is range-checked before OwnerAt, which does no check of its own. A released slot
  // holds 0, so the old handle fails here unless the same owner borrows that slot again.
  return set && index >= 0 && index < set->SlotCount() && set->OwnerAt(index) == owner;
}

engine::Ref<engine::Mesh> MeshCopyHandle::GetMesh() const { return IsValid() ? set->CopyAt(index) : nullptr; }

int MeshCopyHandle::GetSubMeshCount() const {
  if (!IsValid() || !set->GetSource()) return -1;
  return set->GetSource()->subMeshCount();
}

bool MeshCopyHandle::Release() const { return MeshCopySet::Release(*this); }

MeshCopySet* MeshCopySet::GetOrCreate(const engine::Ref<engine::Mesh>& source) {
  if (!source) return nullptr;
  auto& slot = Sets()[source->GetInstanceID()];
  // An id whose mesh has gone may name a new mesh now: that one gets a set of its own.
  if (slot && slot->source_ != source) Retired().push_back(std::move(slot));
  // The move above leaves the slot null, so a reused id also arrives here and gets a new set.
  if (!slot) {
    slot = std::make_unique<MeshCopySet>(source);
    ++Counts().sets;
  }
  return slot.get();
}

MeshCopyHandle MeshCopySet::AcquireFor(const engine::Ref<engine::Mesh>& source, int32_t owner) {
  MeshCopySet* set = GetOrCreate(source);
  return set ? set->Acquire(owner) : MeshCopyHandle{};
}

bool MeshCopySet::Release(const MeshCopyHandle& handle) {
  if (!handle.IsValid()) return false;
  handle.set->owners_[static_cast<size_t>(handle.index)] = 0;
  ++Counts().givenBack;
  return true;
}

void MeshCopySet::DestroyAll() {
  std::vector<MeshCopySet*> snapshot;
  for (auto& [id, set] : Sets()) snapshot.push_back(set.get());
  for (MeshCopySet* set : snapshot) {
    for (const engine::Ref<engine::Mesh>& copy : set->copies_) {
      if (copy) engine::Object::Destroy(copy);
    }
  }
  for (auto& [id, set] : Sets()) Retired().push_back(std::move(set));
  Sets().clear();
}

size_t MeshCopySet::SetCount() { return Sets().size(); }

MeshCopySet::MeshCopySet(engine::Ref<engine::Mesh> source) : source_(std::move(source)) {
  if (source_) triangles_ = source_->triangles();
  Grow(kGrowStep);
}

void MeshCopySet::Grow(int count) {
  const size_t old = copies_.size();
  const size_t next = old + static_cast<size_t>(std::max(count, 0));
  owners_.resize(next, 0);
  copies_.resize(next);
  engine::Mesh* source = source_.get();
  // With the source gone the new slots still exist and can be borrowed, but they hold null meshes.
  if (!source) return;
  const std::vector<engine::Vector3> positions = source->vertices();
  for (size_t i = old; i < next; ++i) {
    engine::Ref<engine::Mesh> copy = engine::Mesh::Create(source->name() + kNameSeparator + std::to_string(i));
    // The source's index format, so a source past 65,535 vertices keeps every index.
    copy->SetIndexFormat(source->indexFormat());
    copy->SetVertices(positions);
    copy->SetBounds(source->bounds());
    copy->SetTriangles(triangles_);
    copies_[i] = copy;
    ++Counts().copies;
  }
}

MeshCopyHandle MeshCopySet::Acquire(int32_t owner) {
  // Looking for the owner first makes a repeated request return the same slot without counting
  // another borrow. It is also why 0 cannot be an owner: it would match a free slot.
  auto held = std::find(owners_.begin(), owners_.end(), owner);
  if (held != owners_.end()) return {this, static_cast<int32_t>(held - owners_.begin()), owner};
  auto free = std::find(owners_.begin(), owners_.end(), 0);
  int32_t i;
  if (free != owners_.end()) {
    i = static_cast<int32_t>(free - owners_.begin());
  } else {
    // Read before Grow, because the old count is the index of the first new slot: with owners {7,
    // 9}, owner 12 gets slot 2 and slot 3 stays free.
    i = SlotCount();
    Grow(kGrowStep);
  }
  owners_[static_cast<size_t>(i)] = owner;
  ++Counts().borrowed;
  return {this, i, owner};
}

engine::Ref<engine::Mesh> MeshCopyBinding::GetCopy() {
  if (!handle.IsValid() && set) handle = set->Acquire(ownerId);
  return handle.GetMesh();
}

void MeshCopyBinding::ShowBaseMesh(bool restore) {
  if (!IsBound()) return;
  // A restore whose base mesh is gone falls through and shows the copy.
  if (baseMesh && restore) {
    handle.Release();
    filter->sharedMesh = baseMesh;
    renderer->additionalVertexStreams = nullptr;
    return;
  }
  filter->sharedMesh = GetCopy();
  renderer->additionalVertexStreams = set && set->GetSource() ? engine::Ref<engine::Mesh>(set->GetSource()) : nullptr;
}

void MeshCopyBinding::Release() {
  baseMesh = nullptr;
  set = nullptr;
  // The handle carries its own set pointer, so clearing the binding's set first does not stop the
  // slot from being freed.
  MeshCopySet::Release(handle);
}

}  // namespace kestrel::render
