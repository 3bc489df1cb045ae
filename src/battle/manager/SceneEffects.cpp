#include "battle/manager/SceneEffects.h"

#include "core/Log.h"

namespace kestrel::battle {

void MaterialPropertyBinding::Bind(engine::Ref<ScreenEffectPart> part, const std::string& property) {
  if (!part.get()) {
    Log::Error("MaterialPropertyBinding: no part to bind " + property + " to");
    return;
  }
  part_ = std::move(part);
  propertyId_ = engine::Shader::PropertyToID(property);
}

void MaterialPropertyBinding::Set(float value) {
  ScreenEffectPart* part = part_.get();
  if (part && part->material) part->material->SetFloat(propertyId_, value);
}

void CloseRangeEffect::Play() {
  ++plays_;
  SetEnabled(true);
}

void TrajectoryView::Draw(int rowId, bool flag, engine::Camera* camera) {
  (void)camera;
  shown_ = true;
  drawnRow_ = rowId;
  drawnFlag_ = flag;
  ++draws_;
}

void TargetMarkers::Update(ecs::PackedId id) {
  if (id != current_) {
    current_ = id;
    shown_.reset();
    if (id.value == 0) return;
    engine::Vector3 position;
    if (position_ && position_(id, position)) {
      shown_ = id;
      markerPosition_ = position;
      shownLocal_ = local_ && local_(id);
    }
    return;
  }
  if (!shown_) return;
  engine::Vector3 position;
  if (!position_ || !position_(id, position)) {
    shown_.reset();
    return;
  }
  markerPosition_ = position;
}

}  // namespace kestrel::battle
