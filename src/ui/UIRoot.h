#pragma once
// The interface root, on the interface canvas object: one root object per
// layer (the scripts create the layers; 10 carries dialogs, -100 hidden
// preloaded prefabs), the view prefab loads, the per-layer lists of tracked
// view objects from which the top view is found, two full-screen helpers on
// layer 10 (an input blocker and a black mask) and the transition cover shown
// while the scene flow changes scenes. Main thread only.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Vector.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

/// Registers the interface root and the screen-fit scaler for scene files (idempotent).
void RegisterInterfaceComponents();

class UIRoot final : public engine::Behaviour {
 public:
  static constexpr const char* kObjectName = "UIRoot";
  static constexpr const char* kCoverName = "TransitionCover";
  static constexpr int kCoverLayer = 10;
  static constexpr int kDialogLayer = 10;
  static constexpr int kPreloadLayer = -100;
  static constexpr const char* kSeparator = "/";
  static constexpr const char* kBlockerPrefab = "prefabs/ui/InputBlocker";
  static constexpr const char* kBlockerName = "InputBlocker";
  static constexpr const char* kMaskName = "BlackMask";
  /// Size of the fixed list of view names that take part in top-view tracking.
  static constexpr int kTrackedViewCount = 114;

  /// Loads and instantiates interface prefabs by path; the application routes
  /// it through its resource manager (built-in resources until then).
  struct PrefabSource {
    /// A new instance of the prefab at the path, or null when there is none.
    std::function<engine::Ref<engine::GameObject>(const std::string& path)> instantiate;
    /// Gives back one reference of the prefab at the path.
    std::function<void(const std::string& path)> release;
  };
  static void SetPrefabSource(PrefabSource source);
  /// The path of a view prefab: the view prefix, folder and name joined.
  static std::string ViewPrefabPath(const std::string& name);
  static void ReleaseViewPrefab(const std::string& name);

  /// The tracked name at `index` (0 to kTrackedViewCount - 1); empty, and logged, outside that range.
  static std::string_view GetTrackedViewName(int index);
  static bool IsTrackedViewName(std::string_view name);

  /// The live root, created (and made persistent) on first use.
  static engine::Ref<UIRoot> Get();
  /// The registered root or null; never creates one.
  static engine::Ref<UIRoot> GetInstance();
  static engine::Ref<UIRoot> Find() { return GetInstance(); }

  engine::Ref<engine::Canvas> GetCanvas() const { return canvas_; }
  /// The canvas object's scaler, cached when the root wakes (null without one).
  engine::Ref<engine::CanvasScaler> canvasScaler;
  engine::Vector2 GetRootSize() const;

  /// Creates the root of a layer once; the layer roots are ordered by id.
  void CreateLayer(int id, const std::string& name, bool ownCanvas, bool raycaster);
  bool HasLayer(int id) const { return layers_.count(id) != 0; }
  engine::Ref<engine::Transform> GetLayerRoot(int id) const;
  const std::vector<int>& GetLayerIds() const { return layerIds_; }

  /// Takes or loads the prefab, places it in the layer and hands it to the
  /// callback; a failure is logged and the callback does not run.
  void LoadViewPrefab(const std::string& prefix, const std::string& folder, const std::string& name, int layer,
                      const std::function<void(engine::Ref<engine::GameObject>)>& loaded);
  /// A preloaded instance of the name (given out once), else a new instance named after it; null when missing.
  engine::Ref<engine::GameObject> TakeOrLoadPrefab(const std::string& prefix, const std::string& folder,
                                                   const std::string& name);
  /// Instantiates the prefab hidden under layer -100 for a later open; needs that layer.
  void PreloadView(const std::string& prefix, const std::string& folder, const std::string& name);
  bool IsPreloaded(const std::string& name) const { return preloaded_.count(name) != 0; }
  /// Re-parents the object under the layer's root, full-stretch, as its last
  /// sibling; a layer that was never created raises std::invalid_argument.
  void AddToLayer(const engine::Ref<engine::GameObject>& object, int layer);
  void SetAsLast(const engine::Ref<engine::GameObject>& object);
  void SetAsFirst(const engine::Ref<engine::GameObject>& object);
  /// Fits the rect to the safe area when the safe area manager adapts its name.
  void ApplySafeArea(const engine::Ref<engine::RectTransform>& rect);

  /// Recomputes the top view when the name is a tracked one.
  void RefreshTopView(const std::string& name);
  /// The highest layer's last active, shown tracked view object; empty when none.
  std::string GetTopViewName();
  /// A new name is stored, broadcast under event 20010 and told to the top view watcher.
  void SetTopViewName(const std::string& name);
  const std::string& topViewName() const { return topViewName_; }

  void ShowBlocker(bool show);
  void ShowMask(bool show);

  /// Shows the cover, creating it on first use.
  void ShowTransitionCover();
  /// Hides the cover once `seconds` of game time have passed.
  void HideTransitionCoverAfter(float seconds);
  bool TransitionCoverVisible() const;
  /// Keeps the interface over the whole screen when its size changes.
  void Update() override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  struct Layer {
    engine::Ref<engine::Transform> root;
    std::vector<engine::Ref<engine::GameObject>> views;
  };
  void CacheComponents();
  void AddToLayerList(const engine::Ref<engine::GameObject>& object, int layer);
  void PruneLayerLists();
  engine::Ref<engine::Transform> LayerParent() const;
  engine::Routine HideLater(float seconds);

  engine::Ref<engine::GameObject> blocker_;
  engine::Ref<engine::GameObject> mask_;
  std::string topViewName_;
  engine::Ref<engine::Canvas> canvas_;
  engine::Ref<engine::RectTransform> rect_;
  std::vector<int> layerIds_;
  std::map<int, Layer> layers_;
  std::map<std::string, engine::Ref<engine::GameObject>> preloaded_;
  engine::Ref<engine::GameObject> cover_;
  engine::CoroutinePtr hiding_;
  bool registered_ = false;
};

}  // namespace kestrel::ui
