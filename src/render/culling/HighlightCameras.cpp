/*
 * Records and runs the command buffers of two screen effects. The outline path is spread over
 * camera callbacks: OnPreRender gathers entries and fills the buffer attached in OnEnable, then
 * OnRenderImage composites the mask and gives it back, with anyVisible_ and mask_ carrying the
 * state between them. The highlight path checks visibility in Update, while Render collects again
 * and does its whole sequence in one call. Both hold their sources as plain pointers, so a source
 * must be removed before it is destroyed.
 */
#include "render/culling/HighlightCameras.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "render/culling/VisibilityProbe.h"

namespace kestrel::render {

namespace {

using engine::RenderTargetIdentifier;

int Id(const char* name) { return engine::Shader::PropertyToID(name); }

const engine::Color kClear(0, 0, 0, 0);

}  // namespace

// ---- OutlineCamera ----

void OutlineCamera::Awake() {
  camera_ = GetComponent<engine::Camera>();
  buffer_ = std::make_shared<engine::CommandBuffer>();
  buffer_->name = "Outline";
  entries_.clear();
  sources_.clear();
  gameObject()->SetActive(false);
}

void OutlineCamera::OnEnable() {
  // The buffer is attached once per enable and refilled in place each frame, so OnDisable has to
  // detach the same object.
  if (camera_ && buffer_) camera_->AddCommandBuffer(engine::CameraEvent::kBeforeImageEffects, buffer_);
}

void OutlineCamera::OnDisable() {
  if (camera_ && buffer_) camera_->RemoveCommandBuffer(engine::CameraEvent::kBeforeImageEffects, buffer_);
}

void OutlineCamera::OnPreRender() {
  if (!buffer_) return;
  buffer_->Clear();
  anyVisible_ = false;
  for (IOutlineSource* source : sources_) source->AppendOutlines(entries_);
  anyVisible_ = std::any_of(entries_.begin(), entries_.end(),
                            [](const OutlineEntry& e) { return e.renderer && e.renderer->isVisible(); });
  if (anyVisible_) {
    int w = engine::Screen::width(), h = engine::Screen::height();
    if (SizeSource) {
      w = SizeSource->width();
      h = SizeSource->height();
    } else if (camera_ && camera_->targetTexture()) {
      w = camera_->targetTexture()->width();
      h = camera_->targetTexture()->height();
    }
    mask_ = engine::RenderTexture::GetTemporary(w, h, 0, engine::RenderTextureFormat::kR8);
    buffer_->SetRenderTarget(RenderTargetIdentifier::Of(mask_),
                             DepthSource ? RenderTargetIdentifier::Of(DepthSource) : RenderTargetIdentifier::CurrentActive());
    // Only the colour is cleared; the depth bound above stays intact for the mask passes.
    buffer_->ClearRenderTarget(false, true, kClear, 1.0f);
    for (const OutlineEntry& e : entries_) {
      if (e.renderer && e.renderer->isVisible())
        buffer_->DrawRenderer(e.renderer, Material, e.submesh, e.alternate ? kAlternatePass : kMaskPass);
    }
    // Puts the camera's own target back, so what renders after this buffer does not land in the
    // mask.
    buffer_->SetRenderTarget(RenderTargetIdentifier::CameraTarget());
  }
  // The buffer already holds the draws, and the next frame's sources append to an empty list.
  entries_.clear();
}

void OutlineCamera::OnRenderImage(const engine::Ref<engine::RenderTexture>& source,
                                  const engine::Ref<engine::RenderTexture>& destination) {
  if (!anyVisible_ || !mask_) {
    // WantsRenderImage is constantly true, so the image must be copied on even when there is no
    // outline.
    engine::Graphics::Blit(source, destination);
    return;
  }
  engine::CommandBuffer globals;
  globals.SetGlobalTexture(Id(kMaskName), RenderTargetIdentifier::Of(mask_));
  globals.SetGlobalFloat(Id(kWidthName), GetWidthScale());
  // The horizontal width is scaled by height over width to look as thick as the vertical one: a
  // width of 2 gives 2/1080, about 0.00185, and on a 1920 x 1080 screen 0.00185 x 0.5625, about
  // 0.00104. The max avoids a division by zero.
  globals.SetGlobalFloat(Id(kWidthAspectName), GetWidthScale() * static_cast<float>(engine::Screen::height()) /
                                                   static_cast<float>(std::max(1, engine::Screen::width())));
  engine::Graphics::ExecuteCommandBuffer(globals);
  engine::Graphics::Blit(source, destination, Material, kCompositePass);
  // Released only after the composite has sampled it; the null sends a further call down the plain
  // copy path until a new mask is made.
  engine::RenderTexture::ReleaseTemporary(mask_);
  mask_ = nullptr;
}

// ---- HighlightCamera ----

bool HighlightEntry::IsVisible(int mask) const {
  // The second modulo brings negative layers into 0 to 31, keeping the shift valid: -1 gives 31,
  // 33 gives 1.
  const int bit = ((layer % 32) + 32) % 32;
  return renderer && renderer->isVisible() && ((static_cast<uint32_t>(mask) >> bit) & 1u);
}

int HighlightEntry::Pass() const {
  const int base = mode == 1 || mode == 2 ? 1 : 0;
  // Adding 5 steps over passes 2 to 4, which Render uses for the blur and the composite. Mode 2
  // with alternate gives 1 + 5 = 6.
  return alternate ? base + 5 : base;
}

void HighlightCamera::Awake() {
  // The further component beside it (the object's first renderer, for the scene's own use).
  companion_ = GetComponent<engine::Renderer>();
  buffer_ = std::make_shared<engine::CommandBuffer>();
  buffer_->name = "Highlight";
  sources_.clear();
  entries_.clear();
  if (engine::Ref<engine::Camera> camera = GetComponent<engine::Camera>()) camera->forceIntoRenderTexture = true;
}

void HighlightCamera::Collect() {
  entries_.clear();
  for (IHighlightSource* source : sources_) source->AppendHighlights(entries_);
}

void HighlightCamera::CheckVisible() {
  if (buffer_) buffer_->Clear();
  anyVisible_ = false;
  if (VisibilityProbe::Level <= kMaxLevel) {
    Collect();
    anyVisible_ = std::any_of(entries_.begin(), entries_.end(),
                              [&](const HighlightEntry& e) { return e.IsVisible(LayerMask); });
  }
  // Only the flag outlives the check, so no renderer references are held between frames.
  entries_.clear();
}

void HighlightCamera::Render(std::pair<int, int> size, const std::function<void()>& before,
                             const std::function<void()>& after) {
  if (!buffer_) return;
  static const int mask = Id(kMaskName), halfA = Id(kHalfAName), halfB = Id(kHalfBName);
  static const int global = Id(kGlobalMaskName);
  Collect();
  engine::CommandBuffer& b = *buffer_;
  b.Clear();
  const auto [w, h] = size;
  b.GetTemporaryRT(mask, w, h, 0, engine::FilterMode::kBilinear, engine::RenderTextureFormat::kR8);
  // The callbacks choose the targets (they record into this buffer): the mask is drawn where
  // `before` left the target, the composite goes where `after` leaves it.
  if (before) before();
  b.ClearRenderTarget(false, true, kClear, 1.0f);
  for (const HighlightEntry& e : entries_) {
    if (e.IsVisible(LayerMask)) b.DrawRenderer(e.renderer, Material, e.submesh, e.Pass());
  }
  // At least one pixel each way: a width of 1 would otherwise halve to 0.
  const int hw = std::max(1, w / 2), hh = std::max(1, h / 2);
  b.GetTemporaryRT(halfA, hw, hh, 0, engine::FilterMode::kBilinear, engine::RenderTextureFormat::kR8);
  b.GetTemporaryRT(halfB, hw, hh, 0, engine::FilterMode::kBilinear, engine::RenderTextureFormat::kR8);
  // A plain copy shrinks the mask, then passes 2 and 3 go from A to B and back to A. The result
  // ends in A, which is why B can be released right away.
  b.Blit(RenderTargetIdentifier::Temporary(mask), RenderTargetIdentifier::Temporary(halfA));
  b.Blit(RenderTargetIdentifier::Temporary(halfA), RenderTargetIdentifier::Temporary(halfB), Material, 2);
  b.Blit(RenderTargetIdentifier::Temporary(halfB), RenderTargetIdentifier::Temporary(halfA), Material, 3);
  b.ReleaseTemporaryRT(halfB);
  // Set before the callback so that commands it records can sample the blurred mask.
  b.SetGlobalTexture(global, RenderTargetIdentifier::Temporary(halfA));
  if (after) after();
  b.Blit(RenderTargetIdentifier::Temporary(mask), RenderTargetIdentifier::CurrentActive(), Material, 4);
  // The global is unbound before its texture is released, so later draws do not refer to a
  // returned target.
  b.SetGlobalTexture(global, RenderTargetIdentifier::None());
  b.ReleaseTemporaryRT(halfA);
  b.ReleaseTemporaryRT(mask);
  engine::Graphics::ExecuteCommandBuffer(b);
  entries_.clear();
}

}  // namespace kestrel::render
