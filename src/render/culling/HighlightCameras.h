#pragma once
// Camera components that draw chosen renderers with command buffers. The
// outline camera renders its sources' renderers into a one-channel mask
// before the image effects and draws the outline from it when the camera's
// image is done; nothing is allocated or drawn while none of them is visible.
// The highlight camera tracks its sources' entries and records a mask, a
// half-size blur and a composite that run at once. Main thread only.

#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/CommandBuffer.h"

namespace kestrel::render {

struct OutlineEntry {
  engine::Ref<engine::Renderer> renderer;
  int submesh = 0;
  bool alternate = false;
};

/// Something that has renderers to outline: it appends its entries.
class IOutlineSource {
 public:
  virtual ~IOutlineSource() = default;
  virtual void AppendOutlines(std::vector<OutlineEntry>& entries) = 0;
};

class OutlineCamera : public engine::Behaviour, public engine::ICameraRenderCallbacks {
 public:
  static constexpr const char* kMaskName = "_OutlineMask";
  static constexpr const char* kWidthName = "_OutlineWidth";
  static constexpr const char* kWidthAspectName = "_OutlineWidthAspect";
  static constexpr int kMaskPass = 0, kAlternatePass = 3, kCompositePass = 2;

  /// Designer values: the width in pixels of a 1080-line screen, the material, the optional size
  /// and depth sources.
  float OutlineWidth = 2;
  engine::Ref<engine::Material> Material;
  engine::Ref<engine::RenderTexture> SizeSource;
  engine::Ref<engine::RenderTexture> DepthSource;

  std::unique_ptr<engine::Component> Clone() const override { return nullptr; }

  float GetWidthScale() const { return OutlineWidth / 1080.0f; }
  engine::Ref<engine::Camera> GetCamera() const { return camera_; }
  engine::Ref<engine::RenderTexture> GetMask() const { return mask_; }
  const std::shared_ptr<engine::CommandBuffer>& GetCommandBuffer() const { return buffer_; }
  void AddTarget(IOutlineSource* source) { if (source) sources_.insert(source); }
  void RemoveTarget(IOutlineSource* source) { sources_.erase(source); }
  bool AnyVisible() const { return anyVisible_; }

  void OnPreRender() override;
  bool WantsRenderImage() const override { return true; }
  void OnRenderImage(const engine::Ref<engine::RenderTexture>& source,
                     const engine::Ref<engine::RenderTexture>& destination) override;

 protected:
  /// Made inactive: something else turns outlines on.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ref<engine::Camera> camera_;
  std::shared_ptr<engine::CommandBuffer> buffer_;
  engine::Ref<engine::RenderTexture> mask_;
  std::vector<OutlineEntry> entries_;
  std::unordered_set<IOutlineSource*> sources_;
  bool anyVisible_ = false;
};

struct HighlightEntry {
  engine::Ref<engine::Renderer> renderer;
  int submesh = 0;
  int mode = 0;
  bool alternate = false;
  int layer = 0;
  /// The renderer is visible and bit (layer mod 32) of the mask is set.
  bool IsVisible(int mask) const;
  /// Pass 0 (1 for modes 1 and 2), plus 5 when alternate.
  int Pass() const;
};

class IHighlightSource {
 public:
  virtual ~IHighlightSource() = default;
  virtual void AppendHighlights(std::vector<HighlightEntry>& entries) = 0;
};

class HighlightCamera : public engine::Behaviour {
 public:
  static constexpr const char* kMaskName = "_HighlightMask";
  static constexpr const char* kHalfAName = "_HighlightHalfA";
  static constexpr const char* kHalfBName = "_HighlightHalfB";
  static constexpr const char* kGlobalMaskName = "_HighlightGlobalMask";
  /// Above this graphics level nothing is highlighted.
  static constexpr int kMaxLevel = 3;

  engine::Ref<engine::Material> Material;
  int LayerMask = -1;

  std::unique_ptr<engine::Component> Clone() const override { return nullptr; }

  void AddTarget(IHighlightSource* source) { if (source) sources_.insert(source); }
  void RemoveTarget(IHighlightSource* source) { sources_.erase(source); }
  bool AnyVisible() const { return anyVisible_; }
  engine::Ref<engine::Component> GetCompanion() const { return companion_; }
  const std::shared_ptr<engine::CommandBuffer>& GetCommandBuffer() const { return buffer_; }

  /// Whether any source's entry is visible (only at graphics levels up to 3).
  void CheckVisible();
  /// Records and runs at once: a full-size mask target, `before` (which records where the mask is
  /// drawn), the visible entries, a half-size blur made the global mask, `after`, then the
  /// composite onto the target it left. The entries are collected from the sources here (the
  /// visibility check keeps none). The full-size mask's property is kMaskName.
  void Render(std::pair<int, int> size, const std::function<void()>& before, const std::function<void()>& after);

 protected:
  void Awake() override;
  void Update() override { CheckVisible(); }

 private:
  void Collect();
  engine::Ref<engine::Component> companion_;
  std::shared_ptr<engine::CommandBuffer> buffer_;
  std::vector<HighlightEntry> entries_;
  std::unordered_set<IHighlightSource*> sources_;
  bool anyVisible_ = false;
};

}  // namespace kestrel::render
