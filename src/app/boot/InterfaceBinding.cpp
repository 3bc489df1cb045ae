#include "app/boot/InterfaceBinding.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "app/boot/AppContext.h"
#include "app/boot/ClientSettings.h"
#include "app/boot/HintBinding.h"
#include "core/CollectionErrors.h"
#include "core/Log.h"
#include "core/NamedSwitchRegistry.h"
#include "script/LuaRefs.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "script/exports/Exports.h"
#include "session/LinkStates.h"
#include "ui/ToggleIndexSelector.h"
#include "ui/CaptureUtil.h"
#include "ui/CopyTextOnClick.h"
#include "ui/AlertQueue.h"
#include "ui/NetworkStatus.h"
#include "ui/PointerEventListener.h"
#include "ui/PointerEventRelay.h"
#include "ui/SceneWidgets.h"
#include "ui/UIRoot.h"
#include "ui/ViewCommands.h"
#include "ui/framework/IconDisplayLoader.h"
#include "ui/framework/RecyclingScrollList.h"
#include "ui/framework/UIColors.h"
#include "ui/ViewManager.h"

namespace kestrel::app {

namespace {

using script::binding::Class;
using script::binding::Rest;

/// A script callback as an alert action; nil gives no action, a script error is logged.
ui::AlertRequest::Action ActionOf(const script::LuaValue& v) {
  if (v.IsNil()) return nullptr;
  if (!v.IsFunction()) throw std::invalid_argument("AlertQueue.Show: a callback must be a function or nil");
  auto fn = std::make_shared<script::LuaFunctionRef>(v.AsRef());
  return [fn] {
    try {
      fn->Call({});
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  };
}

bool AllStrings(const script::LuaArgs& a, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (!a[i].IsString()) return false;
  }
  return true;
}

// Script values as view message arguments: integers that fit as int (the
// message code views read first), other numbers, texts and booleans as
// themselves, anything else as the script value.
ui::ViewArgs MessageArgs(const script::LuaArgs& values, size_t from) {
  ui::ViewArgs args;
  for (size_t i = from; i < values.size(); ++i) {
    const script::LuaValue& v = values[i];
    if (v.IsInteger()) {
      int64_t n = v.AsInteger();
      if (n >= INT32_MIN && n <= INT32_MAX) {
        args.emplace_back(static_cast<int>(n));
      } else {
        args.emplace_back(n);
      }
    } else if (v.IsNumber()) {
      args.emplace_back(v.AsNumber());
    } else if (v.IsString()) {
      args.emplace_back(v.AsString());
    } else if (v.IsBoolean()) {
      args.emplace_back(v.AsBoolean());
    } else {
      args.emplace_back(v);
    }
  }
  return args;
}

// The view of a script's view id; an id without a class raises.
std::type_index ViewTypeOf(int id) {
  std::optional<std::type_index> type = ui::ViewTypeMap::GetType(id);
  if (!type) throw ui::ViewIdNotFoundException(id);
  return *type;
}

// Two texts: timed without a duration; two texts and a number: timed;
// three texts and a callback: one button; four texts and three callbacks: two buttons.
void Show(ui::AlertQueue& q, const Rest& rest) {
  const script::LuaArgs& a = rest.values;
  if (a.size() == 2 && AllStrings(a, 2)) return q.ShowTimed(a[0].AsString(), a[1].AsString());
  if (a.size() == 3 && AllStrings(a, 2) && a[2].IsNumber()) {
    return q.ShowTimed(a[0].AsString(), a[1].AsString(), static_cast<float>(a[2].AsNumber()));
  }
  if (a.size() == 4 && AllStrings(a, 3)) {
    return q.ShowAlert(a[0].AsString(), a[1].AsString(), a[2].AsString(), ActionOf(a[3]));
  }
  if (a.size() == 7 && AllStrings(a, 4)) {
    return q.ShowConfirm(a[0].AsString(), a[1].AsString(), a[2].AsString(), a[3].AsString(), ActionOf(a[4]),
                         ActionOf(a[5]), ActionOf(a[6]));
  }
  throw std::invalid_argument("AlertQueue.Show: wrong arguments (" + std::to_string(a.size()) +
                              "); expected 2 texts, 2 texts and a duration, 3 texts and a callback, "
                              "or 4 texts and 3 callbacks");
}

// What a script holds of one of a relay's events; it follows the relay's life.
template <class TEvent>
struct RelayEvent {
  using Event = TEvent;
  engine::Ref<ui::PointerEventRelay> relay;
  Event& (ui::PointerEventRelay::*get)();
  Event* Target() const {
    ui::PointerEventRelay* r = relay.get();
    return r ? &(r->*get)() : nullptr;
  }
};
using RelayObjectEvent = RelayEvent<ui::GameObjectEvent>;
using RelayDataEvent = RelayEvent<ui::PointerDataEvent>;

template <class E>
void OpenRelayEvent(lua_State* L, const char* name) {
  using Fn = typename E::Event::Listener;
  Class<E>(L, name)
      .Method("AddListener",
              [](E& e, Fn listener) {
                auto* target = e.Target();
                return target ? target->AddListener(std::move(listener)) : 0;
              })
      .Method("RemoveListener",
              [](E& e, int token) {
                auto* target = e.Target();
                return target ? target->RemoveListener(token) : false;
              })
      .Method("RemoveAllListeners",
              [](E& e) {
                if (auto* target = e.Target()) target->RemoveAllListeners();
              })
      .Method("Count", [](E& e) {
        auto* target = e.Target();
        return target ? target->listenerCount() : 0;
      });
}

void OpenPointerRelay(lua_State* L) {
  using engine::PointerEventData;
  using ui::PointerEventRelay;
  Class<PointerEventData>(L, "PointerEventData")
      .Constructor<>()
      .Property("position", &PointerEventData::position)
      .Property("pressPosition", &PointerEventData::pressPosition)
      .Property("delta", &PointerEventData::delta)
      .Property("pointerId", &PointerEventData::pointerId)
      .Property("clickCount", &PointerEventData::clickCount)
      .Property("dragging", &PointerEventData::dragging);
  OpenRelayEvent<RelayObjectEvent>(L, "PointerEventRelay.ObjectEvent");
  OpenRelayEvent<RelayDataEvent>(L, "PointerEventRelay.DataEvent");
  auto cls = Class<PointerEventRelay, engine::Behaviour>(L, "PointerEventRelay");
  cls.Static("Get", [](engine::Ref<engine::GameObject> go) { return PointerEventRelay::Get(go); })
      .Static("Remove", [](engine::Ref<engine::Component> c) { PointerEventRelay::Remove(c.get()); })
      .Method("IsPressing", [](const PointerEventRelay& r) { return r.IsPressing(); });
  struct ObjectSlot {
    const char* name;
    ui::GameObjectEvent& (PointerEventRelay::*get)();
  };
  for (const ObjectSlot& s : {ObjectSlot{"onClick", &PointerEventRelay::onClick}, {"onDown", &PointerEventRelay::onDown},
                              {"onEnter", &PointerEventRelay::onEnter}, {"onExit", &PointerEventRelay::onExit},
                              {"onUp", &PointerEventRelay::onUp}, {"onSelect", &PointerEventRelay::onSelect},
                              {"onUpdateSelected", &PointerEventRelay::onUpdateSelected}}) {
    auto get = s.get;
    cls.Method(s.name, [get](PointerEventRelay& r) { return RelayObjectEvent{engine::Ref<PointerEventRelay>(&r), get}; });
  }
  struct DataSlot {
    const char* name;
    ui::PointerDataEvent& (PointerEventRelay::*get)();
  };
  for (const DataSlot& s : {DataSlot{"onBeginDrag", &PointerEventRelay::onBeginDrag},
                            {"onDrag", &PointerEventRelay::onDrag}, {"onEndDrag", &PointerEventRelay::onEndDrag},
                            {"onLongPress", &PointerEventRelay::onLongPress},
                            {"onDestroy", &PointerEventRelay::onDestroy}}) {
    auto get = s.get;
    cls.Method(s.name, [get](PointerEventRelay& r) { return RelayDataEvent{engine::Ref<PointerEventRelay>(&r), get}; });
  }
  using PointerCallback = void (PointerEventRelay::*)(PointerEventData&);
  struct PointerSlot {
    const char* name;
    PointerCallback call;
  };
  for (const PointerSlot& s :
       {PointerSlot{"OnPointerClick", &PointerEventRelay::OnPointerClick}, {"OnPointerDown", &PointerEventRelay::OnPointerDown},
        {"OnPointerEnter", &PointerEventRelay::OnPointerEnter}, {"OnPointerExit", &PointerEventRelay::OnPointerExit},
        {"OnPointerUp", &PointerEventRelay::OnPointerUp}, {"OnBeginDrag", &PointerEventRelay::OnBeginDrag},
        {"OnDrag", &PointerEventRelay::OnDrag}, {"OnEndDrag", &PointerEventRelay::OnEndDrag}}) {
    auto call = s.call;
    cls.Method(s.name, [call](PointerEventRelay& r, PointerEventData& e) { (r.*call)(e); });
  }
  // The scripts pass pointer data to the selection callbacks too.
  cls.Method("OnSelect", [](PointerEventRelay& r, PointerEventData& e) { r.OnSelect(e); })
      .Method("OnUpdateSelected", [](PointerEventRelay& r, PointerEventData& e) { r.OnUpdateSelected(e); });
}

void OpenPointerListener(lua_State* L) {
  using engine::GameObject;
  using engine::PointerEventData;
  using engine::Ref;
  using ui::PointerEventListener;
  using ScriptHandler = std::function<void(PointerEventData*)>;
  auto handler = [](ScriptHandler fn) -> PointerEventListener::Handler {
    return [fn = std::move(fn)](PointerEventData& e) { fn(&e); };
  };
  auto cls = Class<PointerEventListener, engine::Behaviour>(L, "PointerEventListener");
  // The relay target may be left out.
  cls.Static("Get",
             [](Ref<GameObject> go, std::optional<Ref<GameObject>> target) {
               return PointerEventListener::Get(go, target.value_or(nullptr));
             })
      .Static("GetByPath",
              [](Ref<engine::Transform> root, std::string name, std::optional<Ref<GameObject>> target) {
                return PointerEventListener::GetByPath(root, name, target.value_or(nullptr));
              })
      .Property("passEvents", &PointerEventListener::passEvents)
      .Property("passTarget", &PointerEventListener::passTarget)
      .Property("IsPressed", [](const PointerEventListener& l) { return l.IsPressed(); });
  using Add = int (PointerEventListener::*)(PointerEventListener::Handler);
  using Remove = bool (PointerEventListener::*)(int);
  struct List {
    const char* add;
    Add addFn;
    const char* remove;
    Remove removeFn;
  };
  for (const List& l : {List{"AddClickHandler", &PointerEventListener::AddClickHandler, "RemoveClickHandler",
                             &PointerEventListener::RemoveClickHandler},
                        {"AddDownHandler", &PointerEventListener::AddDownHandler, "RemoveDownHandler",
                         &PointerEventListener::RemoveDownHandler},
                        {"AddUpHandler", &PointerEventListener::AddUpHandler, "RemoveUpHandler",
                         &PointerEventListener::RemoveUpHandler},
                        {"AddDragHandler", &PointerEventListener::AddDragHandler, "RemoveDragHandler",
                         &PointerEventListener::RemoveDragHandler}}) {
    Add add = l.addFn;
    Remove remove = l.removeFn;
    cls.Method(l.add, [add, handler](PointerEventListener& self, ScriptHandler fn) { return (self.*add)(handler(fn)); })
        .Method(l.remove, [remove](PointerEventListener& self, int token) { return (self.*remove)(token); });
  }
  using Entry = void (PointerEventListener::*)(PointerEventData&);
  struct Point {
    const char* name;
    Entry call;
  };
  for (const Point& p : {Point{"OnPointerClick", &PointerEventListener::OnPointerClick},
                         {"OnPointerDown", &PointerEventListener::OnPointerDown},
                         {"OnPointerUp", &PointerEventListener::OnPointerUp},
                         {"OnDrag", &PointerEventListener::OnDrag},
                         {"OnBeginDrag", &PointerEventListener::OnBeginDrag},
                         {"OnEndDrag", &PointerEventListener::OnEndDrag}}) {
    Entry call = p.call;
    cls.Method(p.name, [call](PointerEventListener& self, PointerEventData& e) { (self.*call)(e); });
  }
}

void OpenClientSettings(lua_State* L) {
  using S = ClientSettings;
  Class<S>(L, "ClientSettings")
      .Static("New", [] { return std::make_shared<S>(); })
      .Static("GetLoaded", [] { return AppContext::GetInstance().GetSettings().get(); })
      .Property("NewerClientAllowed", &S::NewerClientAllowed)
      .Property("FolderSwitch", &S::FolderSwitch)
      .Property("SharedObject", &S::SharedObject)
      .Property("DetailLevel", &S::DetailLevel)
      .Property("SoundByte", &S::SoundByte)
      .Property("DebugPanel", &S::DebugPanel)
      .Property("FirstRequestEnabled", &S::FirstRequestEnabled)
      .Property("UpdateCheckDefault", &S::UpdateCheckDefault)
      .Property("Flag9", &S::Flag9)
      .Property("PlatformName", &S::PlatformName)
      .Property("Text11", &S::Text11)
      .Property("CipherMode", &S::CipherMode)
      .Property("Text13", &S::Text13)
      .Property("Text14", &S::Text14)
      .Property("Flag15", &S::Flag15)
      .Property("Flag16", &S::Flag16)
      .Property("Text17", &S::Text17)
      .Property("Flag18", &S::Flag18)
      .Property("Flag19", &S::Flag19)
      .Property("VoiceChatEnabled", &S::VoiceChatEnabled)
      .Property("LeanButtonsToggleMode", &S::LeanButtonsToggleMode);
}

// A script's hold on a ping source's changed event; it follows the source's life.
struct PingSourceEvent {
  engine::Ref<ui::PingSource> source;
};

template <class T>
engine::Ref<T> GetOrAdd(const engine::Ref<engine::GameObject>& go) {
  if (!go) throw NullReferenceError("no game object to put the component on");
  auto c = go->GetComponent<T>();
  return c ? c : go->AddComponent<T>();
}

void OpenNetworkStatus(lua_State* L) {
  using ui::NetworkQualityIcon;
  using ui::PingSource;
  // Scripts make the components on an object of theirs: Get adds one when missing.
  Class<NetworkQualityIcon, engine::Behaviour>(L, "NetworkQualityIcon")
      .Static("Get", [](engine::Ref<engine::GameObject> go) { return GetOrAdd<NetworkQualityIcon>(go); })
      .Method("SetNetworkType", [](NetworkQualityIcon& i, int type) { i.SetNetworkType(type); })
      .Method("SetPing", [](NetworkQualityIcon& i, int ms) { i.SetPing(ms); })
      .Property("onWifi", [](const NetworkQualityIcon& i) { return i.onWifi(); })
      .Property("level", [](const NetworkQualityIcon& i) { return i.level(); });
  Class<PingSourceEvent>(L, "PingSourceEvent")
      .Method("AddListener",
              [](PingSourceEvent& e, std::function<void(int)> listener) {
                return e.source ? e.source->changed.AddListener(std::move(listener)) : 0;
              })
      .Method("RemoveListener",
              [](PingSourceEvent& e, int token) { return e.source ? e.source->changed.RemoveListener(token) : false; })
      .Method("Count", [](PingSourceEvent& e) { return e.source ? e.source->changed.listenerCount() : 0; });
  Class<PingSource, engine::Behaviour>(L, "PingSource")
      .Static("Get", [](engine::Ref<engine::GameObject> go) { return GetOrAdd<PingSource>(go); })
      .Method("Refresh", [](PingSource& p) { p.Refresh(); })
      .Method("StartPing", [](PingSource& p) { p.StartPing(); })
      .Method("StopPing", [](PingSource& p) { p.StopPing(); })
      .Method("SetValue", [](PingSource& p, int ms) { p.SetValue(ms); })
      .Property("host", [](const PingSource& p) { return p.host(); },
                [](PingSource& p, std::string host) { p.SetHost(host); })
      .Property("value", [](const PingSource& p) { return p.value(); })
      .Property("sourceKind", &PingSource::sourceKind)
      .Property("changed", [](PingSource& p) { return PingSourceEvent{engine::Ref<PingSource>(&p)}; });
  Class<session::LobbyLinkState>(L, "LobbyLinkState")
      .Static("GetPing", [] { return session::LobbyLinkState::GetPing(); })
      .Static("SetPing", [](int ms) { session::LobbyLinkState::SetPing(ms); });
}

// A script's hold on a list's value event; it follows the list's life.
struct ScrollValueEvent {
  engine::Ref<ui::RecyclingScrollList> list;
};

template <class E>
E CheckedEnum(int n, const char* what) {
  if (n < 0 || n > 2) throw std::invalid_argument(std::string(what) + " must be 0, 1 or 2, not " + std::to_string(n));
  return static_cast<E>(n);
}

void OpenCanvasScaler(lua_State* L) {
  using engine::CanvasScaler;
  Class<CanvasScaler, engine::Behaviour>(L, "CanvasScaler")
      .Property("uiScaleMode", [](const CanvasScaler& s) { return static_cast<int>(s.uiScaleMode); },
                [](CanvasScaler& s, int n) { s.uiScaleMode = CheckedEnum<CanvasScaler::ScaleMode>(n, "uiScaleMode"); })
      .Property("scaleFactor", &CanvasScaler::scaleFactor)
      .Property("referenceResolution", &CanvasScaler::referenceResolution)
      .Property("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

void OpenScrollList(lua_State* L) {
  using ui::RecyclingScrollList;
  using L2 = RecyclingScrollList;
  using Mode = RecyclingScrollList::MovementMode;
  using Visibility = RecyclingScrollList::ScrollbarVisibility;
  using engine::Vector2;
  Class<engine::Scrollbar, engine::Behaviour>(L, "Scrollbar")
      .Property("value", &engine::Scrollbar::value, [](engine::Scrollbar& b, float v) { b.SetValue(v); })
      .Property("size", &engine::Scrollbar::size, [](engine::Scrollbar& b, float v) { b.SetSize(v); });
  Class<ScrollValueEvent>(L, "ScrollValueEvent")
      .Method("AddListener",
              [](ScrollValueEvent& e, std::function<void(Vector2)> listener) {
                return e.list ? e.list->onValueChanged.AddListener(std::move(listener)) : 0;
              })
      .Method("RemoveListener",
              [](ScrollValueEvent& e, int token) { return e.list ? e.list->onValueChanged.RemoveListener(token) : false; })
      .Method("Count", [](ScrollValueEvent& e) { return e.list ? e.list->onValueChanged.listenerCount() : 0; });
  Class<RecyclingScrollList, engine::Behaviour>(L, "RecyclingScrollList")
      .Static("Get",
              [](engine::Ref<engine::GameObject> go) {
                if (!go) throw NullReferenceError("no game object to find the list on");
                return go->GetComponent<RecyclingScrollList>();
              })
      .Method("Refill", [](L2& l, std::optional<int> offset) { l.Refill(offset.value_or(0)); })
      .Method("RefillFromEnd", [](L2& l, std::optional<int> offset) { l.RefillFromEnd(offset.value_or(0)); })
      .Method("RefillKeepingPosition", [](L2& l) { l.RefillKeepingPosition(); })
      .Method("SetTotalCount", [](L2& l, int n) { l.SetTotalCount(n); })
      .Method("AppendItem", [](L2& l) { l.AppendItem(); })
      .Method("StickToEnd", [](L2& l) { l.StickToEnd(); })
      .Method("IsAtEnd", [](const L2& l) { return l.IsAtEnd(); })
      .Method("ScrollToIndex", [](L2& l, int index, float speed) { l.ScrollToIndex(index, speed); })
      .Method("JumpToIndex", [](L2& l, int index) { l.JumpToIndex(index); })
      .Method("UpdateBounds", [](L2& l, bool updateCells) { l.UpdateBounds(updateCells); })
      .Method("StopMovement", [](L2& l) { l.StopMovement(); })
      .Method("SetContentPosition", [](L2& l, Vector2 p) { l.SetContentPosition(p); })
      .Property("totalCount", &L2::totalCount)
      .Property("onFillCell", [](const L2& l) { return l.onFillCell; },
                [](L2& l, std::function<void(int, engine::Ref<engine::RectTransform>)> fn) {
                  l.onFillCell = std::move(fn);
                })
      .Property("reverseDirection", &L2::reverseDirection)
      .Property("rubberScale", &L2::rubberScale)
      .Property("content", &L2::content)
      .Property("viewport", [](const L2& l) { return l.viewport; },
                [](L2& l, engine::Ref<engine::RectTransform> v) { l.SetViewport(std::move(v)); })
      .Property("horizontal", &L2::horizontal)
      .Property("vertical", &L2::vertical)
      .Property("movementType", [](const L2& l) { return static_cast<int>(l.movementType); },
                [](L2& l, int n) { l.movementType = CheckedEnum<Mode>(n, "movementType"); })
      .Property("elasticity", &L2::elasticity)
      .Property("inertia", &L2::inertia)
      .Property("decelerationRate", &L2::decelerationRate)
      .Property("scrollSensitivity", &L2::scrollSensitivity)
      .Property("horizontalScrollbar", &L2::horizontalScrollbar,
                [](L2& l, engine::Ref<engine::Scrollbar> b) { l.SetHorizontalScrollbar(std::move(b)); })
      .Property("verticalScrollbar", &L2::verticalScrollbar,
                [](L2& l, engine::Ref<engine::Scrollbar> b) { l.SetVerticalScrollbar(std::move(b)); })
      .Property("horizontalScrollbarVisibility",
                [](const L2& l) { return static_cast<int>(l.horizontalScrollbarVisibility()); },
                [](L2& l, int n) { l.SetHorizontalScrollbarVisibility(CheckedEnum<Visibility>(n, "visibility")); })
      .Property("verticalScrollbarVisibility",
                [](const L2& l) { return static_cast<int>(l.verticalScrollbarVisibility()); },
                [](L2& l, int n) { l.SetVerticalScrollbarVisibility(CheckedEnum<Visibility>(n, "visibility")); })
      .Property("horizontalScrollbarSpacing", &L2::horizontalScrollbarSpacing,
                [](L2& l, float s) { l.SetHorizontalScrollbarSpacing(s); })
      .Property("verticalScrollbarSpacing", &L2::verticalScrollbarSpacing,
                [](L2& l, float s) { l.SetVerticalScrollbarSpacing(s); })
      .Property("velocity", &L2::velocity, [](L2& l, Vector2 v) { l.SetVelocity(v); })
      .Property("normalizedPosition", [](L2& l) { return l.normalizedPosition(); },
                [](L2& l, Vector2 p) { l.SetNormalizedPosition(p); })
      .Property("horizontalNormalizedPosition", [](L2& l) { return l.horizontalNormalizedPosition(); },
                [](L2& l, float v) { l.SetHorizontalNormalizedPosition(v); })
      .Property("verticalNormalizedPosition", [](L2& l) { return l.verticalNormalizedPosition(); },
                [](L2& l, float v) { l.SetVerticalNormalizedPosition(v); })
      .Property("onValueChanged", [](L2& l) { return ScrollValueEvent{engine::Ref<L2>(&l)}; })
      .Property("firstIndex", &L2::firstIndex)
      .Property("endIndex", &L2::endIndex);
}

// Request(iconId, decorationId, target, owner, url, forceReload): the owner is
// carried for the caller only (scripts pass their view table or nil); a url
// that is not a string is none.
void OpenIconDisplayLoader(lua_State* L) {
  using ui::IconDisplayLoader;
  Class<IconDisplayLoader>(L, "IconDisplayLoader")
      .Static("Instance", [] { return &IconDisplayLoader::Instance(); })
      .Static("IsRemoteUrl", [](std::string text) { return IconDisplayLoader::IsRemoteUrl(text); })
      .Method("Request",
              [](IconDisplayLoader& l, int iconId, int decorationId, engine::Ref<engine::Transform> target, Rest rest) {
                const script::LuaArgs& v = rest.values;
                std::string url = v.size() > 1 && v[1].IsString() ? v[1].AsString() : std::string();
                bool force = v.size() > 2 && v[2].Truthy();
                l.Request(iconId, decorationId, target, nullptr, url, force);
              })
      .Method("Clear", [](IconDisplayLoader& l) { l.Clear(); })
      .Method("Reset", [](IconDisplayLoader& l) { l.Reset(); })
      .Property("pendingCount", [](const IconDisplayLoader& l) { return l.PendingCount(); });
}

// A registry the scripts construct becomes the one the interface root switches.
// The interface root switches from wherever a view opens or closes: a
// script callback's error is logged there instead of unwinding that code.
void OpenSwitchRegistry(lua_State* L) {
  Class<NamedSwitchRegistry>(L, "NamedSwitchRegistry")
      .Factory([] { return NamedSwitchRegistry::Create(); })
      .Static("GetInstance", [] { return &NamedSwitchRegistry::GetInstance(); })
      .Method("Register",
              [](NamedSwitchRegistry& r, std::string name, NamedSwitchRegistry::Callback callback) {
                if (!callback) return r.Register(name, nullptr);  // logged by the registry
                r.Register(name, [name, callback = std::move(callback)](bool on) {
                  try {
                    callback(on);
                  } catch (const std::exception& e) {
                    Log::Error("NamedSwitchRegistry: the callback of '" + name + "' failed: " + e.what());
                  }
                });
              })
      .Method("Unregister", &NamedSwitchRegistry::Unregister)
      .Method("Notify", &NamedSwitchRegistry::Notify)
      .Method("SetCurrent", &NamedSwitchRegistry::SetCurrent)
      .Method("GetCurrent", [](const NamedSwitchRegistry& r) { return r.GetCurrent(); });
}

// A selector's event is a value the scripts may keep, share or replace.
void OpenToggleIndexSelector(lua_State* L) {
  using ui::ToggleIndexSelector;
  using Event = ToggleIndexSelector::SelectedEvent;
  Class<Event>(L, "ToggleIndexSelector.SelectedEvent")
      .Constructor<>()
      .Method("AddListener", [](Event& e, Event::Listener fn) { return e.AddListener(std::move(fn)); })
      .Method("RemoveListener", [](Event& e, int token) { return e.RemoveListener(token); })
      .Method("Count", [](const Event& e) { return e.listenerCount(); });
  Class<ToggleIndexSelector, engine::Behaviour>(L, "ToggleIndexSelector")
      .Static("Add", [](engine::Ref<engine::GameObject> go) { return go->AddComponent<ToggleIndexSelector>(); })
      .Static("Get", [](engine::Ref<engine::GameObject> go) { return go->GetComponent<ToggleIndexSelector>(); })
      .Method("Select", [](ToggleIndexSelector& s, int index) { s.Select(index); })
      .Property("SelectedIndex", [](const ToggleIndexSelector& s) { return s.GetSelectedIndex(); })
      .Property(
          "Selected", [](const ToggleIndexSelector& s) { return s.Selected; },
          [](ToggleIndexSelector& s, std::shared_ptr<Event> e) { s.Selected = std::move(e); });
}

// Captures reach the scripts as byte strings; the gallery's result as a flag.
void OpenCapture(lua_State* L) {
  using ui::CaptureUtil;
  auto asText = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
  Class<CaptureUtil>(L, "CaptureUtil")
      .Static("GetUrlParameter", &CaptureUtil::GetUrlParameter)
      .Static("Capture",
              [asText](engine::Ref<engine::Behaviour> host, engine::Ref<engine::RectTransform> target,
                       std::function<void(std::string)> done) {
                CaptureUtil::Capture(*host, target, [asText, done](const std::vector<uint8_t>& b) {
                  if (done) done(asText(b));
                });
              })
      .Static("SaveToFile",
              [](engine::Ref<engine::RectTransform> target, std::function<void(std::string)> done,
                 std::optional<std::string> path) {
                CaptureUtil::SaveToFile(target, [done](const std::string& p) { if (done) done(p); }, path.value_or(""));
              })
      .Static("SaveToGallery",
              [](engine::Ref<engine::RectTransform> target, std::string fileName, std::function<void()> captured,
                 std::function<void(bool)> result) {
                CaptureUtil::SaveToGallery(target, fileName, std::move(captured), std::move(result));
              })
      .Static("SaveImageToGallery",
              [](std::string bytes, std::string album, std::string fileName, std::function<void(bool)> result) {
                return CaptureUtil::SaveImageToGallery(std::vector<uint8_t>(bytes.begin(), bytes.end()), album,
                                                       fileName, std::move(result));
              })
      .Static("EmptyHook", &CaptureUtil::EmptyHook)
      .Static("GetSharedText", [] { return CaptureUtil::SharedText(); })
      .Static("SetSharedText", [](std::string text) { CaptureUtil::SetSharedText(std::move(text)); });
  using ui::CopyTextOnClick;
  using Copied = CopyTextOnClick::CopiedEvent;
  Class<Copied>(L, "CopyTextOnClick.CopiedEvent")
      .Constructor<>()
      .Method("AddListener", [](Copied& e, std::function<void(std::string)> fn) { return e.AddListener(std::move(fn)); })
      .Method("RemoveListener", [](Copied& e, int token) { return e.RemoveListener(token); })
      .Method("Count", [](const Copied& e) { return e.listenerCount(); });
  Class<CopyTextOnClick, engine::Behaviour>(L, "CopyTextOnClick")
      .Static("Get", [](engine::Ref<engine::GameObject> go) { return go->GetComponent<CopyTextOnClick>(); })
      .Method("SetText", [](CopyTextOnClick& c, std::string text) { c.SetText(text); })
      .Property(
          "Copied", [](const CopyTextOnClick& c) { return c.GetCopiedEvent(); },
          [](CopyTextOnClick& c, std::shared_ptr<Copied> e) { c.SetCopiedEvent(std::move(e)); });
}

void Open(lua_State* L) {
  OpenSwitchRegistry(L);
  script::exports::OpenEngineExports(L);
  OpenScrollList(L);
  OpenCanvasScaler(L);
  OpenPointerRelay(L);
  OpenPointerListener(L);
  OpenClientSettings(L);
  OpenNetworkStatus(L);
  OpenIconDisplayLoader(L);
  OpenHintBinding(L);
  OpenToggleIndexSelector(L);
  OpenCapture(L);
  using ui::UIColors;
  Class<UIColors>(L, "UIColors")
      .Constant("PrimaryBlue", UIColors::PrimaryBlue)
      .Constant("AlertRed", UIColors::AlertRed)
      .Constant("White", UIColors::White)
      .Constant("Red", UIColors::Red)
      .Constant("Green", UIColors::Green)
      .Constant("HiddenPosition", UIColors::HiddenPosition)
      .Constant("MutedBlue", UIColors::MutedBlue)
      .Constant("AlertRed2", UIColors::AlertRed2)
      .Constant("Gold", UIColors::Gold);
  Class<ui::AlertQueue>(L, "AlertQueue")
      .Static("GetInstance", [] { return &ui::AlertQueue::GetInstance(); })
      .Method("Show", [](ui::AlertQueue& q, Rest rest) { Show(q, rest); })
      .Method("CloseCurrent", [](ui::AlertQueue& q) { q.CloseCurrent(); })
      .Method("Count", [](const ui::AlertQueue& q) { return q.Count(); });
  Class<ui::ViewManager>(L, "ViewManager")
      .Static("GetInstance", [] { return &ui::ViewManager::GetInstance(); })
      .Method("RefreshView", [](ui::ViewManager& m, std::string name) { m.RefreshView(name); })
      .Method("PreloadViews", [](ui::ViewManager& m, int kind) { m.PreloadViews(kind); })
      // The manager is the sender; a view that is not open is ignored.
      .Method("SendToView",
              [](ui::ViewManager& m, int viewId, Rest rest) {
                m.SendToView(ViewTypeOf(viewId), true, MessageArgs(rest.values, 0));
              })
      // The same with the caller's choice: false raises when the view is not open.
      .Method("SendToViewIgnoringMissing", [](ui::ViewManager& m, int viewId, bool ignoreMissing, Rest rest) {
        m.SendToView(ViewTypeOf(viewId), ignoreMissing, MessageArgs(rest.values, 0));
      });
  // The scripts set a radar chart's values; an index outside 0 to 4 is a script error.
  Class<ui::RadarChart, engine::Behaviour>(L, "RadarChart")
      .Static("Get", [](engine::Ref<engine::GameObject> go) { return go->GetComponent<ui::RadarChart>(); })
      .Method("SetValue", [](ui::RadarChart& c, int index, float value) { c.SetValue(index, value); })
      .Method("Refresh", [](ui::RadarChart& c) { c.Refresh(); });
  Class<ui::UIRoot, engine::Behaviour>(L, "UIRoot")
      .Static("GetInstance", [] { return ui::UIRoot::GetInstance(); })
      .Method("CreateLayer",
              [](ui::UIRoot& r, int id, std::string name, bool ownCanvas, bool raycaster) {
                r.CreateLayer(id, name, ownCanvas, raycaster);
              })
      .Method("ShowBlocker", [](ui::UIRoot& r, bool show) { r.ShowBlocker(show); })
      .Method("ShowMask", [](ui::UIRoot& r, bool show) { r.ShowMask(show); })
      .Method("GetTopViewName", [](ui::UIRoot& r) { return r.GetTopViewName(); })
      .Method("SetTopViewName", [](ui::UIRoot& r, std::string name) { r.SetTopViewName(name); })
      .Method("RefreshTopView", [](ui::UIRoot& r, std::string name) { r.RefreshTopView(name); })
      .Method("GetRootSize", [](const ui::UIRoot& r) { return r.GetRootSize(); })
      // Script-made screens: the prefab is placed in the layer and handed to the callback.
      .Method("LoadViewPrefab",
              [](ui::UIRoot& r, std::string prefix, std::string folder, std::string name, int layer,
                 std::function<void(engine::Ref<engine::GameObject>)> loaded) {
                if (!loaded) throw std::invalid_argument("UIRoot.LoadViewPrefab: the callback must be a function");
                r.LoadViewPrefab(prefix, folder, name, layer, loaded);
              })
      .Method("TakeOrLoadPrefab",
              [](ui::UIRoot& r, std::string prefix, std::string folder, std::string name) {
                return r.TakeOrLoadPrefab(prefix, folder, name);
              })
      .Method("PreloadView",
              [](ui::UIRoot& r, std::string prefix, std::string folder, std::string name) {
                r.PreloadView(prefix, folder, name);
              })
      .Method("AddToLayer",
              [](ui::UIRoot& r, engine::Ref<engine::GameObject> object, int layer) {
                if (!object) throw NullReferenceError("UIRoot.AddToLayer: no object");
                r.AddToLayer(object, layer);
              })
      .Property("canvasScaler", &ui::UIRoot::canvasScaler);
}

}  // namespace

void InterfaceBinding::Register() {
  static bool added = false;
  if (added) return;
  added = true;
  script::binding::OnEveryEnv(Open);
}

}  // namespace kestrel::app
