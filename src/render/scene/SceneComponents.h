#pragma once
// Small components placed in scenes and prefabs: a flash that shows its
// object for a few frames after it is enabled, a gate that switches its
// object off below a quality option, the surface type of an object (one type
// for every key, or a table of packed types by key), and a placeholder whose
// operations do nothing. Main thread only.

#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace kestrel::render {

/// Full scale in the frame it is enabled and for `visibleFrames` frames after; then collapsed.
class FrameFlash final : public engine::Behaviour {
 public:
  int32_t visibleFrames = 1;
  /// Flashes begun and collapsed in this process, for the run's summary.
  struct Tally {
    int shown = 0;
    int collapsed = 0;
  };
  static const Tally& GetTally();
  int32_t GetEnableFrame() const { return enableFrame_; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<FrameFlash>(*this); }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  int32_t enableFrame_ = 0;
};

/// Switches its object off when it starts below the minimum quality option (0 to 3); never on.
class QualityGate final : public engine::Behaviour {
 public:
  int32_t minimumQuality = 0;
  /// Gates started and objects they switched off in this process, for the run's summary.
  struct Tally {
    int started = 0;
    int switchedOff = 0;
  };
  static const Tally& GetTally();
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<QualityGate>(*this); }

 protected:
  void Start() override;
};

struct SurfaceInfo {
  int32_t type = 33;
  bool flagA = false;
  bool flagB = false;
};

/// The surface an object reports: the same for every key.
class SurfaceTypeSource : public engine::Behaviour {
 public:
  int32_t surfaceType = 0;
  bool flagA = true;
  bool flagB = false;
  virtual bool TryGetSurface(const engine::Object* key, SurfaceInfo& out) const;
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<SurfaceTypeSource>(*this); }
};

/// Surfaces by key object: packed (type << 16) | (flag B << 1) | flag A.
class SurfaceTypeTable final : public SurfaceTypeSource {
 public:
  static constexpr int32_t kDefaultType = 33;
  std::vector<engine::Ref<engine::Object>> keys;
  std::vector<int32_t> packedValues;

  static int32_t UnpackType(int32_t v) { return (v >> 16) & 0xFF; }
  static bool UnpackFlagA(int32_t v) { return (v & 1) != 0; }
  static bool UnpackFlagB(int32_t v) { return ((v >> 1) & 1) != 0; }
  static int32_t Pack(int32_t type, bool a, bool b) { return ((type & 0xFF) << 16) | (b ? 2 : 0) | (a ? 1 : 0); }

  /// Absent keys: false with type 33 and both flags false.
  bool TryGetSurface(const engine::Object* key, SurfaceInfo& out) const override;
  /// Before saving: the lists from the lookup.
  void WriteLists();
  /// After loading: the lookup from the common length of the lists; a null or taken key is logged and skipped.
  void ReadLists();
  size_t Count() const { return lookup_.size(); }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<SurfaceTypeTable>(*this); }

 protected:
  void Awake() override { ReadLists(); }

 private:
  std::unordered_map<const engine::Object*, std::pair<engine::Ref<engine::Object>, int32_t>> lookup_;
  std::vector<const engine::Object*> order_;
};

/// Stands in for a component the client never runs: three operations do nothing, the fourth is not implemented.
class PlaceholderBehaviour final : public engine::Behaviour {
 public:
  void OperationA() {}
  void OperationB() {}
  void OperationC() {}
  [[noreturn]] void OperationD() { throw std::logic_error("PlaceholderBehaviour: not implemented"); }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<PlaceholderBehaviour>(*this); }
};

}  // namespace kestrel::render
