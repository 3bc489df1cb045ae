/*
 * Saves the local extents of a character's skinned renderers, replaces them with infinite ones and
 * later writes the saved values back. A hook set on the character class drives both halves:
 * switched on, it finds or borrows the character's record list and widens into it; switched off,
 * it restores from that list and returns it to the pool. The list is the only link between the two
 * halves, so it has to stay untouched in between.
 */
#include "presentation/views/RendererBoundsWidener.h"

#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

#include "character/core/Character.h"
#include "core/ListPool.h"
#include "engine/Debug.h"
#include "engine/SkinnedMesh.h"
#include "presentation/views/CharacterBodyView.h"
#include "presentation/views/CharacterLocalView.h"

namespace kestrel::presentation {
namespace {

constexpr const char* kWidenLine = "Capture: widening bounds of ";

void WidenAll(const CharacterViewBase& view, RendererBoundsWidener::RecordList& records) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  for (const engine::Ref<engine::Renderer>& entry : view.GetRenderers()) {
    engine::Ref<engine::SkinnedMeshRenderer> skinned = entry.As<engine::SkinnedMeshRenderer>();
    if (!skinned) continue;
    engine::Debug::Log(std::string(kWidenLine) + skinned->name());
    const engine::Bounds bounds = skinned->GetLocalAABB();
    // Saved before the overwrite below. A renderer met a second time is saved with infinite
    // extents, which is why Restore depends on the order of the records.
    records.push_back({skinned, bounds.extents});
    skinned->SetLocalAABB(engine::Bounds(bounds.center, engine::Vector3(kInf, kInf, kInf)));
  }
}

}  // namespace

void RendererBoundsWidener::Widen(character::Character& character, RecordList& records) {
  records.clear();
  auto* body = dynamic_cast<CharacterBodyView*>(character.GetView());
  if (!body) return;
  WidenAll(*body, records);
  engine::Ref<engine::Component> second = character.GetSecondViewRef();
  auto* local = dynamic_cast<CharacterLocalView*>(second.get());
  // Without a local view the body's renderers stay widened and recorded.
  if (!local) return;
  WidenAll(*local, records);
}

void RendererBoundsWidener::Restore(const RecordList* records) {
  if (!records) return;
  for (auto it = records->rbegin(); it != records->rend(); ++it) {
    if (!it->renderer) continue;
    const engine::Bounds current = it->renderer->GetLocalAABB();
    // Bounds is built from a full size, so the half extents are doubled: 0.5 gives a size of 1.
    it->renderer->SetLocalAABB(engine::Bounds(current.center, it->extents * 2.0f));
  }
}

void RendererBoundsWidener::InstallCaptureState() {
  // Captures are taken one after another on the main thread; the map only
  // holds characters between their widening and their restore.
  static std::unordered_map<const character::Character*, std::unique_ptr<RecordList>> open;
  character::Character::SetCaptureStateHook([](character::Character& c, bool on) {
    auto it = open.find(&c);
    if (on) {
      if (it == open.end()) it = open.emplace(&c, ListPool::Get<RecordList>()).first;
      Widen(c, *it->second);
      return;
    }
    if (it == open.end()) return;
    Restore(it->second.get());
    // Drops the renderer references before the list goes back to the pool.
    it->second->clear();
    ListPool::Release(std::move(it->second));
    open.erase(it);
  });
}

}  // namespace kestrel::presentation
