#pragma once
// Command buffers as recordings: nothing is drawn, but what a buffer asks of
// the renderer (targets, clears, renderer draws with a material pass,
// temporary targets by property id, blits, global shader values) is kept in
// order, and Graphics::ExecuteCommandBuffer runs a buffer at once: its
// temporary targets come from and go back to the render-texture pool, its
// global values are set, and each draw, blit and clear it makes is recorded
// with the texture it went to, for tests and diagnostics. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Color.h"
#include "engine/Material.h"
#include "engine/Matrix4x4.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"

namespace kestrel::engine {

/// What a command reads or writes: the camera's target, the active target, none, a temporary
/// target by its property id, or a texture.
struct RenderTargetIdentifier {
  enum class Kind { kNone, kCameraTarget, kCurrentActive, kTemporary, kTexture };
  Kind kind = Kind::kNone;
  int propertyId = 0;
  Ref<RenderTexture> texture;

  static RenderTargetIdentifier None() { return {}; }
  static RenderTargetIdentifier CameraTarget() { return {Kind::kCameraTarget, 0, nullptr}; }
  static RenderTargetIdentifier CurrentActive() { return {Kind::kCurrentActive, 0, nullptr}; }
  static RenderTargetIdentifier Temporary(int propertyId) { return {Kind::kTemporary, propertyId, nullptr}; }
  static RenderTargetIdentifier Of(Ref<RenderTexture> t) { return {Kind::kTexture, 0, std::move(t)}; }
  friend bool operator==(const RenderTargetIdentifier&, const RenderTargetIdentifier&) = default;
};

class CommandBuffer {
 public:
  enum class Kind {
    kSetRenderTarget,
    kClearRenderTarget,
    kDrawRenderer,
    kGetTemporary,
    kReleaseTemporary,
    kBlit,
    kSetGlobalTexture,
    kSetGlobalFloat,
    kBeginSample,
    kEndSample,
    kDrawMesh,
    kDrawMeshInstanced,
  };
  struct Command {
    Kind kind{};
    RenderTargetIdentifier source, target, depth;
    Ref<Renderer> renderer;
    Ref<Material> material;
    int submesh = 0, pass = -1, propertyId = 0;
    int width = 0, height = 0, depthBits = 0, samples = 1;
    FilterMode filter = FilterMode::kPoint;
    RenderTextureFormat format = RenderTextureFormat::kDefault;
    bool clearDepth = false, clearColor = false;
    Color color;
    float value = 0;
    std::string sample;
    /// Mesh draws: the mesh, its matrix (one draw) or matrices (instanced, `count` of them),
    /// the block, and a per-instance vector array under `propertyId`.
    Ref<Mesh> mesh;
    Matrix4x4 matrix = Matrix4x4::identity();
    std::vector<Matrix4x4> matrices;
    std::vector<Vector4> vectors;
    MaterialPropertyBlock block;
    int count = 0;
  };

  std::string name;

  /// Forgets the commands (their storage stays for the next recording).
  void Clear() { commands_.clear(); }
  size_t sizeInCommands() const { return commands_.size(); }
  const std::vector<Command>& commands() const { return commands_; }

  /// The colour target, with the active depth.
  void SetRenderTarget(const RenderTargetIdentifier& color);
  /// A colour target with a depth buffer of its own (another target's).
  void SetRenderTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth);
  void ClearRenderTarget(bool clearDepth, bool clearColor, Color background, float depth = 1.0f);
  /// One submesh of a renderer with a material pass (-1: every pass).
  void DrawRenderer(const Ref<Renderer>& renderer, const Ref<Material>& material, int submesh, int pass);
  /// A temporary target kept under a shader property id until released.
  void GetTemporaryRT(int propertyId, int width, int height, int depthBits = 0, FilterMode filter = FilterMode::kPoint,
                      RenderTextureFormat format = RenderTextureFormat::kDefault, int samples = 1);
  void ReleaseTemporaryRT(int propertyId);
  /// A copy, or a full-screen pass of the material (-1: every pass) reading the source.
  void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target,
            const Ref<Material>& material = nullptr, int pass = -1);
  /// A global texture (none: cleared) and a global float for every shader.
  void SetGlobalTexture(int propertyId, const RenderTargetIdentifier& texture);
  void SetGlobalFloat(int propertyId, float value);
  /// A named profiling range around the commands between the two.
  /// One submesh of a mesh placed by a matrix, with a material pass (-1: every pass) and a block.
  void DrawMesh(const Ref<Mesh>& mesh, const Matrix4x4& matrix, const Ref<Material>& material, int submesh = 0,
                int pass = -1, const MaterialPropertyBlock* block = nullptr);
  /// `count` copies of a mesh in one call (the first `count` matrices); `vectors`, when given, is
  /// the per-instance array of the vector property `vectorId`.
  void DrawMeshInstanced(const Ref<Mesh>& mesh, int submesh, const Ref<Material>& material, int pass,
                         const Matrix4x4* matrices, int count, const MaterialPropertyBlock* block = nullptr,
                         int vectorId = 0, const Vector4* vectors = nullptr);
  void BeginSample(const std::string& sampleName);
  void EndSample(const std::string& sampleName);

 private:
  Command& Add(Kind kind);
  std::vector<Command> commands_;
};

class Graphics {
 public:
  /// What running a buffer (or a direct blit) did, in order.
  struct Record {
    CommandBuffer::Kind kind{};
    /// The texture written (null for the camera target or none).
    Ref<RenderTexture> target;
    Ref<RenderTexture> source;
    Ref<Renderer> renderer;
    Ref<Material> material;
    int submesh = 0, pass = -1;
    Color color;
    /// The profiling range's name (begin and end records).
    std::string sample;
    /// Mesh draws: the mesh and the number of instances (1 for a single draw).
    Ref<Mesh> mesh;
    int count = 0;
  };

  /// A mesh drawn at once on a layer, recorded like a buffer's mesh draw.
  static void DrawMesh(const Ref<Mesh>& mesh, const Matrix4x4& matrix, const Ref<Material>& material, int layer);
  /// Runs the buffer's commands at once. A temporary id that was never taken (or was released)
  /// is logged and reads as no texture.
  static void ExecuteCommandBuffer(const CommandBuffer& buffer);
  /// A direct blit, recorded like a buffer's.
  static void Blit(const Ref<RenderTexture>& source, const Ref<RenderTexture>& target,
                   const Ref<Material>& material = nullptr, int pass = -1);
  static const std::vector<Record>& records();
  /// The live temporary of a property id; null when there is none.
  static Ref<RenderTexture> GetTemporary(int propertyId);
  /// The global texture of a property id (null for none) and a global float (0 for none).
  static Ref<RenderTexture> GetGlobalTexture(int propertyId);
  static float GetGlobalFloat(int propertyId);
  /// Profiling ranges begun and not yet ended, innermost last.
  static const std::vector<std::string>& OpenSamples();
  /// The target draws go to outside a buffer's own (the camera's while it renders).
  static void SetActiveTarget(Ref<RenderTexture> target);
  static Ref<RenderTexture> GetActiveTarget();
  /// Forgets the records (the storage stays); with `all`, the temporaries and globals too (tests).
  static void ClearRecords(bool all = false);
};

}  // namespace kestrel::engine
