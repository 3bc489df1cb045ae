/*
 * Builds a framed icon display under a target once the assets it needs have loaded. Request
 * resolves the ids to asset paths, stores an entry in pending_ and calls Start for each path. Each
 * completion goes through OnLoaded, which files the asset in its entry, to TryApply, which hands a
 * complete entry to Apply. Apply finds or creates the display, sets its picture and decoration,
 * and fits it to the target. Completions find their entry by id and generation, the state that
 * Clear resets or advances.
 */
#include "ui/framework/IconDisplayLoader.h"

#include "config/ConfigTables.h"
#include "config/tables/InterfaceRules.h"
#include "core/Log.h"
#include "engine/Resources.h"
#include "engine/ui/RectTransform.h"
#include "session/AssetProvider.h"
#include "ui/framework/WebImageViewBase.h"

namespace kestrel::ui {

namespace {
// Indexed by Slot. Request reads only the frame entry and takes the other two paths from the
// resolved portrait.
const char* const kPathOf[] = {config::kPortraitBasePrefab, "", ""};

// Searches direct children only and returns the first match. A null parent gives null, so a failed
// lookup can be passed on.
engine::Ref<engine::Transform> ChildNamed(const engine::Ref<engine::Transform>& parent, std::string_view name) {
  if (!parent) return nullptr;
  for (int i = 0; i < parent->childCount(); ++i) {
    engine::Ref<engine::Transform> child = parent->GetChild(i);
    if (child && child->gameObject()->name() == name) return child;
  }
  return nullptr;
}

// Counts down so that a child leaving the list does not shift the indices still to be visited.
void DestroyChildren(const engine::Ref<engine::Transform>& parent) {
  for (int i = parent->childCount() - 1; i >= 0; --i) {
    if (engine::Ref<engine::Transform> child = parent->GetChild(i)) engine::Object::Destroy(child->gameObject());
  }
}

// A target of 120 over an own size of 80 gives 1.5; an own size of 0 gives 1 instead of a division
// by zero.
float Ratio(float target, float own) { return own != 0 ? target / own : 1.0f; }
}  // namespace

bool IconDisplayLoader::IsRemoteUrl(std::string_view text) { return config::IsWebImageAddress(text); }

void IconDisplayLoader::Request(int32_t iconId, int32_t decorationId, engine::Ref<engine::Transform> target,
                                engine::Ref<engine::Object> owner, const std::string& url, bool forceReload) {
  std::optional<config::PortraitAssets> assets =
      config::ResolvePortrait(iconId, decorationId, url, config::ConfigTables::GetConfigTable63().get(),
                              config::ConfigTables::GetConfigTable48().get());
  if (!assets) return;
  int32_t id = ++counter_;
  IconDisplayRequest& request = pending_[id];
  request = IconDisplayRequest{};
  request.iconPath = assets->IconPath;
  request.decorationPath = assets->FramePath;
  request.owner = owner;
  request.url = url;
  request.forceReload = forceReload;
  request.target = target;
  // The paths are stored before this first Start because TryApply reads them to know which assets
  // to wait for.
  Start(id, kFrame, kPathOf[kFrame]);
  if (!request.iconPath.empty()) Start(id, kIcon, request.iconPath);
  if (!request.decorationPath.empty()) Start(id, kDecoration, request.decorationPath);
}

void IconDisplayLoader::Start(int32_t id, Slot slot, const std::string& path) {
  auto& provider = session::AssetProvider::GetInstance();
  // The slot decides the asset type: a sprite for the icon, a game object for the frame and
  // decoration. OnLoaded tests for the same type by slot.
  std::shared_ptr<engine::ResourceRequest> load = slot == kIcon ? provider.LoadResourceAsync<engine::Sprite>(path)
                                                                : provider.LoadResourceAsync<engine::GameObject>(path);
  pending_[id].loads[slot] = load;
  uint64_t generation = generation_;
  // The callback carries the id rather than a reference to the entry, which may be gone when the
  // load finishes.
  load->AddCompleted([this, generation, id, slot](engine::AsyncOperation& done) {
    OnLoaded(generation, id, slot, static_cast<const engine::ResourceRequest&>(done));
  });
}

void IconDisplayLoader::OnLoaded(uint64_t generation, int32_t id, Slot slot, const engine::ResourceRequest& load) {
  engine::Ref<engine::Object> asset = load.asset();
  engine::Ref<engine::GameObject> object = asset.As<engine::GameObject>();
  engine::Ref<engine::Sprite> sprite = asset.As<engine::Sprite>();
  bool found = slot == kIcon ? static_cast<bool>(sprite) : static_cast<bool>(object);
  // A load that brings nothing is logged and its field stays empty, so TryApply keeps the request
  // in pending_ until Clear.
  if (!found) Log::ErrorConcat(kLoadFailed, load.path());
  auto it = pending_.find(id);
  if (generation != generation_ || it == pending_.end()) {
    Log::ErrorConcat(kNotPending, std::to_string(id));
    return;
  }
  IconDisplayRequest& request = it->second;
  // Drops the finished load, so Clear cancels only those still held.
  request.loads[slot] = nullptr;
  if (slot == kFrame) request.frameAsset = object;
  if (slot == kIcon) request.iconSprite = sprite;
  if (slot == kDecoration) request.decorationAsset = object;
  TryApply(id);
}

void IconDisplayLoader::TryApply(int32_t id) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  const IconDisplayRequest& r = it->second;
  if (!r.frameAsset) return;
  // An empty path means the asset is not needed: with a decoration path but no icon path, the
  // frame and decoration are enough.
  if (!r.iconPath.empty() && !r.iconSprite) return;
  if (!r.decorationPath.empty() && !r.decorationAsset) return;
  // The request leaves pending_ before Apply runs, so anything Apply sets off finds the map
  // already settled.
  IconDisplayRequest request = std::move(it->second);
  pending_.erase(it);
  Apply(request);
}

void IconDisplayLoader::Apply(const IconDisplayRequest& request) {
  const engine::Ref<engine::Transform>& target = request.target;
  if (!target || !request.frameAsset) return;
  engine::Ref<engine::Transform> display = ChildNamed(target, kDisplayName);
  if (!display) {
    if (engine::Ref<engine::GameObject> made = engine::Object::Instantiate(request.frameAsset, target)) {
      made->SetName(kDisplayName);
      display = made->transform();
    }
  }
  if (!display) return;
  engine::Ref<engine::Transform> icon = ChildNamed(display, kIconName);
  engine::Ref<engine::Transform> decorationRoot = ChildNamed(display, kDecorationRootName);
  engine::Ref<WebImageViewBase> remote = display->gameObject()->GetComponent<WebImageViewBase>();
  // The web view is required for plain sprites too, since that branch uses it to clear an earlier
  // address.
  if (!remote) {
    Log::ErrorConcat("icon display: the frame has no web image view: ", request.frameAsset->name());
    return;
  }
  if (IsRemoteUrl(request.url)) {
    remote->SetUrl(request.url, request.forceReload);
  } else {
    engine::Ref<engine::Image> image = icon ? icon->gameObject()->GetComponent<engine::Image>() : nullptr;
    if (!image) {
      Log::ErrorConcat("icon display: the frame has no icon image: ", request.frameAsset->name());
      return;
    }
    image->SetSprite(request.iconSprite);
    // Without a sprite the image is switched off; a later request that brings one switches it on
    // again.
    image->SetEnabled(static_cast<bool>(request.iconSprite));
    remote->ClearUrl();
    remote->HideLoading();
  }
  if (decorationRoot) {
    // Runs even when the request has no decoration, so a reused display loses its previous one.
    DestroyChildren(decorationRoot);
    if (request.decorationAsset) {
      engine::Ref<engine::GameObject> decoration = engine::Object::Instantiate(
          request.decorationAsset, engine::Vector3{}, engine::Quaternion::identity(), decorationRoot);
      // Set in local terms after creation, so the decoration sits at its root's origin wherever
      // the root is.
      if (decoration) decoration->transform()->SetLocalPosition(engine::Vector3{});
    }
  }
  target->gameObject()->SetActive(true);
  display->SetLocalPosition(engine::Vector3{});
  display->SetLocalRotation(engine::Quaternion::identity());
  engine::Ref<engine::RectTransform> targetRect = engine::RectTransform::Of(target->gameObject());
  engine::Ref<engine::RectTransform> displayRect = engine::RectTransform::Of(display->gameObject());
  if (targetRect && displayRect) {
    engine::Rect t = targetRect->rect(), d = displayRect->rect();
    // A 120 by 60 target and an 80 by 80 display give scales of 1.5 and 0.75: the display is
    // stretched to the target, and its proportions are not kept.
    display->SetLocalScale({Ratio(t.width, d.width), Ratio(t.height, d.height), 1.0f});
  }
}

void IconDisplayLoader::Clear() {
  // The entries are moved out and the generation raised before any Cancel, so a completion that
  // Cancel sets off finds no entry and cannot change the map being walked. The clear that follows
  // is needed because a moved-from map is not guaranteed to be empty.
  std::map<int32_t, IconDisplayRequest> dropped = std::move(pending_);
  pending_.clear();
  counter_ = 0;
  ++generation_;
  for (auto& [id, request] : dropped) {
    for (auto& load : request.loads) {
      // A null load is a slot that was never started or has already finished.
      if (load) load->Cancel();
    }
  }
}

}  // namespace kestrel::ui
