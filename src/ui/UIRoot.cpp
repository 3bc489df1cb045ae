/*
 * Keeps the one interface root: its canvas fit, its layers, the views placed in them, and the
 * blocker, mask and transition cover. A layer has to be created before anything goes into it;
 * LoadViewPrefab then takes a preloaded instance or asks the shared prefab source for one and
 * hands it to AddToLayer, which also records views with tracked names. RefreshTopView searches
 * those records from the highest layer down and announces a changed top view. The same code
 * registers the interface components and their serialized fields with the engine.
 */
#include "ui/UIRoot.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "core/NamedSwitchRegistry.h"
#include "core/TransformUtil.h"
#include "engine/ComponentRegistry.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/SerializedFields.h"
#include "engine/SerializedRefs.h"
#include "ui/framework/SegmentBar.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "ui/DragInputPanel.h"
#include "ui/InterfaceWidgets.h"
#include "ui/NetworkStatus.h"
#include "ui/SceneWidgets.h"
#include "ui/PointerEventListener.h"
#include "ui/PointerEventRelay.h"
#include "ui/SafeArea.h"
#include "ui/ToggleIndexSelector.h"
#include "ui/framework/ItemList.h"
#include "ui/framework/PrefabHelpers.h"
#include "ui/framework/RecyclingScrollList.h"
#include "ui/framework/SmallUtilities.h"
#include "ui/framework/BattlePresentation.h"
#include "ui/framework/SingleTouchPad.h"
#include "ui/framework/TouchPad.h"
#include "ui/framework/VirtualJoystick.h"
#include "ui/misc/OutlineNormalBaker.h"
#include "ui/UIHelper.h"
#include "ui/ViewManager.h"

namespace kestrel::ui {

namespace {

// What the root's canvas was last fitted for: a frame whose screen kept its size skips the fit.
struct FittedScreen {
  const UIRoot* root = nullptr;
  const engine::Canvas* canvas = nullptr;
  // No screen has a size of -1, so a reset key differs from any real one and the next Update fits
  // the canvas.
  int width = -1;
  int height = -1;
  engine::Canvas::RenderMode mode = engine::Canvas::RenderMode::ScreenSpaceOverlay;
  bool atTop = false;

  // Compares all fields, so a field added here takes part by itself; FitKey fills the struct by
  // position and must follow the same order.
  bool operator==(const FittedScreen&) const = default;
};
FittedScreen& Fitted() {
  static FittedScreen fitted;
  return fitted;
}
// Besides the screen size, the key holds the render mode and whether the canvas has no parent, so
// changing either one also leads to a new fit.
FittedScreen FitKey(const UIRoot* root, const engine::Canvas& canvas) {
  const engine::Ref<engine::Transform> t = canvas.transform();
  return {root, &canvas, engine::Screen::width(), engine::Screen::height(), canvas.renderMode, t && !t->parent()};
}

engine::Ref<UIRoot>& Instance() {
  static engine::Ref<UIRoot> instance;
  return instance;
}

// Loads the prefab through Resources and returns a fresh instance, or null when nothing is at the
// path. The second member, release, is left empty, which makes ReleaseViewPrefab do nothing with
// this source.
UIRoot::PrefabSource DefaultSource() {
  return {[](const std::string& path) -> engine::Ref<engine::GameObject> {
            engine::Ref<engine::GameObject> prefab = engine::Resources::Load<engine::GameObject>(path);
            if (!prefab) return nullptr;
            return engine::Object::Instantiate(prefab);
          },
          nullptr};
}

UIRoot::PrefabSource& Source() {
  // Allocated once and never deleted, so it is still there while other static objects are being
  // destroyed.
  static auto* source = new UIRoot::PrefabSource(DefaultSource());
  return *source;
}

// The views that take part in top-view tracking, by prefab name.
const std::array<std::string, UIRoot::kTrackedViewCount>& TrackedNames() {
  static const auto* names = [] {
    auto* out = new std::array<std::string, UIRoot::kTrackedViewCount>();
    const char* known[] = {"AlertDialogView", UIRoot::kMaskName, UIRoot::kBlockerName, "MatchResultView",
                           "BlackFadeView"};
    // The known names fill the first five entries and the rest get numbered names, starting with
    // "TrackedView005". kTrackedViewCount must be at least 5, or the first loop would write past
    // the array.
    size_t i = 0;
    for (const char* k : known) (*out)[i++] = k;
    for (; i < out->size(); ++i) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "TrackedView%03zu", i);
      (*out)[i] = buf;
    }
    return out;
  }();
  return *names;
}

// Anchors on the parent's corners with a zero size delta make the rect fill its parent. The
// anchors are set first because the anchored position and the size delta are measured from them.
void ResetStretched(engine::RectTransform& rect) {
  rect.transform()->SetLocalScale({1, 1, 1});
  rect.SetAnchors({0, 0}, {1, 1});
  rect.SetAnchoredPosition({0, 0});
  rect.SetSizeDelta({0, 0});
}

std::string JoinPath(const std::string& prefix, const std::string& folder, const std::string& name) {
  return prefix + UIRoot::kSeparator + folder + UIRoot::kSeparator + name;
}

/// A field of the gradient written through its setter, which marks the graphic's vertices dirty.
template <class V>
void GradientField(const char* name, void (UIGradientEffect::*set)(V)) {
  engine::SerializedFields::Of<UIGradientEffect>("UIGradientEffect")
      .Custom(name, [set](UIGradientEffect& g, const engine::FieldValue& v) {
        // The setter may take its argument by value or by const reference; decay_t gives a plain
        // local to read into in both cases. A value that cannot be read returns false before the
        // setter is called.
        std::decay_t<V> value{};
        if (!v.Get(value)) return false;
        (g.*set)(value);
        return true;
      });
}

void RegisterGradientEffect() {
  engine::ComponentRegistry::Register<UIGradientEffect>("UIGradientEffect");
  GradientField("direction", &UIGradientEffect::SetDirection);
  GradientField("angle", &UIGradientEffect::SetAngle);
  GradientField("offset", &UIGradientEffect::SetOffset);
  GradientField("boundsMode", &UIGradientEffect::SetBoundsMode);
  GradientField("colorSpace", &UIGradientEffect::SetColorSpace);
  GradientField("ignoreAspect", &UIGradientEffect::SetIgnoreAspect);
  engine::SerializedFields::Of<UIGradientEffect>("UIGradientEffect")
      .Custom("colors", [](UIGradientEffect& g, const engine::FieldValue& v) {
        // Colours 1 to 4 as a list of [r, g, b(, a)]; fewer leave the rest.
        if (!v.IsArray() || v.size() > 4) return false;
        const size_t count = v.size();
        // Colours are applied one by one, so when the third entry cannot be read, the first two
        // have already been set by the time false is returned.
        for (size_t i = 0; i < count; ++i) {
          engine::Color c;
          if (!v.At(i).Get(c)) return false;
          g.SetColor(static_cast<int>(i), c);
        }
        return true;
      });
}

/// A graphic of the interface that prefabs may set apart from the masks above it.
template <class T>
void RegisterMaskable(const char* name) {
  engine::ComponentRegistry::Register<T>(name);
  engine::SerializedFields::Of<T>(name)
      .Custom("maskable", [](T& g, const engine::FieldValue& v) { return v.Get(g.maskable); })
      .Custom("raycastTarget", [](T& g, const engine::FieldValue& v) { return v.Get(g.raycastTarget); });
}

}  // namespace

// Each type is registered under a string, and the field and reference calls repeat that string to
// attach serialized members to it. The compiler does not check that the strings agree, so a
// renamed component needs all its lines changed together.
void RegisterInterfaceComponents() {
  engine::ComponentRegistry::Register<UIRoot>("UIRoot");
  engine::ComponentRegistry::Register<WideScreenScaler>("WideScreenScaler");
  engine::ComponentRegistry::Register<PointerEventRelay>("PointerEventRelay");
  engine::ComponentRegistry::Register<PointerEventListener>("PointerEventListener");
  engine::ComponentRegistry::Register<ClickRelay>("ClickRelay");
  engine::RefMember<ClickRelay, engine::GameObject>("ClickRelay", "clickTarget", &ClickRelay::clickTarget);
  RegisterMaskable<VirtualJoystick>("VirtualJoystick");
  RegisterMaskable<TouchPad>("TouchPad");
  RegisterMaskable<SingleTouchPad>("SingleTouchPad");
  RegisterMaskable<DragInputPanel>("DragInputPanel");
  RegisterMaskable<CircleTouchArea>("CircleTouchArea");
  RegisterGradientEffect();
  RegisterMaskable<RadarGraphic>("RadarGraphic");
  RegisterBattlePresentation();
  RegisterSegmentBarComponents();
  engine::ComponentRegistry::Register<ScaleBlinker>("ScaleBlinker");
  engine::ComponentRegistry::Register<TextWidthLimiter>("TextWidthLimiter");
  engine::SerializedFields::Of<TextWidthLimiter>("TextWidthLimiter").Field("maxWidth", &TextWidthLimiter::maxWidth);
  engine::ComponentRegistry::Register<ToggleActiveSwitch>("ToggleActiveSwitch");
  // The toggle member comes from ToggleSwitch, which both switch types share; naming the concrete
  // type as a template argument attaches it to that component's own entry.
  engine::RefMember<ToggleActiveSwitch, engine::Toggle>("ToggleActiveSwitch", "toggle", &ToggleSwitch::toggle);
  engine::RefList<ToggleActiveSwitch, engine::GameObject>("ToggleActiveSwitch", "onObjects", &ToggleActiveSwitch::onObjects);
  engine::RefList<ToggleActiveSwitch, engine::GameObject>("ToggleActiveSwitch", "offObjects", &ToggleActiveSwitch::offObjects);
  engine::ComponentRegistry::Register<ToggleTransformSwitch>("ToggleTransformSwitch");
  engine::RefMember<ToggleTransformSwitch, engine::Toggle>("ToggleTransformSwitch", "toggle", &ToggleSwitch::toggle);
  engine::RefMember<ToggleTransformSwitch, engine::Transform>("ToggleTransformSwitch", "target", &ToggleTransformSwitch::target);
  engine::RefMember<ToggleTransformSwitch, engine::Transform>("ToggleTransformSwitch", "onPose", &ToggleTransformSwitch::onPose);
  engine::RefMember<ToggleTransformSwitch, engine::Transform>("ToggleTransformSwitch", "offPose", &ToggleTransformSwitch::offPose);
  engine::ComponentRegistry::Register<ToggleIndexSelector>("ToggleIndexSelector");
  engine::RefList<ToggleIndexSelector, engine::Toggle>("ToggleIndexSelector", "toggles", &ToggleIndexSelector::toggles);
  engine::ComponentRegistry::Register<ComponentCallRelay>("ComponentCallRelay");
  engine::ComponentRegistry::Register<NetworkQualityIcon>("NetworkQualityIcon");
  engine::ComponentRegistry::Register<PingLabel>("PingLabel");
  engine::SerializedFields::Of<PingLabel>("PingLabel")
      .Field("showUnit", &PingLabel::showUnit)
      .Field("hiddenUntilValue", &PingLabel::hiddenUntilValue);
  engine::RefMember<PingLabel, engine::Image>("PingLabel", "image", &PingLabel::image);
  engine::RefMember<PingLabel, engine::Text>("PingLabel", "label", &PingLabel::label);
  engine::ComponentRegistry::Register<ReachabilityWatcher>("ReachabilityWatcher");
  engine::SerializedFields::Of<ReachabilityWatcher>("ReachabilityWatcher").Field("interval", &ReachabilityWatcher::interval);
  engine::RefList<ReachabilityWatcher, PingLabel>("ReachabilityWatcher", "changedLabels", &ReachabilityWatcher::changedLabels);
  engine::ComponentRegistry::Register<PingSource>("PingSource");
  engine::SerializedFields::Of<PingSource>("PingSource")
      .Field("interval", &PingSource::interval)
      .Field("sourceKind", &PingSource::sourceKind);
  engine::RefList<PingSource, PingLabel>("PingSource", "changedLabels", &PingSource::changedLabels);
  engine::ComponentRegistry::Register<render::PingService>("PingService");
  engine::ComponentRegistry::Register<GridLayout>("GridLayout");
  engine::SerializedFields::Of<GridLayout>("GridLayout")
      .Custom("direction", [](GridLayout& g, const engine::FieldValue& v) { return v.Get(g.direction); })
      .Custom("itemsPerLine", [](GridLayout& g, const engine::FieldValue& v) { return v.Get(g.itemsPerLine); });
  RegisterRecyclingScrollLists();
  engine::ComponentRegistry::Register<ItemListEntry>("ItemListEntry");
  engine::ComponentRegistry::Register<ItemList>("ItemList");
  engine::ComponentRegistry::Register<ScrollItemList>("ScrollItemList");
  engine::SerializedFields::Of<ItemList>("ItemList").Field("autoRefresh", &ItemList::autoRefresh);
  engine::SerializedFields::Of<ScrollItemList>("ScrollItemList")
      .Custom("autoRefresh", [](ScrollItemList& l, const engine::FieldValue& v) { return v.Get(l.autoRefresh); });
  engine::ComponentRegistry::Register<OutlineNormalBaker>("OutlineNormalBaker");
  engine::SerializedFields::Of<OutlineNormalBaker>("OutlineNormalBaker")
      .Field("mode", &OutlineNormalBaker::mode)
      .Field("bakeOnStart", &OutlineNormalBaker::bakeOnStart)
      .Field("bakeRequested", &OutlineNormalBaker::bakeRequested);
  engine::ComponentRegistry::Register<SourceSizeFitter>("SourceSizeFitter");
  engine::SerializedFields::Of<SourceSizeFitter>("SourceSizeFitter")
      .Field("horizontalMode", &SourceSizeFitter::horizontalMode)
      .Field("verticalMode", &SourceSizeFitter::verticalMode)
      .Field("horizontalExtra", &SourceSizeFitter::horizontalExtra)
      .Field("verticalExtra", &SourceSizeFitter::verticalExtra);
  engine::RefMember<SourceSizeFitter, engine::Graphic>("SourceSizeFitter", "source", &SourceSizeFitter::source);
}

void UIRoot::SetPrefabSource(PrefabSource source) {
  // A source without an instantiate function restores the default, and its release function is
  // dropped with it. Source().instantiate can therefore be called without a check elsewhere in
  // this code.
  Source() = source.instantiate ? std::move(source) : DefaultSource();
}

std::string UIRoot::ViewPrefabPath(const std::string& name) {
  return JoinPath(ViewManager::kViewPrefix, ViewManager::kViewFolder, name);
}

void UIRoot::ReleaseViewPrefab(const std::string& name) {
  // The path is built from the ViewManager prefix and folder. A view loaded with another prefix or
  // folder was instantiated under a different path, which this call does not name.
  if (Source().release) Source().release(ViewPrefabPath(name));
}

std::string_view UIRoot::GetTrackedViewName(int index) {
  if (index < 0 || index >= kTrackedViewCount) {
    Log::ErrorFormat("UIRoot: no tracked view name at index {0} (0 to {1}).", index, kTrackedViewCount - 1);
    return {};
  }
  // The returned view points into the name table, which is never freed, so callers may keep it.
  return TrackedNames()[static_cast<size_t>(index)];
}

bool UIRoot::IsTrackedViewName(std::string_view name) {
  const auto& names = TrackedNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

engine::Ref<UIRoot> UIRoot::GetInstance() { return Instance(); }

// Creates the root on first use, whereas GetInstance returns null until one exists. Instance is
// filled by Awake and not here; the canvas is added before UIRoot so that CacheComponents can find
// it.
engine::Ref<UIRoot> UIRoot::Get() {
  if (!Instance()) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create(kObjectName);
    engine::Object::DontDestroyOnLoad(engine::Ref<engine::Object>(go.get()));
    go->AddComponent<engine::Canvas>();
    go->AddComponent<UIRoot>();
  }
  return Instance();
}

void UIRoot::Awake() {
  // The first root wins. A second one returns before CacheComponents and keeps registered_ false,
  // so destroying it later does not clear the first root's registration.
  if (Instance() && Instance().get() != this) {
    Log::Error("UIRoot: a second interface root on " + gameObject()->name() + " stays unregistered");
    return;
  }
  Instance() = engine::Ref<UIRoot>(this);
  registered_ = true;
  engine::Object::DontDestroyOnLoad(engine::Ref<engine::Object>(gameObject().get()));
  CacheComponents();
}

void UIRoot::CacheComponents() {
  // A canvas that is already set is kept, while the rect and the scaler are looked up again on
  // each call.
  if (!canvas_) canvas_ = GetComponent<engine::Canvas>();
  rect_ = engine::RectTransform::Of(gameObject());
  canvasScaler = GetComponent<engine::CanvasScaler>();
  if (canvas_) {
    canvas_->FitToScreen();
    // Recording the key right after the fit lets the first Update skip its work when nothing has
    // changed since.
    Fitted() = FitKey(this, *canvas_);
  }
}

// Cheap on most frames: it builds a key and compares it, and refits only when a part of the key
// differs.
void UIRoot::Update() {
  if (!canvas_) return;
  const FittedScreen key = FitKey(this, *canvas_);
  if (Fitted() == key) return;
  canvas_->FitToScreen();
  Fitted() = key;
}

void UIRoot::OnDestroy() {
  // Done before the registration check. The key compares raw pointers, so a later root created at
  // the same address could otherwise match the old key and miss its fit.
  if (Fitted().root == this) Fitted() = FittedScreen{};
  if (!registered_ || Instance().get() != this) return;
  Instance() = nullptr;
  // The blocker is destroyed explicitly along with the registered root; a root that never
  // registered returns above and touches nothing shared.
  if (blocker_) engine::Object::Destroy(engine::Ref<engine::Object>(blocker_.get()));
}

engine::Vector2 UIRoot::GetRootSize() const { return rect_ ? rect_->rect().size() : engine::Vector2{}; }

engine::Ref<engine::Transform> UIRoot::LayerParent() const {
  // Layers go under the canvas when there is one, otherwise directly under the root.
  return canvas_ ? canvas_->transform() : transform();
}

engine::Ref<engine::Transform> UIRoot::GetLayerRoot(int id) const {
  auto it = layers_.find(id);
  return it == layers_.end() ? nullptr : it->second.root;
}

// Keeps layerIds_ sorted and uses the insertion position as the sibling index, so the layer
// objects stand in ascending id order whatever order they are created in. With ids {10, 30},
// creating 20 gives index 1 and puts it between the two. An id that already exists returns early,
// and the new name and flags are ignored.
void UIRoot::CreateLayer(int id, const std::string& name, bool ownCanvas, bool raycaster) {
  auto at = std::lower_bound(layerIds_.begin(), layerIds_.end(), id);
  if (at != layerIds_.end() && *at == id) return;
  const int index = static_cast<int>(at - layerIds_.begin());
  layerIds_.insert(at, id);
  engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
  engine::Ref<engine::RectTransform> rect = engine::RectTransform::Of(go);
  go->transform()->SetParent(LayerParent(), false);
  go->transform()->SetLocalPosition({0, 0, 0});
  go->transform()->SetLocalRotation(engine::Quaternion::identity());
  go->transform()->SetSiblingIndex(index);
  ResetStretched(*rect);
  if (ownCanvas) {
    engine::Ref<engine::Canvas> canvas = go->AddComponent<engine::Canvas>();
    canvas->pixelPerfect = false;
    // The layer's own canvas sorts by its id instead of inheriting, which gives the same order as
    // the sibling positions.
    canvas->overrideSorting = true;
    canvas->sortingOrder = id;
  }
  if (raycaster) {
    engine::Ref<engine::GraphicRaycaster> caster = go->AddComponent<engine::GraphicRaycaster>();
    caster->ignoreReversedGraphics = true;
    caster->blockingObjects = 0;
  }
  layers_[id] = Layer{go->transform(), {}};
}

void UIRoot::LoadViewPrefab(const std::string& prefix, const std::string& folder, const std::string& name, int layer,
                            const std::function<void(engine::Ref<engine::GameObject>)>& loaded) {
  engine::Ref<engine::GameObject> instance;
  try {
    instance = TakeOrLoadPrefab(prefix, folder, name);
    // A missing prefab becomes an exception so that it shares one path with a missing layer: log,
    // destroy any instance and return without calling loaded.
    if (!instance) throw std::runtime_error("no view prefab at " + JoinPath(prefix, folder, name));
    AddToLayer(instance, layer);
  } catch (const std::exception& e) {
    Log::Exception(e);
    // The half-made instance goes with the view that never was.
    if (instance) engine::Object::Destroy(engine::Ref<engine::Object>(instance.get()));
    return;
  }
  // Called outside the try block, so an exception from the callback reaches the caller and does
  // not destroy a view that is already in its layer.
  if (loaded) loaded(instance);
}

engine::Ref<engine::GameObject> UIRoot::TakeOrLoadPrefab(const std::string& prefix, const std::string& folder,
                                                         const std::string& name) {
  // Preloaded views are found by name alone; prefix and folder play no part. The entry is erased
  // before the instance is handed out, so each preload is used once, and a reference whose object
  // is gone falls through to a normal load.
  auto it = preloaded_.find(name);
  if (it != preloaded_.end()) {
    engine::Ref<engine::GameObject> taken = it->second;
    preloaded_.erase(it);
    if (taken) return taken;
  }
  engine::Ref<engine::GameObject> instance = Source().instantiate(JoinPath(prefix, folder, name));
  if (!instance) return nullptr;
  // Tracking goes by the object's name, so it must be set before AddToLayer runs.
  instance->SetName(name);
  return instance;
}

// Instantiates a view ahead of time and parks it, still active but at scale 0, under the preload
// layer, which must have been created. It bypasses AddToLayer, so the view gets no safe area and
// no tracking yet. When LoadViewPrefab takes it, AddToLayer resets the scale to 1, and that is
// what makes it visible.
void UIRoot::PreloadView(const std::string& prefix, const std::string& folder, const std::string& name) {
  if (preloaded_.count(name) != 0) return;
  engine::Ref<engine::Transform> root = GetLayerRoot(kPreloadLayer);
  if (!root) {
    Log::ErrorFormat("UIRoot: cannot preload {0}: layer {1} was not created", name, kPreloadLayer);
    return;
  }
  engine::Ref<engine::GameObject> instance = Source().instantiate(JoinPath(prefix, folder, name));
  if (!instance) {
    Log::Error("UIRoot: no view prefab to preload at " + JoinPath(prefix, folder, name));
    return;
  }
  instance->SetName(name);
  engine::Ref<engine::RectTransform> rect = engine::RectTransform::Of(instance);
  instance->transform()->SetParent(root, false);
  ResetStretched(*rect);
  UIHelper::SetShownByScale(instance->transform(), false);
  preloaded_[name] = instance;
}

// Throws when the layer does not exist, which lets LoadViewPrefab discard the instance.
// ShowBlocker and ShowMask do not catch it, so kDialogLayer has to be created before either one
// first shows its object.
void UIRoot::AddToLayer(const engine::Ref<engine::GameObject>& object, int layer) {
  auto entry = layers_.find(layer);
  if (entry == layers_.end() || !object) {
    throw std::invalid_argument("UIRoot: layer " + std::to_string(layer) + " was not created");
  }
  engine::Ref<engine::RectTransform> rect = engine::RectTransform::Of(object);
  object->transform()->SetParent(entry->second.root, false);
  ResetStretched(*rect);
  object->transform()->SetAsLastSibling();
  // Comes after ResetStretched, which would otherwise wipe the adjustments made here.
  ApplySafeArea(rect);
  AddToLayerList(object, layer);
}

// Views with untracked names are left out without a message; they never count as the top view.
// Appending keeps each list in the order the views were added.
void UIRoot::AddToLayerList(const engine::Ref<engine::GameObject>& object, int layer) {
  if (!IsTrackedViewName(object->name())) return;
  auto entry = layers_.find(layer);
  if (entry == layers_.end()) {
    Log::ErrorFormat("UIRoot: no list for layer {0}", layer);
    return;
  }
  entry->second.views.push_back(object);
}

void UIRoot::SetAsLast(const engine::Ref<engine::GameObject>& object) {
  if (object) object->transform()->SetAsLastSibling();
}

void UIRoot::SetAsFirst(const engine::Ref<engine::GameObject>& object) {
  if (object) object->transform()->SetAsFirstSibling();
}

void UIRoot::ApplySafeArea(const engine::Ref<engine::RectTransform>& rect) {
  if (!rect) return;
  engine::Ref<WideScreenScaler> scaler = rect->GetComponent<WideScreenScaler>();
  // The scaler runs first because the safe area step is told whether scaling took place; a view
  // without a scaler counts as not scaled.
  const bool scaled = scaler ? scaler->Apply() : false;
  SafeAreaManager& safeArea = SafeAreaManager::Instance();
  if (safeArea.IsAdapted(rect->gameObject()->name())) safeArea.Apply(rect, scaled);
}

// Drops views that were destroyed or moved to another parent since they were added. Without this,
// a view moved to a second layer would still be found through its old one.
void UIRoot::PruneLayerLists() {
  for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
    auto& views = layer->second.views;
    // Counting down lets an erase shift just the entries already visited, so none is skipped.
    for (size_t i = views.size(); i-- > 0;) {
      engine::GameObject* go = views[i].get();
      if (!go || go->transform()->parent().get() != layer->second.root.get()) views.erase(views.begin() + static_cast<long>(i));
    }
  }
}

// Looks from the highest layer id down and, within a layer, from the view added last to the one
// added first. If layer 20 holds only a hidden view and layer 10 a visible one, the name comes
// from layer 10. The result is empty when no tracked view is visible.
std::string UIRoot::GetTopViewName() {
  PruneLayerLists();
  for (size_t i = layerIds_.size(); i-- > 0;) {
    auto entry = layers_.find(layerIds_[i]);
    if (entry == layers_.end()) {
      Log::ErrorFormat("UIRoot: no layer entry at position {0} (id {1})", static_cast<int>(i), layerIds_[i]);
      continue;
    }
    const auto& views = entry->second.views;
    for (size_t j = views.size(); j-- > 0;) {
      engine::GameObject* go = views[j].get();
      // Both tests are needed: a view hidden by scale is still active, and a deactivated one keeps
      // its scale.
      if (go && go->activeSelf() && go->transform()->localScale().x > 0) return go->name();
    }
  }
  return {};
}

void UIRoot::RefreshTopView(const std::string& name) {
  // The argument is the view that was changed, not the new top. An untracked view cannot affect
  // the result, so the search is skipped for it.
  if (IsTrackedViewName(name)) SetTopViewName(GetTopViewName());
}

void UIRoot::SetTopViewName(const std::string& name) {
  // Listeners hear only of real changes. The name is stored before the broadcast, so a listener
  // that leads back here with the same name stops at this check.
  if (name == topViewName_) return;
  topViewName_ = name;
  EventMessenger::Broadcast<std::string>(EventIds::At(19), name, true);
  NamedSwitchRegistry::GetInstance().SetCurrent(name);
}

// The blocker is instantiated on the first show and afterwards only switched on and off. A missing
// prefab is logged and tried again on the next show.
void UIRoot::ShowBlocker(bool show) {
  if (show) {
    if (!blocker_) {
      engine::Ref<engine::GameObject> instance = Source().instantiate(kBlockerPrefab);
      if (!instance) {
        Log::Error(std::string("UIRoot: no input blocker prefab at ") + kBlockerPrefab);
        return;
      }
      // Named before AddToLayer, because kBlockerName is one of the tracked names and the layer
      // list checks the object's name.
      instance->SetName(kBlockerName);
      blocker_ = instance;
      AddToLayer(blocker_, kDialogLayer);
    }
    blocker_->SetActive(true);
    return;
  }
  if (!blocker_) return;
  blocker_->SetActive(false);
  // Hiding may uncover another tracked view, so the top view is worked out again once the blocker
  // is inactive.
  RefreshTopView(blocker_->name());
}

// Works like ShowBlocker, but builds its object in code: an opaque black image in the dialog
// layer, kept for reuse after the first show.
void UIRoot::ShowMask(bool show) {
  if (show) {
    if (!mask_) {
      mask_ = engine::GameObject::Create(kMaskName);
      engine::Ref<engine::Image> image = mask_->AddComponent<engine::Image>();
      AddToLayer(mask_, kDialogLayer);
      TransformUtil::ResetLocal(mask_->transform());
      image->SetColor(engine::Color(0, 0, 0, 1));
    }
    mask_->SetActive(true);
    return;
  }
  if (!mask_) return;
  mask_->SetActive(false);
  RefreshTopView(mask_->name());
}

void UIRoot::ShowTransitionCover() {
  // A pending hide is stopped first; otherwise the timer of an earlier transition would switch off
  // the cover that is being shown now.
  if (hiding_) {
    StopCoroutine(hiding_);
    hiding_ = nullptr;
  }
  if (!cover_) {
    cover_ = engine::GameObject::Create(kCoverName);
    cover_->SetLayer(kCoverLayer);
    // Parented to the root itself and not put through AddToLayer, so the cover is never a
    // candidate for the top view.
    cover_->transform()->SetParent(transform(), false);
  }
  cover_->SetActive(true);
}

void UIRoot::HideTransitionCoverAfter(float seconds) {
  // A new call replaces the running wait, so the latest delay counts: 2 seconds, followed one
  // second later by 3, hides the cover 4 seconds after the first call.
  if (hiding_) StopCoroutine(hiding_);
  hiding_ = StartCoroutine(HideLater(seconds));
}

engine::Routine UIRoot::HideLater(float seconds) {
  co_yield std::make_shared<engine::WaitForSeconds>(seconds);
  // Checked again after the wait, since the cover may have gone in the meantime. Clearing hiding_
  // afterwards keeps later calls from stopping a routine that has already finished.
  if (cover_) cover_->SetActive(false);
  hiding_ = nullptr;
}

bool UIRoot::TransitionCoverVisible() const { return cover_ && cover_->activeSelf(); }

}  // namespace kestrel::ui
