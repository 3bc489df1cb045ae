#pragma once
// Proxy batches: a scene object that stands in for copies of itself elsewhere
// in the battle. Each copy is an instance, a pooled object from the battle
// manager placed by a stored matrix and drawn with a stored mesh and
// material, parented under the batch. A companion overlay quad, made by the
// process-wide quad manager, shows only while the batch has instances and its
// own renderer is on. Each batch takes three consecutive ids, which are also
// the sorting orders that keep the drawing order fixed: the quad n, the batch
// object n + 1 and its instances n + 2. Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/Singleton.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Matrix4x4.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"

namespace kestrel::battle {

/// The sorting layer every overlay quad, batch and instance draws in.
inline constexpr const char* kProxyLayer = "ProxyOverlay";

/// Gives the object's mesh renderer a sorting layer and order when the object starts (and at once
/// when set on a started one, as a pooled instance is).
class SortingTag : public engine::Behaviour {
 public:
  std::string sortingLayerName;
  int sortingOrder = 0;

  void Set(std::string layer, int order);
  engine::Ref<engine::MeshRenderer> GetRenderer() const { return renderer_; }
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override;
  void Start() override { Apply(); }

 private:
  void Apply();
  engine::Ref<engine::MeshRenderer> renderer_;
};

/// Tells overlay quads, batches and instances apart by id; the id is the object's sorting order.
class OverlayIdTag final : public SortingTag {
 public:
  int id() const { return sortingOrder; }
  std::unique_ptr<engine::Component> Clone() const override;
};

/// Makes the overlay quads, all under one root, each with an id three past the last.
class OverlayQuadManager final : public Singleton<OverlayQuadManager> {
 public:
  static constexpr const char* kQuadName = "OverlayQuad";
  static constexpr const char* kQuadShader = "Kestrel/OverlayQuad";

  /// A new quad under the root (a new root when the old one is gone); returns its id.
  int CreateQuad(engine::Ref<engine::MeshRenderer>& quadRenderer);
  int GetNextId() const { return nextId_; }
  engine::Ref<engine::GameObject> GetRoot() const { return root_; }

 private:
  friend class Singleton<OverlayQuadManager>;
  OverlayQuadManager();
  int nextId_ = 1;
  engine::Ref<engine::GameObject> root_;
};

/// What a batch keeps of its scene object at creation.
struct ProxyData {
  int index = 0;
  engine::Matrix4x4 localToWorld = engine::Matrix4x4::identity();
  engine::Ref<engine::Mesh> mesh;
  engine::Ref<engine::Material> material;
  /// Maps the unit cube at the origin onto the object's bounds box.
  engine::Matrix4x4 boxMatrix = engine::Matrix4x4::identity();
  int64_t firstUserValue = 0;
  engine::Ref<engine::GameObject> sceneObject;
  int64_t secondUserValue = 0;
  /// Half the length of the bounds' size.
  float radius = 0;
};

/// An instance id a batch does not hold.
class ProxyBatchException : public std::runtime_error {
 public:
  explicit ProxyBatchException(const std::string& message) : std::runtime_error(message) {}
};

/// One copy a batch stands in for.
struct ProxyItem {
  struct InstanceData {
    engine::Matrix4x4 matrix = engine::Matrix4x4::identity();
    engine::Ref<engine::Mesh> mesh;
    engine::Ref<engine::Material> material;
  };
  int id = 0;
  InstanceData data;
  bool attached = false;
  engine::Ref<engine::MeshRenderer> renderer;
};

class ProxyBatch : public engine::Behaviour {
 public:
  using UserData = std::shared_ptr<void>;

  /// Takes its own transform, filter and renderer (on, casting no shadows) and a new overlay quad
  /// (off); its object's id tag is the quad's id + 1.
  void Init();
  /// Detaches every instance (the map stays), hides, and forgets the data's mesh, material and
  /// user values and the quad renderer.
  void Reset();

  /// Places a new instance from the battle manager's free objects (or a new one from its prefab)
  /// and returns its id.
  int AddInstance(const std::shared_ptr<ProxyItem>& item);
  /// Throws ProxyBatchException for an id it does not hold. The instance object stays under the batch.
  void RemoveInstance(int id);
  /// The next instance id, advanced (the counter AddInstance uses).
  int NextId() { return nextInstanceId_++; }
  /// The quad is off without instances, on with instances while the batch's renderer is on, and
  /// otherwise as it was.
  void UpdateOverlay();
  void ShowOverlay();
  void HideOverlay();
  /// The data's mesh becomes its scene object's current filter mesh.
  void RefreshSourceMesh();
  /// The base object's filter gets a new mesh of both objects' meshes in the base's space (one
  /// sub-mesh; 32-bit indices when they pass 65,535 vertices). Both objects are required.
  void CombineWith(const engine::Ref<engine::GameObject>& base, const engine::Ref<engine::GameObject>& added);

  void SetData(ProxyData data) { data_ = std::move(data); }
  const ProxyData& GetData() const { return data_; }
  void SetUserValue(int32_t value) { userValue_ = value; }
  int32_t GetUserValue() const { return userValue_; }
  void SetUserData(UserData data) { userData_ = std::move(data); }
  const UserData& GetUserData() const { return userData_; }
  bool IsShown() const { return shown_; }
  bool GetSecondFlag() const { return secondFlag_; }
  void SetSecondFlag(bool on) { secondFlag_ = on; }
  int GetQuadNumber() const { return quadNumber_; }
  engine::Ref<engine::MeshRenderer> GetQuadRenderer() const { return quadRenderer_; }
  const std::map<int, std::shared_ptr<ProxyItem>>& GetInstances() const { return instances_; }
  engine::Vector3 GetOffset() const { return offset_; }

  std::unique_ptr<engine::Component> Clone() const override { return nullptr; }

 private:
  int nextInstanceId_ = 0;
  engine::Ref<engine::Transform> transform_;
  engine::Ref<engine::MeshRenderer> renderer_;
  engine::Ref<engine::MeshFilter> meshFilter_;
  std::map<int, std::shared_ptr<ProxyItem>> instances_;
  bool shown_ = false;
  bool secondFlag_ = false;
  ProxyData data_;
  int32_t userValue_ = 0;
  UserData userData_;
  int quadNumber_ = 0;
  engine::Ref<engine::MeshRenderer> quadRenderer_;
  std::array<engine::CombineInstance, 2> combine_{};
  engine::Vector3 offset_{0, 0, -10};
};

class ProxyBatchFactory {
 public:
  /// Attaches (or resets and reuses) the object's batch, prepares it and stores its data.
  static engine::Ref<ProxyBatch> Create(int index, int32_t userValue, const engine::Ref<engine::GameObject>& object,
                                        int64_t firstUserValue, int64_t secondUserValue,
                                        ProxyBatch::UserData userData);
  /// The size of the object's renderer's world bounds.
  static engine::Vector3 GetBoundsSize(const engine::Ref<engine::GameObject>& object);
};

}  // namespace kestrel::battle
