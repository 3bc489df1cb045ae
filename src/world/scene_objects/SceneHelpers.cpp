/*
 * Caches transforms, turns stuck poses into requests, gathers renderers for target entries and
 * derives placement values. The parts are mostly independent: a helper throwable installs the pose
 * reporter as it spawns, the reporter sends through ObjectRequestHelper, and a render-target entry
 * fills its list from the renderer collector.
 */
#include "world/scene_objects/SceneHelpers.h"

#include "battle/RequestSender.h"
#include "engine/GameObject.h"
#include "world/scene_objects/ObjectRequestHelper.h"

namespace kestrel::world {

using engine::Quaternion;
using engine::Vector3;

// Until this has run, the getters return a zero position and the identity rotation, and the
// setters do nothing.
void TransformCacheBehaviour::Awake() {
  cachedGameObject_ = gameObject();
  cachedTransform_ = transform();
}

void TransformCacheBehaviour::SetActive(bool active) {
  if (cachedGameObject_) cachedGameObject_->SetActive(active);
}

Vector3 TransformCacheBehaviour::GetPosition() const { return cachedTransform_ ? cachedTransform_->position() : Vector3(); }

void TransformCacheBehaviour::SetPosition(const Vector3& position) {
  if (cachedTransform_) cachedTransform_->SetPosition(position);
}

Quaternion TransformCacheBehaviour::GetRotation() const {
  return cachedTransform_ ? cachedTransform_->rotation() : Quaternion::identity();
}

void TransformCacheBehaviour::SetRotation(const Quaternion& rotation) {
  if (cachedTransform_) cachedTransform_->SetRotation(rotation);
}

std::unique_ptr<engine::Component> TransformCacheBehaviour::Clone() const {
  // The copy starts with empty caches, so it never points at this component's object; its own
  // Awake() fills them.
  return std::make_unique<TransformCacheBehaviour>();
}

Vector3 PoseRequestReporter::ReportedEuler(Vector3 euler) {
  const Quaternion r = Quaternion::Euler(euler);
  // Two steps: look along the pose's up axis, then apply the fixed turn in that new local frame.
  // Swapping the factors would give another rotation.
  return (Quaternion::LookRotation(r * Vector3::up()) * Quaternion::Euler(0, 90, 90)).eulerAngles();
}

void PoseRequestReporter::ReportPose(ecs::PackedId id, uint32_t value, Vector3 position, Vector3 euler) {
  ObjectRequestHelper::SendMessage128(id, static_cast<int32_t>(value), position, ReportedEuler(euler));
}

void PoseRequestReporter::ForwardEvent(ecs::PackedId id, Vector3 a, Vector3 b, Vector3 c) {
  ObjectRequestHelper::SendMessage179(id, a, b, c);
}

void PoseRequestReporter::ReportStick(ecs::PackedId id, const std::vector<uint64_t>& ids, Vector3 position,
                                      Vector3 euler) {
  // The protocol's stick request of this reporter carries no fields.
  (void)id, (void)ids, (void)position, (void)euler;
  if (auto* sender = ObjectRequestHelper::Sender()) sender->SendMessage665();
}

void HelperThrowable::SubmitSpawn(const Vector3& position, const Quaternion& rotation) {
  StickyObjectWrapper::SubmitSpawn(position, rotation);
  // Each spawn installs a fresh reporter, after the base has submitted its spawn.
  SetReporter(std::make_unique<PoseRequestReporter>());
}

std::vector<RendererAndSubmeshIndex> CollectRenderers(const engine::Component* root) {
  std::vector<RendererAndSubmeshIndex> list;
  if (!root) return list;
  for (const engine::Ref<engine::Renderer>& r : root->GetComponentsInChildren<engine::Renderer>(true)) {
    if (!r) continue;
    const int32_t n = static_cast<int32_t>(r->sharedMaterials().size());
    // A renderer with three materials adds indices 0, 1 and 2; one with none adds nothing.
    for (int32_t i = 0; i < n; ++i) list.push_back({r, i});
  }
  return list;
}

std::unique_ptr<RenderTargetEntry> RenderTargetEntry::Create(const void* owner, const engine::Component* view,
                                                             std::function<float()> valueProvider,
                                                             std::function<Vector3()> positionProvider) {
  auto entry = std::make_unique<RenderTargetEntry>();
  entry->owner_ = owner;
  entry->valueProvider_ = std::move(valueProvider);
  entry->positionProvider_ = std::move(positionProvider);
  // A snapshot: renderers added under the view later are not in it. The two providers, by
  // contrast, are called at each read, so what they capture must outlive the entry. The target id
  // is still unset here.
  entry->rendererList_ = CollectRenderers(view);
  return entry;
}

void TriggerAreaEntry::Release() {
  shapes_.clear();
  onEnter_ = nullptr;
  onExit_ = nullptr;
  released_ = true;
}

int32_t ExplosivePlaceCheckData::GetPlaceLayerMask() const {
  int32_t mask = 0;
  // Layers 0 and 3 give 9, and no layers give 0. The unsigned modulo keeps the shift within 0 to
  // 31, so 35 lands on bit 3 and -1 on bit 31.
  for (int32_t layer : placeLayers) mask |= static_cast<int32_t>(1u << (static_cast<uint32_t>(layer) % 32u));
  return mask;
}

Quaternion ExplosivePlaceCheckData::GetSelfRotOffset() {
  // Once cached, later changes to selfRotOffset no longer show in the result.
  if (!selfRotOffsetCache_) selfRotOffsetCache_ = Quaternion::Euler(selfRotOffset);
  return *selfRotOffsetCache_;
}

}  // namespace kestrel::world
