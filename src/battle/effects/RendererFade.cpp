/*
 * Lays one colour over a set of renderers and switches it with the battle manager's toggle, from
 * Init, which subscribes and applies the current value, until Dispose.
 */
#include "battle/effects/RendererFade.h"

#include <memory>

#include "battle/BattleManager.h"
#include "core/ListPool.h"
#include "core/Log.h"

namespace kestrel::battle {

RendererFade::RendererFade() : opaqueColor_(1, 1, 1, 1), fadedColor_(1, 1, 1, 0.05f) {}

void RendererFade::Init(std::vector<engine::Ref<engine::Renderer>> renderers) {
  // A reused object drops its earlier subscription first, or token_ would be overwritten and the
  // old callback never removed.
  Dispose();
  renderers_ = std::move(renderers);
  BattleManager* manager = BattleManager::GetInstance();
  if (!manager) {
    Log::Error("RendererFade: no battle is running; the renderers stay opaque");
    Apply(false);
    return;
  }
  scope_ = manager->GetScopeId();
  token_ = manager->AddToggleChanged([this](bool on) { Apply(on); });
  Apply(manager->GetToggle());
}

void RendererFade::Apply(bool on) {
  std::unique_ptr<engine::MaterialPropertyBlock> block = ListPool::Get<engine::MaterialPropertyBlock>();
  block->SetColor(kColorProperty, on ? fadedColor_ : opaqueColor_);
  for (auto& r : renderers_) {
    if (r) r->SetPropertyBlock(*block);
  }
  // The block is shared through the pool, so this colour must not reach its next user.
  block->Clear();
  ListPool::Release(std::move(block));
}

void RendererFade::Dispose() {
  renderers_.clear();
  BattleManager* manager = BattleManager::GetInstance();
  if (token_ != 0 && manager && manager->GetScopeId() == scope_) manager->RemoveToggleChanged(token_);
  token_ = 0;
  scope_ = 0;
}

}  // namespace kestrel::battle
