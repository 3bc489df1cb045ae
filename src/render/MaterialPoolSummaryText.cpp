#include "render/MaterialPoolSummaryText.h"

#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "render/MaterialPoolManager.h"

namespace kestrel::render {

void MaterialPoolSummaryText::Start() {
  engine::Ref<engine::Transform> child = transform()->Find(kTextChildName);
  if (child) text_ = child->gameObject()->GetComponent<engine::Text>();
  if (!text_) {
    Log::Error(kMissingText);
    SetEnabled(false);
  }
}

void MaterialPoolSummaryText::Update() {
  // The text may be destroyed under us; then there is nothing to refresh.
  if (text_) text_->SetText(MaterialPoolManager::GetInstance().Summary());
}

}  // namespace kestrel::render
