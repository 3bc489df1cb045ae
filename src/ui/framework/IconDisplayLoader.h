#pragma once
// Framed icon displays under a target rect: the portrait frame prefab, an icon
// sprite of an icon row (or a web picture in its place) and an optional
// decoration prefab of a decoration row, instantiated inside the frame. The
// assets load asynchronously through the asset provider; a request waits for
// every asset it needs and is assembled in one step by whichever load
// arrives last. A later request for the same target reuses the display
// already there and replaces its icon and decoration.
//
// Request ids restart at 1 after Clear. Clear cancels the loads in flight and
// bumps a generation that every completion carries, so a load finishing after
// Clear never lands in a newer request with the same id. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/Singleton.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"

namespace kestrel::engine {
class ResourceRequest;
}

namespace kestrel::ui {

/// One display waiting for its assets.
struct IconDisplayRequest {
  std::string iconPath;        // empty: no icon
  std::string decorationPath;  // empty: no decoration
  engine::Ref<engine::Object> owner;  // carried for the caller
  std::string url;
  bool forceReload = false;
  engine::Ref<engine::Transform> target;
  engine::Ref<engine::GameObject> frameAsset;
  engine::Ref<engine::GameObject> decorationAsset;
  engine::Ref<engine::Sprite> iconSprite;
  std::shared_ptr<engine::ResourceRequest> loads[3];  // frame, icon, decoration
};

class IconDisplayLoader final : public Singleton<IconDisplayLoader> {
 public:
  /// The name of the instantiated frame under its target (later requests find it by it).
  static constexpr const char* kDisplayName = "IconDisplay";
  static constexpr const char* kIconName = "Icon";
  static constexpr const char* kDecorationRootName = "Decoration";
  static constexpr const char* kLoadFailed = "icon display: nothing loaded from ";
  static constexpr const char* kNotPending = "icon display: no pending request ";

  static IconDisplayLoader& Instance() { return GetInstance(); }

  /// Nothing (and no id taken) when a non-zero id has no row. With a web
  /// address the icon id is not looked up and the picture comes from the URL.
  void Request(int32_t iconId, int32_t decorationId, engine::Ref<engine::Transform> target,
               engine::Ref<engine::Object> owner, const std::string& url, bool forceReload);
  /// Drops every pending request and cancels its loads; the next id is 1.
  void Clear();
  void Reset() { Clear(); }
  static bool IsRemoteUrl(std::string_view text);

  // Observers (diagnostics, tests).
  int PendingCount() const { return static_cast<int>(pending_.size()); }
  int32_t LastId() const { return counter_; }

 private:
  friend class Singleton<IconDisplayLoader>;
  IconDisplayLoader() = default;

  enum Slot { kFrame = 0, kIcon = 1, kDecoration = 2 };
  void Start(int32_t id, Slot slot, const std::string& path);
  void OnLoaded(uint64_t generation, int32_t id, Slot slot, const engine::ResourceRequest& load);
  void TryApply(int32_t id);
  static void Apply(const IconDisplayRequest& request);

  std::map<int32_t, IconDisplayRequest> pending_;
  int32_t counter_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace kestrel::ui
