/*
 * Ties a map's operable object to the view on the same game object. Start hands the site to the
 * view as its model and puts it into play, and OnDestroy undoes that.
 */
#include "world/level/OperableSite.h"

#include <string>

#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace kestrel::world {

ecs::PackedId OperableSite::GetObjectId() const {
  // The view names the kind its id carries; before the site has found its view, the operable kind.
  const uint32_t kind = view_ ? view_->GetKind() : OperableObjectView::kKind;
  return ecs::PackedId(PackedIdUtil::Compose(kind, static_cast<uint32_t>(number), 0, 0));
}

engine::Vector3 OperableSite::GetPosition() const { return transform()->position(); }

engine::Quaternion OperableSite::GetRotation() const { return transform()->rotation(); }

void OperableSite::Start() {
  view_ = gameObject()->GetComponent<OperableObjectView>();
  if (!view_) {
    Log::Error("OperableSite " + std::to_string(number) + ": the object '" + gameObject()->name() +
               "' has no operable view; nothing to operate there");
    return;
  }
  // The view reads the reach through a pointer to reach_, so it is filled before SetModel. Later
  // changes to the distance or box fields do not get here, while anchorOffset is also read live by
  // GetAnchorOffset.
  reach_.checkBox = engine::Bounds(anchorOffset, reachBox);
  reach_.maxDistance = maxDistance;
  reach_.maxLineDistance = maxLineDistance;
  reach_.edgeAngle = edgeAngle;
  view_->SetModel(this);
  view_->SetId(GetObjectId());
  view_->Init();
  view_->Activate();
}

void OperableSite::OnDestroy() {
  // The view may be gone already. Release runs while the model is still set.
  if (OperableObjectView* view = view_.get()) {
    view->Release();
    view->SetModel(nullptr);
  }
  view_ = nullptr;
}

}  // namespace kestrel::world
