// The scripts' interface layout functions: rectangles from plain numbers,
// interpolation, created and cloned elements, sprites by path and the mounting
// of an element under containers that mirror a path below the interface root.

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "core/CollectionErrors.h"
#include "core/Log.h"
#include "engine/ComponentRegistry.h"
#include "engine/Mathf.h"
#include "script/ScriptApi.h"

namespace kestrel::script {

namespace {

// Lets scripts build and arrange interface elements, loading assets through a loader that the
// caller supplies. Shared helpers turn null references and failed prefab loads into exceptions,
// while several entry points treat missing input as nothing to do and return early. Layout calls
// write pivot, anchors, position and size to a rectangle and rotation and scale to its transform.
// The most involved path is MountInUiPath, which walks the interface tree, copies each rectangle
// it meets into a new container through CopyRect and puts the element into the innermost one.
engine::Ref<engine::GameObject> LoadPrefab(const ScriptApi::AssetLoader& load, const std::string& path) {
  engine::Ref<engine::Object> asset = load ? load(path) : nullptr;
  auto prefab = asset.As<engine::GameObject>();
  if (!prefab) throw std::invalid_argument("ScriptApi: the object to instantiate is null ('" + path + "' did not load)");
  return prefab;
}

// Unlike LoadPrefab this does not throw when there is no loader or no sprite. The empty reference
// goes on to the image's SetSprite.
engine::Ref<engine::Sprite> LoadSprite(const ScriptApi::AssetLoader& load, const std::string& path) {
  engine::Ref<engine::Object> asset = load ? load(path) : nullptr;
  return asset.As<engine::Sprite>();
}

// Turns a null reference into a NullReferenceError that names the missing argument. The result
// refers to the object behind ref, so it is valid only while that object lives.
template <class T>
T& Required(const engine::Ref<T>& ref, const char* what) {
  if (!ref) throw NullReferenceError(std::string("ScriptApi: the ") + what + " is null");
  return *ref;
}

engine::Ref<engine::RectTransform> RectOf(const engine::Ref<engine::Graphic>& graphic) {
  return engine::RectTransform::Of(Required(graphic, "graphic").gameObject());
}

// A null parent is passed on as an empty transform reference, which leaves the new object without
// a parent.
engine::Ref<engine::RectTransform> NewContainer(const std::string& name, const engine::Ref<engine::RectTransform>& parent) {
  engine::Ref<engine::GameObject> object = engine::GameObject::Create(name);
  engine::Ref<engine::RectTransform> rect = engine::RectTransform::Of(object);
  object->transform()->SetParent(parent ? parent->transform() : engine::Ref<engine::Transform>(), false);
  return rect;
}

}  // namespace

// Null in gives null out, so a script can look up a child of an optional object without testing it
// first.
engine::Ref<engine::Transform> ScriptApi::FindChild(const engine::Ref<engine::GameObject>& object,
                                                   const std::string& path) {
  if (!object) return nullptr;
  return object->transform()->Find(path);
}

void ScriptApi::SetActive(const engine::Ref<engine::Component>& component, bool active) {
  Required(component, "component").gameObject()->SetActive(active);
}

// Ignores null, whereas DestroyOwner throws for it.
void ScriptApi::DestroyObject(const engine::Ref<engine::Object>& object) {
  if (object) engine::Object::Destroy(object);
}

// Destroys the whole game object that carries the component, not just the component.
void ScriptApi::DestroyOwner(const engine::Ref<engine::Component>& component) {
  engine::Object::Destroy(Required(component, "component").gameObject());
}

void ScriptApi::SetShownByScale(const engine::Ref<engine::Transform>& transform, bool shown) {
  ScriptApi::RequireGameService("SetShownByScale").SetShownByScale(transform, shown);
}

// An absent or empty last part means there is nothing to create, and null is returned before the
// loader is called. Otherwise the three parts are joined, and a path that does not load throws, so
// null never stands for a failed load.
engine::Ref<engine::GameObject> ScriptApi::InstantiateFromPath(const AssetLoader& load,
                                                               const engine::Ref<engine::Transform>& parent,
                                                               const std::string& part1, const std::string& part2,
                                                               const std::optional<std::string>& part3) {
  if (!part3 || part3->empty()) return nullptr;
  const std::string path = part1 + kPathSeparator + part2 + kPathSeparator + *part3;
  return engine::Object::Instantiate(LoadPrefab(load, path), parent);
}

// Treats a missing path and a failed load as InstantiateFromPath does, but takes the path whole
// and returns the copy's rectangle.
engine::Ref<engine::RectTransform> ScriptApi::InstantiateRect(const AssetLoader& load,
                                                              const engine::Ref<engine::Transform>& parent,
                                                              const std::optional<std::string>& path) {
  if (!path || path->empty()) return nullptr;
  return engine::RectTransform::Of(engine::Object::Instantiate(LoadPrefab(load, *path), parent));
}

engine::Ref<engine::RectTransform> ScriptApi::CloneActive(const engine::Ref<engine::Transform>& transform) {
  engine::Transform& original = Required(transform, "transform");
  engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(original.gameObject(), original.parent());
  // The original may be an inactive template, and its copy would otherwise be inactive too.
  copy->SetActive(true);
  return engine::RectTransform::Of(copy);
}

void ScriptApi::SetSpriteByName(const AssetLoader& load, const engine::Ref<engine::Image>& image,
                                const std::string& name) {
  Required(image, "image").SetSprite(LoadSprite(load, std::string(kSpritePrefix) + name));
}

void ScriptApi::SetSpriteByPath(const AssetLoader& load, const engine::Ref<engine::Image>& image,
                                const std::string& part1, const std::string& part2, const std::string& part3) {
  Required(image, "image").SetSprite(LoadSprite(load, part1 + kPathSeparator + part2 + kPathSeparator + part3));
}

void ScriptApi::SetRectLayout(const engine::Ref<engine::RectTransform>& rect, float minX, float minY, float maxX,
                              float maxY, float x, float y, float angle) {
  engine::RectTransform& r = Required(rect, "rectangle");
  r.SetAnchorMin({minX, minY});
  r.SetAnchorMax({maxX, maxY});
  r.SetAnchoredPosition({x, y});
  r.gameObject()->transform()->SetRotation(engine::Quaternion::Euler(0, 0, angle));
}

// Takes a graphic instead of a rectangle because the preset also sets a color. RectOf has already
// rejected a null graphic by the time the color is written.
void ScriptApi::ApplyRectPreset(const engine::Ref<engine::Graphic>& graphic, const RectPreset& preset) {
  engine::Ref<engine::RectTransform> rect = RectOf(graphic);
  rect->SetPivot(preset.pivot);
  // Minimum and maximum anchor get the same point, so the rectangle does not stretch with its
  // parent and the preset's width and height determine its size.
  rect->SetAnchorMin(preset.anchor);
  rect->SetAnchorMax(preset.anchor);
  rect->SetAnchoredPosition(preset.position);
  rect->SetSizeDelta({preset.width, preset.height});
  engine::Ref<engine::Transform> transform = rect->gameObject()->transform();
  transform->SetRotation(engine::Quaternion::Euler(preset.euler));
  transform->SetLocalScale(preset.scale);
  graphic->SetColor(preset.color);
}

// Blends pivot, anchor and position with the same t and leaves size, rotation and scale alone.
// With t at 0.25, a position going from 10 to 30 lands on 15.
void ScriptApi::LerpRect(const engine::Ref<engine::Graphic>& graphic, float t, engine::Vector2 positionFrom,
                         engine::Vector2 positionTo, engine::Vector2 anchorFrom, engine::Vector2 anchorTo,
                         engine::Vector2 pivotFrom, engine::Vector2 pivotTo) {
  engine::Ref<engine::RectTransform> rect = RectOf(graphic);
  // The clamp must stay ahead of the lambda, which copies t when it is created. A t of 1.5 then
  // gives exactly the end values instead of overshooting.
  t = std::clamp(t, 0.0f, 1.0f);
  auto lerp = [t](engine::Vector2 a, engine::Vector2 b) { return a + (b - a) * t; };
  rect->SetPivot(lerp(pivotFrom, pivotTo));
  const engine::Vector2 anchor = lerp(anchorFrom, anchorTo);
  rect->SetAnchorMin(anchor);
  rect->SetAnchorMax(anchor);
  rect->SetAnchoredPosition(lerp(positionFrom, positionTo));
}

// Returns the graphic, not the rectangle. The graphic is added before the layout is written, and
// either kind of graphic gets the same layout.
engine::Ref<engine::Graphic> ScriptApi::CreateRectChild(const engine::Ref<engine::Transform>& parent,
                                                        engine::Vector2 position, engine::Vector2 anchor,
                                                        engine::Vector2 size, engine::Vector2 pivot,
                                                        engine::Vector3 euler) {
  engine::Ref<engine::GameObject> object = engine::GameObject::Create(kElementName);
  engine::Ref<engine::RectTransform> rect = engine::RectTransform::Of(object);
  // The element is the interface's script graphic where one is registered, else a plain image.
  engine::Ref<engine::Graphic> graphic;
  // kElementName serves both as the object's name and as the registered component name. The cast
  // gives null if that component is not a graphic, and the plain image is then used.
  if (engine::ComponentRegistry::Find(kElementName))
    graphic = engine::Ref<engine::Graphic>(dynamic_cast<engine::Graphic*>(object->AddComponent(kElementName).get()));
  if (!graphic) graphic = object->AddComponent<engine::Image>();
  // The parent is set first, so the size, pivot, anchors and position written below are the ones
  // that remain, whatever reparenting does to them.
  object->transform()->SetParent(parent, true);
  rect->SetSizeDelta(size);
  rect->SetPivot(pivot);
  rect->SetAnchorMax(anchor);
  rect->SetAnchorMin(anchor);
  rect->SetAnchoredPosition(position);
  object->transform()->SetRotation(engine::Quaternion::Euler(euler));
  return graphic;
}

void ScriptApi::CopyRect(const engine::Ref<engine::RectTransform>& destination,
                         const engine::Ref<engine::RectTransform>& source) {
  // Both references are checked before the first write, so a null source leaves the destination
  // unchanged.
  engine::RectTransform& to = Required(destination, "destination");
  engine::RectTransform& from = Required(source, "source");
  to.SetSizeDelta(from.sizeDelta());
  to.SetPivot(from.pivot());
  to.SetAnchorMax(from.anchorMax());
  to.SetAnchorMin(from.anchorMin());
  to.SetAnchoredPosition(from.anchoredPosition());
  engine::Ref<engine::Transform> toTransform = to.gameObject()->transform();
  engine::Ref<engine::Transform> fromTransform = from.gameObject()->transform();
  // Rotation and scale are copied as local values, so the match on screen also depends on the two
  // parents. MountInUiPath provides for this by nesting its containers in the same order as the
  // path.
  toTransform->SetLocalRotation(fromTransform->localRotation());
  toTransform->SetLocalScale(fromTransform->localScale());
}

void ScriptApi::PlaceAtWorldPoint(const engine::Ref<engine::Transform>& element, float x, float y, float z) {
  // A null element is ignored even when no game service is installed, because this test comes
  // first.
  if (!element) return;
  ScriptApi::RequireGameService("PlaceAtWorldPoint").ShowAtWorldPoint(element, engine::Vector3(x, y, z));
}

// Builds containers under the element's current parent that mirror the path below the interface
// root, then moves the element into the innermost. For "Hud/Bar" it creates Hud under the old
// parent and Bar inside it, copies both rectangles from the interface, puts the element into Bar
// and returns Hud. Null means that the root or a part of the path was not found, and the element
// then keeps its parent. A null element throws once a root exists.
engine::Ref<engine::RectTransform> ScriptApi::MountInUiPath(const std::optional<std::string>& path,
                                                            const engine::Ref<engine::RectTransform>& element) {
  IGameService& ui = ScriptApi::RequireGameService("MountInUiPath");
  engine::Ref<engine::RectTransform> root = ui.GetUiRoot();
  if (!root) {
    Log::Error(kNoRootError);
    return nullptr;
  }
  engine::RectTransform& target = Required(element, "element");
  // The parent is read before anything moves, since the outermost container takes the element's
  // place below it.
  engine::Ref<engine::Transform> elementParent = target.gameObject()->transform()->parent();
  // Two positions advance together: lookup goes down the existing interface tree, and
  // containerParent goes down the new chain of containers.
  engine::Ref<engine::RectTransform> lookup = root;
  engine::Ref<engine::RectTransform> containerParent =
      elementParent ? engine::RectTransform::Of(elementParent->gameObject()) : nullptr;
  engine::Ref<engine::RectTransform> result;
  // Without a path there is nothing to mirror, so one zero-sized container is placed at kOffSideX
  // from its parent's center and no follow target is set.
  if (!path || path->empty()) {
    engine::Ref<engine::RectTransform> container = NewContainer(kContainerName, containerParent);
    engine::Ref<engine::Transform> t = container->gameObject()->transform();
    t->SetLocalPosition({kOffSideX, 0, 0});
    t->SetLocalRotation(engine::Quaternion::identity());
    t->SetLocalScale({1, 1, 1});
    container->SetAnchorMin({0.5f, 0.5f});
    container->SetAnchorMax({0.5f, 0.5f});
    container->SetAnchoredPosition({kOffSideX, 0});
    container->SetSizeDelta({0, 0});
    container->SetPivot({0.5f, 0.5f});
    result = container;
    // Lets the shared code at the end treat this single container like the last one of a path.
    containerParent = container;
  } else {
    std::vector<std::string> parts;
    std::stringstream in(*path);
    // A trailing slash adds no empty part: both "Hud/Bar" and "Hud/Bar/" give two parts.
    for (std::string part; std::getline(in, part, '/');) parts.push_back(part);
    for (size_t i = 0; i < parts.size(); ++i) {
      engine::Ref<engine::RectTransform> container = NewContainer(parts[i], containerParent);
      engine::Ref<engine::Transform> found = lookup->gameObject()->transform()->Find(parts[i]);
      if (!found) {
        Log::Error(std::string(kPathNotFoundError) + *path);
        return nullptr;
      }
      lookup = engine::RectTransform::Of(found->gameObject());
      // Only the last part becomes the follow target. A refusal is logged and the mounting still
      // goes on.
      if (i + 1 == parts.size() && !ui.SetFollowTarget(element, lookup)) Log::Error(kNoTargetError);
      // The copy comes after the container has its parent, because anchors and local values are
      // relative to that parent.
      CopyRect(container, lookup);
      // Keeps the outermost container as the result, through which the whole new chain can be
      // reached.
      if (!result) result = container;
      containerParent = container;
    }
  }
  engine::Ref<engine::Transform> t = target.gameObject()->transform();
  // The element is reparented before its local values are reset, so that they apply relative to
  // the innermost container.
  t->SetParent(containerParent ? containerParent->gameObject()->transform() : engine::Ref<engine::Transform>(), false);
  t->SetLocalPosition({0, 0, 0});
  t->SetLocalRotation(engine::Quaternion::identity());
  t->SetLocalScale({1, 1, 1});
  // Anchors at opposite corners with zero position and zero size delta make the element fill its
  // container, so the container alone decides its place and size.
  target.SetAnchorMin({0, 0});
  target.SetAnchorMax({1, 1});
  target.SetAnchoredPosition({0, 0});
  target.SetSizeDelta({0, 0});
  return result;
}

}  // namespace kestrel::script
