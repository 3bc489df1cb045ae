/*
 * Keeps a fixed number of bullet-hole objects moving between a stack of parked holes and a list of
 * placed ones, ordered oldest first. Spawn takes a parked hole, recycling the oldest placed one
 * when the limit is reached, then positions, tiles and layers it. Prune returns holes whose
 * surface no longer counts, and both ways back go through Park. The holes themselves are owned by
 * holes_, so the list and the stack carry plain pointers.
 */
#include "battle/manager/BulletHolePool.h"

#include "core/Log.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "session/AssetProvider.h"

namespace kestrel::battle {

BulletHole::BulletHole() {
  engine::Ref<engine::GameObject> prefab =
      session::AssetProvider::GetInstance().Load<engine::GameObject>(BulletHolePool::kDecalPath);
  if (prefab) {
    gameObject = engine::Object::Instantiate(prefab);
  } else {
    // Without the decal art the hole still takes part in placing and recycling.
    gameObject = engine::GameObject::Create("BulletHole");
  }
  // The search includes inactive children. The bare fallback object has no renderer, which is why
  // Spawn tests for one before setting the tile.
  renderer = gameObject->GetComponentInChildren<engine::Renderer>(true);
}

int BulletHolePool::ColorPropertyId() {
  static const int id = engine::Shader::PropertyToID(kColorProperty);
  return id;
}

BulletHolePool::BulletHolePool(int count, float size) : free_(count > 0 ? count : 0) {
  // The decal atlas is four tiles wide and three high: red and green are the tile's offsets.
  for (int tile = 0; tile < kTileCount; ++tile) {
    // Tile 7, for example, is column 3 of row 1 and gets offsets 0.75 and 1/3; the row relies on
    // integer division.
    tileValues_[tile][0] = static_cast<float>(tile % 4) * 0.25f;
    tileValues_[tile][1] = static_cast<float>(tile / 4) / 3.0f;
  }
  // Must be set before the loop below, because Park writes this scale to each new hole.
  parkedScale_ = engine::Vector3(size, size, 1);
  maxCount_ = count > 0 ? count : 0;
  active_.reserve(static_cast<size_t>(maxCount_));
  holes_.reserve(static_cast<size_t>(maxCount_));
  for (int i = 0; i < maxCount_; ++i) {
    holes_.push_back(std::make_unique<BulletHole>());
    Park(holes_.back().get());
  }
}

void BulletHolePool::Spawn(const engine::Ref<engine::Collider>& surface, uint32_t tile, bool attach,
                           engine::Vector3 position, engine::Vector3 normal) {
  // Parking the oldest hole first guarantees that TakeFree has one to give. With a limit of 0
  // nothing is placed and Spawn ends at the null test.
  if (static_cast<int>(active_.size()) >= maxCount_ && !active_.empty()) {
    BulletHole* oldest = active_.front();
    active_.erase(active_.begin());
    Park(oldest);
  }
  BulletHole* hole = TakeFree();
  if (!hole) return;
  ++placedTotal_;
  hole->surface = surface;
  engine::Transform* t = hole->gameObject->transform().get();
  t->SetPosition(position);
  t->SetRotation(engine::Quaternion::LookRotation(-normal));
  const engine::Vector3 angles = t->localEulerAngles();
  t->SetLocalEulerAngles({angles.x, angles.y, static_cast<float>(engine::Random::Range(0, 360))});
  hole->normal = normal;
  hole->worldPosition = position;
  hole->attached = attach;
  engine::Collider* surfaceCollider = surface.get();
  // The parent is set with the world pose kept, so the local position read afterwards is the hit
  // point in the surface's space. Without a live collider the hole stays in world space even if
  // attaching was asked for.
  if (attach && surfaceCollider) {
    t->SetParent(surfaceCollider->transform(), true);
    hole->localPosition = t->localPosition();
  } else {
    hole->attached = false;
  }
  // The tile is unsigned, so a negative number cast by a caller also lands above the table and is
  // caught here.
  if (tile >= static_cast<uint32_t>(kTileCount)) {
    Log::ErrorFormat("bullet holes: decal tile {0} is outside the table", tile);
    tile = 0;
  }
  lastRed_ = tileValues_[tile][0];
  lastGreen_ = tileValues_[tile][1];
  block_.SetColor(ColorPropertyId(), engine::Color(lastRed_, lastGreen_, 0, 1));
  if (engine::Renderer* r = hole->renderer.get()) r->SetPropertyBlock(block_);
  // Appended before Relayer runs, so the new hole counts as the youngest and gets the largest
  // offset.
  active_.push_back(hole);
  Relayer();
}

void BulletHolePool::Relayer() {
  int i = 0;
  for (BulletHole* hole : active_) {
    engine::Transform* t = hole->gameObject->transform().get();
    const float offset = kLayerStep * static_cast<float>(i++);
    if (hole->attached) t->SetLocalPosition(hole->localPosition - hole->normal * offset);
    else t->SetPosition(hole->worldPosition + hole->normal * offset);
  }
}

void BulletHolePool::Park(BulletHole* hole) {
  if (!hole || !hole->gameObject) return;
  engine::Transform* t = hole->gameObject->transform().get();
  // Detached before the scale is reset, so that the parked scale no longer depends on the surface
  // the hole was stuck to.
  t->SetParent(engine::Ref<engine::Transform>(), true);
  hole->gameObject->SetActive(false);
  t->SetLocalScale(parkedScale_);
  free_.Push(hole);
}

BulletHole* BulletHolePool::TakeFree() {
  if (free_.GetCount() == 0) return nullptr;
  BulletHole* hole = free_.Pop();
  if (hole && hole->gameObject) hole->gameObject->SetActive(true);
  return hole;
}

void BulletHolePool::Prune() {
  for (auto it = active_.begin(); it != active_.end();) {
    BulletHole* hole = *it;
    engine::Collider* surface = hole->surface.get();
    const bool stays = surface && surface->gameObject() && surface->gameObject()->activeInHierarchy() &&
                       surface->enabled();
    if (stays) {
      ++it;
      continue;
    }
    // The pointer was saved before the erase, and erase yields the next element, so the walk goes
    // on and the rest keep their age order.
    it = active_.erase(it);
    Park(hole);
  }
}

}  // namespace kestrel::battle
