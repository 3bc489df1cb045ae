// The engine's scene objects and values as the scripts see them, and the
// core's static helpers over them: ScriptUtil, GameObjectUtil, TransformUtil
// and ComponentUtil. Objects cross as weak handles, so a script holding a
// destroyed object sees nil or a clear error.

#include <lua.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ComponentUtil.h"
#include "core/GameObjectUtil.h"
#include "core/ScriptUtil.h"
#include "core/TransformUtil.h"
#include "engine/Color.h"
#include "engine/Behaviour.h"
#include "engine/DateTime.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/ui/RectTransform.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "script/exports/Exports.h"

namespace kestrel::script::exports {

namespace {

using binding::Class;
using engine::Component;
using engine::DateTime;
using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// Registers the plain value types, which the scene object properties and helpers registered after
// them take as arguments. Constructor forms are told apart by their argument lists, so a script
// can use only the forms listed here.
void OpenValues(lua_State* L) {
  Class<Vector2>(L, "Vector2")
      .Constructor<>()
      .Constructor<float, float>()
      .Property("x", &Vector2::x)
      .Property("y", &Vector2::y);
  Class<Vector3>(L, "Vector3")
      .Constructor<>()
      .Constructor<float, float, float>()
      .Property("x", &Vector3::x)
      .Property("y", &Vector3::y)
      .Property("z", &Vector3::z);
  // A colour is made from no arguments or from all four channels; no three-argument form fills in
  // the alpha.
  Class<engine::Color>(L, "Color")
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Property("r", &engine::Color::r)
      .Property("g", &engine::Color::g)
      .Property("b", &engine::Color::b)
      .Property("a", &engine::Color::a);
  // The four-float constructor takes the raw x, y, z, w components, while Euler builds a rotation
  // from three angles. eulerAngles has a getter but no setter, so a script that wants to change
  // the angles builds a new value with Euler.
  Class<Quaternion>(L, "Quaternion")
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Static("Euler", [](float x, float y, float z) { return Quaternion::Euler(x, y, z); })
      .Static("Identity", [] { return Quaternion::identity(); })
      .Property("x", &Quaternion::x)
      .Property("y", &Quaternion::y)
      .Property("z", &Quaternion::z)
      .Property("w", &Quaternion::w)
      .Property("eulerAngles", [](const Quaternion& q) { return q.eulerAngles(); });
  // The two factories differ in argument count: three integers give a date, six a date with a time
  // of day. No form in between is registered, so a script that needs an hour has to pass minute
  // and second too.
  Class<DateTime>(L, "DateTime")
      .Factory([](int year, int month, int day) { return DateTime(year, month, day); })
      .Factory([](int year, int month, int day, int hour, int minute, int second) {
        return DateTime(year, month, day, hour, minute, second);
      })
      .Property("Year", &DateTime::Year)
      .Property("Month", &DateTime::Month)
      .Property("Day", &DateTime::Day)
      .Property("Hour", &DateTime::Hour)
      .Property("Minute", &DateTime::Minute)
      .Property("Second", &DateTime::Second)
      .Property("Ticks", &DateTime::Ticks);
}

// Registers the scene classes from the base down: Object, then GameObject and Component, then the
// classes derived from Component. The second template argument names the base, which has to be
// open before a class that derives from it, so a new class belongs below its base.
void OpenObjects(lua_State* L) {
  // The name property registered here serves the derived classes as well, which is why none of
  // them registers it again.
  Class<engine::Object>(L, "Object")
      .Property("name", [](const engine::Object& o) { return o.name(); },
                [](engine::Object& o, std::string name) { o.SetName(std::move(name)); });
  // transform and activeSelf have getters only, so a script switches an object on or off through
  // SetActive. GetComponent looks the component up by a type name given as a string, the script's
  // counterpart of a C++ type argument.
  Class<GameObject, engine::Object>(L, "GameObject")
      .Property("transform", &GameObject::transform)
      .Property("activeSelf", &GameObject::activeSelf)
      .Property("layer", &GameObject::layer, [](GameObject& go, int layer) { go.SetLayer(layer); })
      .Method("SetActive", [](GameObject& go, bool on) { go.SetActive(on); })
      .Method("GetComponent", [](const GameObject& go, std::string typeName) { return go.GetComponent(typeName); });
  Class<Component, engine::Object>(L, "Component")
      .Property("gameObject", &Component::gameObject)
      .Property("transform", &Component::transform);
  // enabled is registered at this level and not on Component, so classes bound directly to
  // Component, such as Transform and RectTransform below, do not offer it.
  Class<engine::Behaviour, Component>(L, "Behaviour")
      .Property("enabled", &engine::Behaviour::enabled,
                [](engine::Behaviour& b, bool on) { b.SetEnabled(on); });
  // The position, scale and rotation setters take a whole value, so a script that moves one axis
  // assigns a complete Vector3 back. parent has no setter; changing it goes through SetParent,
  // whose two forms differ in whether the caller passes the `stays` flag. GetChild hands its index
  // on unchanged, with no shift from Lua's counting from 1.
  Class<Transform, Component>(L, "Transform")
      .Property("parent", &Transform::parent)
      .Property("childCount", &Transform::childCount)
      .Property("localPosition", &Transform::localPosition,
                [](Transform& t, Vector3 p) { t.SetLocalPosition(p); })
      .Property("localScale", &Transform::localScale, [](Transform& t, Vector3 s) { t.SetLocalScale(s); })
      .Property("localRotation", &Transform::localRotation,
                [](Transform& t, Quaternion q) { t.SetLocalRotation(q); })
      .Method("GetChild", [](const Transform& t, int index) { return t.GetChild(index); })
      .Method("Find", [](const Transform& t, std::string path) { return t.Find(path); })
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetParent", [](Transform& t, Ref<Transform> parent) { t.SetParent(std::move(parent)); })
      .Method("SetParent",
              [](Transform& t, Ref<Transform> parent, bool stays) { t.SetParent(std::move(parent), stays); });
  // The binding names Component as the base, not Transform. A script therefore reaches members
  // such as SetParent or localScale through the inherited transform property rather than on this
  // object itself.
  Class<engine::RectTransform, Component>(L, "RectTransform")
      .Property("sizeDelta", &engine::RectTransform::sizeDelta,
                [](engine::RectTransform& r, Vector2 v) { r.SetSizeDelta(v); })
      .Property("anchoredPosition", &engine::RectTransform::anchoredPosition,
                [](engine::RectTransform& r, Vector2 v) { r.SetAnchoredPosition(v); });
}

// Byte arrays reach ReadInt as a Lua string or a table of numbers 0 to 255.
std::vector<uint8_t> BytesOf(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }
// Converts a script's list of numbers, keeping its order and length; an empty list gives an empty
// vector. One value outside the range rejects the whole list.
std::vector<uint8_t> BytesOf(const std::vector<int>& values) {
  std::vector<uint8_t> bytes;
  bytes.reserve(values.size());
  for (int v : values) {
    // Checked before the cast because uint8_t would wrap silently: 256 would become 0 and -1 would
    // become 255, and ReadInt would then return a plausible but wrong number.
    if (v < 0 || v > 255) throw std::invalid_argument("ScriptUtil.ReadInt: a byte is outside 0 to 255");
    bytes.push_back(static_cast<uint8_t>(v));
  }
  return bytes;
}

// Registers the ScriptUtil helpers as static functions. A name registered twice, such as
// FormatLocalDate, FormatDaysHours or ReadInt, has one entry per accepted argument list. The short
// formatting forms pass a default-constructed format, so the helper itself decides what is used
// when a script gives none.
void OpenScriptUtil(lua_State* L) {
  Class<ScriptUtil>(L, "ScriptUtil")
      .Static("NowUnixSeconds", &ScriptUtil::NowUnixSeconds)
      .Static("ToUnixSeconds", [](const DateTime& d) { return ScriptUtil::ToUnixSeconds(d); })
      .Static("ParseToUnixSeconds", [](std::string text) { return ScriptUtil::ParseToUnixSeconds(text); })
      .Static("FromUnixSeconds", &ScriptUtil::FromUnixSeconds)
      .Static("FormatUnixSeconds",
              [](int64_t s, std::string format) { return ScriptUtil::FormatUnixSeconds(s, format); })
      .Static("FormatServerNow", [](std::string format) { return ScriptUtil::FormatServerNow(format); })
      .Static("FormatNow", [](std::string format) { return ScriptUtil::FormatNow(format); })
      .Static("FormatLocalDate", [](int64_t s) { return ScriptUtil::FormatLocalDate(s, {}); })
      .Static("FormatLocalDate", [](int64_t s, std::string format) { return ScriptUtil::FormatLocalDate(s, format); })
      .Static("SerialDayToUnixSeconds", &ScriptUtil::SerialDayToUnixSeconds)
      .Static("FormatDaysHours", [](int64_t s) { return ScriptUtil::FormatDaysHours(s, {}); })
      .Static("FormatDaysHours", [](int64_t s, std::string format) { return ScriptUtil::FormatDaysHours(s, format); })
      .Static("FormatLargestUnit",
              [](int64_t s, std::string day, std::string hour, std::string minute) {
                return ScriptUtil::FormatLargestUnit(s, day, hour, minute);
              })
      .Static("FormatTimeUntilHour", &ScriptUtil::FormatTimeUntilHour)
      .Static("FormatDateMinusTime",
              [](const DateTime& d, int h, int m, int s) { return ScriptUtil::FormatDateMinusTime(d, h, m, s); })
      .Static("ReadInt",
              [](std::string bytes, int start, int count) { return ScriptUtil::ReadInt(BytesOf(bytes), start, count); })
      .Static("ReadInt",
              [](std::vector<int> bytes, int start, int count) {
                // Both ReadInt forms end in the same byte vector, so the Lua string "\1\2" and the
                // table {1, 2} read alike. start and count are passed on as given, so start is not
                // adjusted for Lua's counting from 1.
                return ScriptUtil::ReadInt(BytesOf(bytes), start, count);
              })
      .Static("ClampWidth", [](std::string text, int width) { return ScriptUtil::ClampWidth(text, width); })
      .Static("EmptyText", &ScriptUtil::EmptyText)
      .Static("HasBit", &ScriptUtil::HasBit)
      .Static("ApproxEqual", &ScriptUtil::ApproxEqual)
      .Static("IsNearZero", &ScriptUtil::IsNearZero)
      .Static("ApproxEqual2", &ScriptUtil::ApproxEqual2)
      .Static("ApproxEqual3", &ScriptUtil::ApproxEqual3)
      .Static("DeviceScaleValue", &ScriptUtil::DeviceScaleValue)
      .Static("SetScrollPositionNextFrame", &ScriptUtil::SetScrollPositionNextFrame)
      .Static("ScrollToChildNextFrame", &ScriptUtil::ScrollToChildNextFrame)
      .Static("ScrollToPosition", &ScriptUtil::ScrollToPosition)
      .Static("ScrollToItem", &ScriptUtil::ScrollToItem)
      .Static("FitToText", &ScriptUtil::FitToText);
}

// Registers the helpers that work on scene objects. Handles are passed on without a null check
// here, so what happens for an absent object is decided in each helper.
void OpenSceneUtils(lua_State* L) {
  using GoRef = Ref<GameObject>;
  using TRef = Ref<Transform>;
  // InstantiateUnder takes either two arguments or all five; a script that wants to set only the
  // position must still give scale and rotation.
  Class<GameObjectUtil>(L, "GameObjectUtil")
      .Static("SetLayerRecursively", &GameObjectUtil::SetLayerRecursively)
      .Static("IsInLayerMask", &GameObjectUtil::IsInLayerMask)
      .Static("HasLayer", &GameObjectUtil::HasLayer)
      .Static("GetOrAddComponent",
              [](GoRef go, std::string typeName) { return GameObjectUtil::GetOrAddComponent(go, typeName); })
      .Static("InstantiateUnder", [](GoRef prefab, TRef parent) { return GameObjectUtil::InstantiateUnder(prefab, parent); })
      .Static("InstantiateUnder",
              [](GoRef prefab, TRef parent, Vector3 position, Vector3 scale, Quaternion rotation) {
                return GameObjectUtil::InstantiateUnder(prefab, parent, position, scale, rotation);
              })
      .Static("SetActiveIfChanged", &GameObjectUtil::SetActiveIfChanged);
  // GetOrAddComponent here starts from a component, while the function of the same name in
  // GameObjectUtil starts from a game object. FindChildComponent takes the child's name before the
  // component's type name; both are strings, so swapping them raises no argument error.
  Class<TransformUtil>(L, "TransformUtil")
      .Static("FindDeep", [](TRef root, std::string name) { return TransformUtil::FindDeep(root, name); })
      .Static("FindContaining", [](TRef root, std::string text) { return TransformUtil::FindContaining(root, text); })
      .Static("GetOrAddComponent",
              [](Ref<Component> c, std::string typeName) { return TransformUtil::GetOrAddComponent(c, typeName); })
      .Static("FindChildComponent",
              [](TRef t, std::string child, std::string typeName) {
                return TransformUtil::FindChildComponent(t, child, typeName);
              })
      // The index comes back as a table of name -> transform; `leaveOut` is a list or nil.
      .Static("BuildNameIndex",
              [](TRef root, std::optional<std::vector<TRef>> leaveOut) {
                // The index is local to the call, so each call builds a new one and no state is
                // carried from one to the next.
                TransformUtil::NameIndex index;
                // A nil `leaveOut` becomes a null pointer, whereas an empty table becomes a
                // pointer to an empty list. The pointer refers to the lambda's own parameter and
                // is valid only until the lambda returns.
                TransformUtil::BuildNameIndex(root, index, leaveOut ? &*leaveOut : nullptr);
                // The copy has one entry per name and belongs to the script, so later changes in
                // the scene do not update it.
                return std::map<std::string, TRef>(index.begin(), index.end());
              })
      .Static("ResetLocal", &TransformUtil::ResetLocal)
      .Static("SetParentAndReset", &TransformUtil::SetParentAndReset)
      .Static("InstantiateNamed",
              [](TRef prefab, TRef parent, std::string name) {
                return TransformUtil::InstantiateNamed(prefab, parent, std::move(name));
              });
  Class<ComponentUtil>(L, "ComponentUtil")
      .Static("GetRequiredChild", [](TRef parent, std::string path) { return ComponentUtil::GetRequiredChild(parent, path); })
      .Static("FindChildObject", [](TRef parent, std::string path) { return ComponentUtil::FindChildObject(parent, path); });
}

// Only the address matters: it is the registry key for the opened mark, unique within the process.
// The value is never read, but the variable must stay an object with an address of its own.
int g_openedKey = 0;

}  // namespace

// The mark lives in the registry of each Lua state, not in a static flag, so a second state gets
// its own registration while a repeated call on the same state returns early.
void OpenEngineExports(lua_State* L) {
  // Once per state: other libraries' bindings open it first when they derive from these classes.
  lua_rawgetp(L, LUA_REGISTRYINDEX, &g_openedKey);
  // On the first call the registry has no entry and yields nil, which lua_toboolean reports as
  // false. The value is popped before the early return, so both paths leave the stack as they
  // found it.
  const bool opened = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  if (opened) return;
  // Needed here although OpenAll makes the same call, because this function may also be called on
  // its own, before anything else has prepared the state.
  binding::detail::EnsureRuntime(L);
  OpenValues(L);
  OpenObjects(L);
  OpenScriptUtil(L);
  OpenSceneUtils(L);
  // The mark is set last, so an error raised during registration does not leave the state recorded
  // as opened.
  lua_pushboolean(L, 1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &g_openedKey);
}

}  // namespace kestrel::script::exports
