#pragma once
// Cameras without pixels: the projection state the game sets and reads
// (field of view, clip planes, culling mask, aspect, target texture), the
// projection math of a perspective camera and a count of the renders asked
// of it. Enabled cameras are listed for Camera::allCameras; the main camera
// is the first enabled one tagged "MainCamera".

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/Geometry.h"
#include "engine/Vector.h"

namespace kestrel::engine {

class CommandBuffer;

enum class RenderTextureFormat { kDefault = 0, kR8 = 1, kARGBHalf = 2, kARGB32 = 3, kDepth = 4 };
/// How a render texture's colours are read and written: as the project's colour space, linear or sRGB.
enum class RenderTextureReadWrite { kDefault = 0, kLinear = 1, kSRGB = 2 };

class RenderTexture;

/// The colour or the depth buffer of a render texture; none for the screen's.
struct RenderBuffer {
  Ref<RenderTexture> texture;
  bool isDepth = false;
  explicit operator bool() const { return static_cast<bool>(texture); }
  friend bool operator==(const RenderBuffer&, const RenderBuffer&) = default;
};
enum class FilterMode { kPoint = 0, kBilinear = 1, kTrilinear = 2 };
enum class TextureWrapMode { kRepeat = 0, kClamp = 1, kMirror = 2, kMirrorOnce = 3 };

/// A render target: its size, depth bits and format; nothing is drawn into it.
class RenderTexture final : public Object {
 public:
  RenderTexture(int width, int height, int depth = 24, std::string name = "RenderTexture")
      : Object(std::move(name)), width_(width > 0 ? width : 1), height_(height > 0 ? height : 1), depth_(depth) {}
  /// Kept by the engine until destroyed; not created yet (see Create()).
  static Ref<RenderTexture> Create(int width, int height, int depth = 24);
  /// Makes the texture's memory (pool textures come created); true once created.
  bool Create() {
    created_ = true;
    return true;
  }
  bool IsCreated() const { return created_; }
  /// A texture from the temporary pool: a released one of the same size,
  /// depth and format when there is one, else a new one.
  static Ref<RenderTexture> GetTemporary(int width, int height, int depth = 0,
                                         RenderTextureFormat format = RenderTextureFormat::kDefault);
  /// Back into the pool for reuse; null, or a texture not taken from the pool, is ignored.
  static void ReleaseTemporary(const Ref<RenderTexture>& texture);
  /// Taken from the pool and not given back.
  static int TemporaryInUse();
  /// Waiting in the pool.
  static int TemporaryFree();
  int width() const { return width_; }
  int height() const { return height_; }
  int depth() const { return depth_; }
  RenderTextureFormat format() const { return format_; }
  void SetFormat(RenderTextureFormat format) { format_ = format; }

  /// Settings a caller gives the texture; only kept.
  int antiAliasing = 1;
  int anisoLevel = 1;
  bool useMipMap = false;
  bool autoGenerateMips = true;
  FilterMode filterMode = FilterMode::kBilinear;
  TextureWrapMode wrapMode = TextureWrapMode::kRepeat;
  RenderTextureReadWrite readWrite = RenderTextureReadWrite::kDefault;
  RenderBuffer colorBuffer() { return {Ref<RenderTexture>(this), false}; }
  RenderBuffer depthBuffer() { return {Ref<RenderTexture>(this), true}; }
  /// Frees the texture's memory (it stays usable as a target, and is made again when next used); counted.
  void Release() {
    ++releases_;
    created_ = false;
  }
  int releases() const { return releases_; }

 private:
  int width_;
  int height_;
  int depth_;
  RenderTextureFormat format_ = RenderTextureFormat::kDefault;
  int releases_ = 0;
  bool created_ = false;
};

/// Where in a camera's render its command buffers run.
enum class CameraEvent {
  kBeforeForwardOpaque = 10,
  kBeforeImageEffects = 18,
  kAfterImageEffects = 19,
  kAfterEverything = 20
};

class Shader;

/// A component on a camera's object that takes part in the camera's render: before culling,
/// before rendering, after rendering, and (when it asks to) the finished image from a source to
/// a destination (null: the screen).
class ICameraRenderCallbacks {
 public:
  ICameraRenderCallbacks();
  ICameraRenderCallbacks(const ICameraRenderCallbacks&);
  ICameraRenderCallbacks& operator=(const ICameraRenderCallbacks&) = default;
  virtual ~ICameraRenderCallbacks();
  /// How many exist: without any, and without command buffers, the frame pass costs nothing.
  static int LiveCount();
  virtual void OnPreCull() {}
  virtual void OnPreRender() {}
  virtual void OnPostRender() {}
  virtual bool WantsRenderImage() const { return false; }
  virtual void OnRenderImage(const Ref<RenderTexture>& source, const Ref<RenderTexture>& destination) {
    (void)source, (void)destination;
  }
};

class Camera final : public Behaviour {
 public:
  static constexpr const char* kMainCameraTag = "MainCamera";

  float fieldOfView() const { return fieldOfView_; }
  /// Degrees, clamped to 1e-5..179.
  void SetFieldOfView(float degrees);
  float nearClipPlane() const { return near_; }
  void SetNearClipPlane(float distance) { near_ = distance; }
  float farClipPlane() const { return far_; }
  void SetFarClipPlane(float distance) { far_ = distance; }
  int32_t cullingMask() const { return cullingMask_; }
  void SetCullingMask(int32_t mask) { cullingMask_ = mask; }
  /// Per layer, the distance beyond which its objects are not drawn; 0 is
  /// the far plane.
  const std::array<float, 32>& layerCullDistances() const { return layerCull_; }
  void SetLayerCullDistances(const std::array<float, 32>& distances) { layerCull_ = distances; }
  /// Whether the camera skips what occluders hide (a flag the renderer reads).
  bool useOcclusionCulling() const { return occlusionCulling_; }
  void SetUseOcclusionCulling(bool on) { occlusionCulling_ = on; }
  /// The target texture's, else the screen's width over height, unless set.
  float aspect() const;
  void SetAspect(float aspect) { aspect_ = aspect; }
  void ResetAspect() { aspect_ = 0; }
  Ref<RenderTexture> targetTexture() const { return target_; }
  /// Also drops target buffers set before.
  void SetTargetTexture(Ref<RenderTexture> texture) {
    target_ = std::move(texture);
    targetColor_ = {};
    targetDepth_ = {};
  }
  /// Renders into these buffers (of one texture or two) instead of the target texture.
  void SetTargetBuffers(RenderBuffer color, RenderBuffer depth) {
    targetColor_ = std::move(color);
    targetDepth_ = std::move(depth);
  }
  const RenderBuffer& targetColorBuffer() const { return targetColor_; }
  const RenderBuffer& targetDepthBuffer() const { return targetDepth_; }
  /// An orthographic camera sees orthographicSize world units from the centre to the top edge.
  bool orthographic = false;
  float orthographicSize = 5.0f;
  /// The pixels of the viewport on the target texture (or the screen).
  int pixelWidth() const;
  int pixelHeight() const;
  /// Draws everything with this shader (the pass whose tag value matches the object's), none to stop.
  void SetReplacementShader(Ref<Shader> shader, std::string tag);
  void ResetReplacementShader();
  Shader* replacementShader() const;
  const std::string& replacementTag() const { return replacementTag_; }
  /// The normalized viewport rectangle (kept; nothing is drawn).
  Rect rect() const { return rect_; }
  void SetRect(Rect rect) { rect_ = rect; }
  float depth() const { return depth_; }
  void SetDepth(float depth) { depth_ = depth; }
  /// Which textures the camera renders beside its image: flags of none (0), depth (1), depth and normals (2), motion vectors (4).
  static constexpr int kDepthTextureNone = 0;
  static constexpr int kDepthTextureDepth = 1;
  int depthTextureMode() const { return depthTextureMode_; }
  void SetDepthTextureMode(int mode) { depthTextureMode_ = mode; }

  Matrix4x4 projectionMatrix() const;
  Matrix4x4 worldToCameraMatrix() const;
  /// (0, 0) bottom left to (1, 1) top right; z is the distance in front of the camera.
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  /// What the camera clears before it draws: 1 skybox, 2 colour, 3 depth, 4 nothing.
  int clearFlags = 1;
  bool allowHDR = true;
  bool allowMSAA = true;
  bool allowDynamicResolution = false;
  /// Screen pixels of the target (or the screen) from the viewport point.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  /// The ray from the near plane through a viewport point (z ignored).
  Ray ViewportPointToRay(Vector3 viewport) const;
  /// The ray from the near plane through a screen pixel of the target (or the screen).
  Ray ScreenPointToRay(Vector3 screen) const;

  /// One render, counted.
  void Render() { ++renders_; }
  int renderCount() const { return renders_; }

  /// The camera renders into an intermediate texture even without image effects.
  bool forceIntoRenderTexture = false;
  /// Buffers run at their event of every render of the frame pass (the same buffer once per event).
  void AddCommandBuffer(CameraEvent event, std::shared_ptr<CommandBuffer> buffer);
  void RemoveCommandBuffer(CameraEvent event, const std::shared_ptr<CommandBuffer>& buffer);
  void RemoveAllCommandBuffers() { buffers_.clear(); }
  std::vector<std::shared_ptr<CommandBuffer>> GetCommandBuffers(CameraEvent event) const;
  int commandBufferCount() const { return static_cast<int>(buffers_.size()); }
  /// The frame's render pass (after LateUpdate): every enabled camera by depth, lowest first.
  /// A camera without buffers or render callbacks on its object does nothing.
  static void RenderFrame();
  /// Renders of the frame pass that ran its callbacks or buffers.
  int frameRenderCount() const { return frameRenders_; }

  static Camera* main();
  /// The camera whose render is running (during the frame pass), else null.
  static Camera* current();
  static std::vector<Camera*> allCameras();

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Camera(*this)); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Rect rect_{0, 0, 1, 1};
  float fieldOfView_ = 60;
  float near_ = 0.3f;
  float far_ = 1000;
  int32_t cullingMask_ = -1;
  std::array<float, 32> layerCull_{};
  bool occlusionCulling_ = true;
  float aspect_ = 0;
  float depth_ = 0;
  int depthTextureMode_ = kDepthTextureNone;
  Ref<RenderTexture> target_;
  RenderBuffer targetColor_;
  RenderBuffer targetDepth_;
  Ref<Object> replacement_;
  std::string replacementTag_;
  int renders_ = 0;
  void RenderPass();
  void RunBuffers(CameraEvent event);
  std::vector<std::pair<CameraEvent, std::shared_ptr<CommandBuffer>>> buffers_;
  int frameRenders_ = 0;
};

}  // namespace kestrel::engine
