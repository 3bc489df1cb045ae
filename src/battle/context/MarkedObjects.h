#pragma once
// What the heads-up markers ask of the objects they follow: a marked battle
// object (captions, colours, fill and its place), the networked scene objects
// and their registry, placed objects of a team, objects that carry a count,
// and the kill report the death markers hear. Main thread only.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ecs/PackedId.h"
#include "engine/Color.h"
#include "engine/Vector.h"

namespace kestrel::config {
class PhysicsObjectRow;
}

namespace kestrel::battle {

class BuffSet;

/// A battle object that carries an object marker.
class IMarkerTarget {
 public:
  virtual ~IMarkerTarget() = default;
  virtual float GetFill() const { return 0; }
  /// Plain: the marker shows its icon, not the name.
  virtual bool IsPlain() const { return true; }
  virtual bool IsActive() const = 0;
  virtual std::string GetCaption() const { return {}; }
  /// Empty: the icon image is shown instead.
  virtual std::string GetIconCaption() const { return {}; }
  virtual std::string GetCaption2() const { return {}; }
  virtual std::string GetDisplayName() const { return {}; }
  virtual engine::Color GetNameColour() const { return engine::Color::white(); }
  virtual engine::Color GetIconColour() const { return engine::Color::white(); }
  virtual engine::Vector3 GetWorldPosition() const = 0;
  /// Whether side 2 sees a marker of it (the other side sees every object).
  virtual bool IsShownToSideTwo() const { return true; }
};

/// Base of the networked scene objects; they join the registry while they live.
class SceneObject {
 public:
  virtual ~SceneObject() = default;
};

class SceneObjectRegistry {
 public:
  /// Null and a second add are ignored; Added hears each new object.
  static void Add(SceneObject* object) {
    if (!object || std::find(List().begin(), List().end(), object) != List().end()) return;
    List().push_back(object);
    for (const auto& [id, handler] : Handlers()) handler(object);
  }
  /// Removed hears each object that leaves, before it goes (markers that follow it let go).
  static void Remove(SceneObject* object) {
    if (std::erase(List(), object) == 0) return;
    const auto handlers = RemovedHandlers();
    for (const auto& [id, handler] : handlers) handler(object);
  }
  static void ForEach(const std::function<void(SceneObject*)>& action) {
    if (!action) return;
    const std::vector<SceneObject*> copy = List();
    for (SceneObject* o : copy) action(o);
  }
  static size_t Count() { return List().size(); }
  static void Clear() { List().clear(); }
  /// A handler of every added object; the id removes it.
  static int AddAddedHandler(std::function<void(SceneObject*)> handler) {
    static int next = 0;
    Handlers().emplace_back(++next, std::move(handler));
    return next;
  }
  static void RemoveAddedHandler(int id) {
    std::erase_if(Handlers(), [id](const auto& h) { return h.first == id; });
  }
  static int AddRemovedHandler(std::function<void(SceneObject*)> handler) {
    static int next = 0;
    RemovedHandlers().emplace_back(++next, std::move(handler));
    return next;
  }
  static void RemoveRemovedHandler(int id) {
    std::erase_if(RemovedHandlers(), [id](const auto& h) { return h.first == id; });
  }

 private:
  // Never destroyed: scene objects held by other statics leave the registry during the program's exit,
  // after a plain static registry would be gone.
  static std::vector<SceneObject*>& List() {
    static auto* list = new std::vector<SceneObject*>;
    return *list;
  }
  static std::vector<std::pair<int, std::function<void(SceneObject*)>>>& Handlers() {
    static auto* handlers = new std::vector<std::pair<int, std::function<void(SceneObject*)>>>;
    return *handlers;
  }
  static std::vector<std::pair<int, std::function<void(SceneObject*)>>>& RemovedHandlers() {
    static auto* handlers = new std::vector<std::pair<int, std::function<void(SceneObject*)>>>;
    return *handlers;
  }
};

/// A scene object that wants a plain screen marker at its place.
class IMarkedSceneObject {
 public:
  virtual ~IMarkedSceneObject() = default;
  virtual engine::Vector3 GetMarkerPosition() const = 0;
  /// False ends its marker.
  virtual bool IsMarked() const { return true; }
};

/// An object a player placed, marked for that player's team.
class ITeamPlacedObject {
 public:
  virtual ~ITeamPlacedObject() = default;
  virtual engine::Vector3 GetIconPosition() const = 0;
  virtual engine::Vector3 GetModelPosition() const = 0;
  virtual bool IsActive() const = 0;
  /// Its markers are removed.
  virtual bool IsGone() const = 0;
  /// The player number of its owner.
  virtual int GetTeamId() const = 0;
  virtual const config::PhysicsObjectRow* GetConfigRow() const = 0;
  /// The buffs it carries; null for none.
  virtual BuffSet* GetBuffSet() const { return nullptr; }
};

/// An object of a team that carries a count; 0 ends its marker.
class ITeamCountedObject {
 public:
  virtual ~ITeamCountedObject() = default;
  virtual ecs::PackedId GetId() const = 0;
  virtual int GetCount() const = 0;
  virtual engine::Vector3 GetPosition() const = 0;
  virtual int GetTeamId() const = 0;
};

/// A received kill: the victim's and the killer's player numbers, its kind and place.
struct KillReport {
  uint8_t victim = 0;
  uint8_t killer = 0;
  int32_t kind = 0;
  engine::Vector3 position;
};

}  // namespace kestrel::battle
