/*
 * Collects the active screen effects each frame, sizes the capture for them and runs their
 * materials as a chain of blits. LateUpdate takes the collection, the main camera's pre-cull turns
 * it into capture state and a source and destination pair, and the child camera's post-render
 * consumes both. Capture flags and scale carry over between frames, so capture is set up again
 * only on a change, while the buffer pair is laid out every time. The temporary buffer is pooled
 * and held by ScreenEffectCamera, which gives it back when capture ends, when its size changes and
 * on destruction.
 */
#include "battle/effects/ScreenEffectCompositor.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleManager.h"
#include "config/tables/interface_tables.gen.h"
#include "engine/CommandBuffer.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Screen.h"
#include "render/SceneCaptureRig.h"

namespace kestrel::battle {

namespace {

using engine::Ref;
using engine::RenderTexture;

/// The provider component among the object's components; null when it has none.
render::IRenderTargetProvider* FindProvider(engine::GameObject* object, Ref<engine::Component>& component) {
  if (!object) return nullptr;
  for (const Ref<engine::Component>& c : object->GetComponents<engine::Component>()) {
    if (auto* provider = dynamic_cast<render::IRenderTargetProvider*>(c.get())) {
      // The Ref travels with the raw interface pointer because the pointer alone cannot tell that
      // its component is gone; Provider() tests the Ref.
      component = c;
      return provider;
    }
  }
  return nullptr;
}

// An effect without a table row draws with pass 0.
int PassOf(const session::ScreenEffect& effect) { return effect.row ? effect.row->GetShaderPass() : 0; }

}  // namespace

// ---- ScreenEffectCamera ----

ScreenEffectCamera::Tally& ScreenEffectCamera::GetTally() {
  static Tally tally;
  return tally;
}

void ScreenEffectCamera::Start() {
  filterCapture_ = overlayCapture_ = false;
  renderScale_ = 1.0f;
  phase_ = -1;
  mainCamera_ = GetComponent<engine::Camera>();
  if (BattleManager* manager = BattleManager::GetInstance()) {
    renderTarget_ = manager->GetComponent<render::CameraRenderTarget>();
    // Without a battle manager or render target, fullSize_ keeps the value it had before the
    // start.
    if (renderTarget_) fullSize_ = renderTarget_->GetResolution();
  }
  provider_ = FindProvider(gameObject().get(), providerComponent_);
  compositor_ = GetComponentInChildren<ScreenEffectCompositor>(true);
  if (compositor_) {
    compositor_->SetParent(Ref<ScreenEffectCamera>(this));
    effectCamera_ = compositor_->GetComponent<engine::Camera>();
    ++GetTally().withCompositor;
  }
  ++GetTally().starts;
  source_ = destination_ = nullptr;
}

render::IRenderTargetProvider* ScreenEffectCamera::Provider() {
  // The cached pointer is dropped once its component's Ref reads null, then searched for again,
  // first on this object and then on the main camera's.
  if (provider_ && !providerComponent_) provider_ = nullptr;
  if (!provider_) provider_ = FindProvider(gameObject().get(), providerComponent_);
  if (!provider_ && mainCamera_) provider_ = FindProvider(mainCamera_->gameObject().get(), providerComponent_);
  return provider_;
}

void ScreenEffectCamera::CollectAndShow() {
  // Without a compositor the empty collection counts as no effects at scale 1, which leaves the
  // picture to the render target's own blit.
  const ScreenEffectCompositor::Collection c =
      compositor_ ? compositor_->CollectEffects() : ScreenEffectCompositor::Collection{};
  hasFilters_ = c.hasFilters;
  hasOverlays_ = c.hasOverlays;
  minimumScale_ = c.minimumScale;
  const bool any = hasFilters_ || hasOverlays_;
  ++GetTally().collections;
  if (any) ++GetTally().shownFrames;
  if (effectCamera_ && effectCamera_->enabled() != any) effectCamera_->SetEnabled(any);
  if (render::CameraRenderTarget* target = render::CameraRenderTarget::GetInstance()) target->SetBlitActive(!any);
}

// Filters decide first. A filter at 0.5 starts capture at 0.5; when one at 0.25 joins, the
// difference exceeds the tolerance and capture is set again at 0.25; when both are gone, capture
// goes off and the scale returns to 1.
void ScreenEffectCamera::Decide() {
  if (filterCapture_) {
    if (!hasFilters_) {
      SetCapture(false, 1.0f);
      filterCapture_ = false;
      // SetCapture leaves renderScale_ alone when it turns capture off, and Compose would keep
      // taking the reduced path without this reset.
      renderScale_ = 1.0f;
    } else if (std::fabs(renderScale_ - minimumScale_) > 1e-5f) {
      SetCapture(true, minimumScale_);
    }
  }
  if (!filterCapture_ && hasFilters_) {
    SetCapture(true, minimumScale_);
    filterCapture_ = true;
  }
  // Skipped while filters are shown, so overlayCapture_ keeps its value through them.
  if (!hasFilters_) {
    // Overlays alone never lower the render size: their capture is the full size.
    if (overlayCapture_ && !hasOverlays_) {
      SetCapture(false, 1.0f);
      overlayCapture_ = false;
    } else if (!overlayCapture_ && hasOverlays_) {
      SetCapture(false, 1.0f);
      overlayCapture_ = true;
    }
  }
  // Laid out again each time because Compose's swaps may have left the pair reversed, and the
  // steps above may have replaced or released the temporary buffer.
  PrepareBuffers(false);
}

void ScreenEffectCamera::SetCapture(bool on, float scale) {
  if (!mainCamera_ || !Provider()) return;
  if (on) {
    // The screen size is read again only when capture turns on or rescales; turning it off goes
    // back to the size stored here.
    fullSize_ = {engine::Screen::width(), engine::Screen::height()};
    // The casts truncate: 1366x768 at 0.7 becomes 956x537.
    const render::IntPair capture{static_cast<int>(static_cast<float>(fullSize_.x) * scale),
                                  static_cast<int>(static_cast<float>(fullSize_.y) * scale)};
    ApplyCapture(true, capture);
    renderScale_ = scale;
  } else {
    ApplyCapture(false, fullSize_);
  }
}

void ScreenEffectCamera::EnsureTemporary(render::IntPair size) {
  // A buffer of the right size is kept; otherwise the old one goes back first, so at most one is
  // held.
  if (temporary_ && temporary_->width() == size.x && temporary_->height() == size.y) return;
  ReleaseBuffer();
  temporary_ = RenderTexture::GetTemporary(size.x, size.y, 0, engine::RenderTextureFormat::kARGB32);
}

void ScreenEffectCamera::ApplyCapture(bool on, render::IntPair size) {
  if (!BattleManager::EffectsEnabled()) return;
  const bool depthEffect = render::SceneCaptureRig::IsHighCaptureLevel();
  // Without the depth effect a render target is required; with it, the target's resolution and
  // provider stay untouched.
  if (depthEffect || !renderTarget_) {
    if (!depthEffect) return;
    // The depth effect renders the scene itself: only the buffer the filters write is ours.
    if (on) EnsureTemporary(size);
    else ReleaseBuffer();
  } else if (on) {
    // The temporary buffer, the target and the provider's texture all get the same size, since the
    // filters read one buffer and write the other.
    EnsureTemporary(size);
    renderTarget_->SetResolution(size.x, size.y);
    if (render::IRenderTargetProvider* provider = Provider()) {
      renderTarget_->SetProvider(provider);
      provider->Allocate(size.x, size.y);
    }
  } else {
    ReleaseBuffer();
    renderTarget_->SetResolution(size.x, size.y);
    renderTarget_->SetProvider(nullptr);
  }
  if (effectCamera_) effectCamera_->SetTargetTexture(nullptr);
}

void ScreenEffectCamera::PrepareBuffers(bool startOnTemporary) {
  // Asks the render target rather than Provider(), because a provider that was merely found need
  // not be the one in use.
  render::IRenderTargetProvider* provider = renderTarget_ ? renderTarget_->GetTargetProvider() : nullptr;
  if (!provider) {
    source_ = destination_ = nullptr;
    phase_ = -1;
    return;
  }
  phase_ = startOnTemporary ? 1 : 0;
  source_ = startOnTemporary ? temporary_ : provider->GetColorTexture();
  destination_ = startOnTemporary ? provider->GetColorTexture() : temporary_;
}

void ScreenEffectCamera::SwapBuffers() {
  // A phase of -1 means no pair was laid out, so there is nothing to swap.
  if (!renderTarget_ || !renderTarget_->GetTargetProvider() || phase_ < 0) return;
  std::swap(source_, destination_);
  phase_ = 1 - phase_;
}

// Does nothing when no buffer is held. source_ and destination_ may still refer to the released
// buffer until PrepareBuffers runs, which Decide does as its last step.
void ScreenEffectCamera::ReleaseBuffer() {
  if (temporary_) RenderTexture::ReleaseTemporary(temporary_);
  temporary_ = nullptr;
}

// ---- ScreenEffectCompositor ----

int ScreenEffectCompositor::SourceTextureId() {
  static const int id = engine::Shader::PropertyToID(kSourceTexture);
  return id;
}

ScreenEffectCompositor::ScreenEffectCompositor() {
  filters_.reserve(8);
  overlays_.reserve(8);
}

void ScreenEffectCompositor::Awake() {
  // A parent already given through SetParent is kept.
  if (!parent_) parent_ = GetComponentInParent<ScreenEffectCamera>();
}

ScreenEffectCompositor::Collection ScreenEffectCompositor::CollectEffects() {
  const session::ScreenEffectSlots& slots = session::ScreenEffectSlots::GetInstance();
  slots.CopyFilters(filters_);
  slots.CopyOverlays(overlays_);
  Collection c;
  c.hasFilters = !filters_.empty();
  c.hasOverlays = !overlays_.empty();
  for (const auto* list : {&filters_, &overlays_}) {
    for (const session::ScreenEffect& e : *list) {
      // Overlays count here too: a filter at 0.75 with an overlay at 0.5 yields 0.5. Effects
      // without a row leave the minimum alone.
      if (e.row) c.minimumScale = std::min(c.minimumScale, e.row->GetRenderScale());
    }
  }
  return c;
}

void ScreenEffectCompositor::PreRender() {
  ScreenEffectCamera* parent = parent_.get();
  if (!parent || !render::SceneCaptureRig::IsHighCaptureLevel() || !filters_.empty()) return;
  // The source is null when PrepareBuffers found no provider, and then nothing is copied.
  if (Ref<RenderTexture> source = parent->GetSourceBuffer()) engine::Graphics::Blit(source, parent->GetDestinationBuffer());
}

void ScreenEffectCompositor::Compose() {
  ScreenEffectCamera* parent = parent_.get();
  if (!parent) return;
  ++ScreenEffectCamera::GetTally().compositions;
  const bool reduced = parent->GetRenderScale() < 1.0f;
  const bool overlays = !overlays_.empty();
  // With provider texture P, temporary buffer T and three filters, the first reads P and writes T,
  // the second reads T and writes P, and the third reads P and writes the screen, or T when
  // overlays follow at a reduced scale.
  for (size_t i = 0; i < filters_.size(); ++i) {
    engine::Material* material = filters_[i].material.get();
    if (!material) continue;
    // The blits below pass a null source, so the material gets its input through this property.
    if (Ref<RenderTexture> source = parent->GetSourceBuffer()) {
      material->SetTexture(SourceTextureId(), Ref<engine::Object>(source.get()));
    }
    const int pass = PassOf(filters_[i]);
    if (i + 1 < filters_.size()) {
      engine::Graphics::Blit(nullptr, parent->GetDestinationBuffer(), filters_[i].material, pass);
      parent->SwapBuffers();
    } else {
      // The last filter writes the screen, unless overlays still go into the reduced image first.
      engine::Graphics::Blit(nullptr, reduced && overlays ? parent->GetDestinationBuffer() : nullptr,
                             filters_[i].material, pass);
    }
  }
  // At full size the overlays are drawn one by one straight onto the screen.
  if (!reduced) {
    for (const session::ScreenEffect& e : overlays_) {
      if (e.material) engine::Graphics::Blit(nullptr, nullptr, e.material, PassOf(e));
    }
  } else if (overlays) {
    // No swap follows the last filter, so this is the buffer it wrote, and the overlays land on
    // top of its result.
    const Ref<RenderTexture> destination = parent->GetDestinationBuffer();
    for (const session::ScreenEffect& e : overlays_) {
      if (e.material) engine::Graphics::Blit(nullptr, destination, e.material, PassOf(e));
    }
    // The one full-size copy scales the reduced image up to the screen.
    engine::Graphics::Blit(destination, nullptr);
  }
}

std::unique_ptr<engine::Component> ScreenEffectCamera::Clone() const {
  // A copy finds its cameras, target and buffers again when it starts.
  auto copy = std::unique_ptr<ScreenEffectCamera>(new ScreenEffectCamera());
  // Start replaces this size only when it finds a render target, so the copy carries it as the
  // fallback.
  copy->fullSize_ = fullSize_;
  return copy;
}

std::unique_ptr<engine::Component> ScreenEffectCompositor::Clone() const {
  // Lists and parent are not copied: the next collection refills the lists, and Awake or the
  // camera's Start sets the parent.
  return std::unique_ptr<engine::Component>(new ScreenEffectCompositor());
}

// ---- MaterialBlitEffect ----

void MaterialBlitEffect::OnRenderImage(const Ref<RenderTexture>& source, const Ref<RenderTexture>& destination) {
  engine::Material* m = material.get();
  if (!m) {
    // Without its material the effect passes the image on rather than leaving the screen unwritten.
    engine::Graphics::Blit(source, destination);
    return;
  }
  m->SetTexture(ScreenEffectCompositor::SourceTextureId(), Ref<engine::Object>(source.get()));
  engine::Graphics::Blit(source, destination, material, pass);
}

std::unique_ptr<engine::Component> MaterialBlitEffect::Clone() const {
  return std::unique_ptr<engine::Component>(new MaterialBlitEffect(*this));
}

}  // namespace kestrel::battle
