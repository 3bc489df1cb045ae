#pragma once
// Reference fields of scene and prefab files: a field written as a path from
// the owner's object ("." itself, "../" up, else a child path), resolved once
// the whole tree is built, so the target may come later in the file.
//
//   RefMember<BattleManager, Camera>("BattleManager", "mainCamera", &BattleManager::mainCamera);
//
// A path that leads nowhere, or to an object without the component, is logged
// and leaves the field empty; null clears it. A copy of the tree (a prefab's
// instance) takes member and list fields into its own objects. ReferenceTarget<R> says how a
// transform yields the R it points at; types that live beside the transform
// (RectTransform) specialise it.

#include <array>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/ReferenceRemaps.h"
#include "engine/SerializedFields.h"
#include "engine/Transform.h"

namespace kestrel::engine {

template <class R>
struct ReferenceTarget {
  static Ref<R> At(Transform* t) {
    if (!t) return nullptr;
    if constexpr (std::is_same_v<R, Transform>) {
      return Ref<Transform>(t);
    } else if constexpr (std::is_same_v<R, GameObject>) {
      return t->gameObject();
    } else {
      return t->gameObject()->template GetComponent<R>();
    }
  }
};

/// A reference field: the path is resolved after the build and handed to `set`.
template <class T, class R, class Set>
void RefField(const std::string& type, std::string name, Set set) {
  SerializedFields::Of<T>(type).Custom(name, [type, name, set](T& owner, const FieldValue& v) {
    if (v.IsNull()) {
      set(owner, Ref<R>());
      return true;
    }
    std::string path;
    if (!v.Get(path)) return false;
    Ref<T> self(&owner);
    SerializedFields::AfterBuild([self, path, type, name, set] {
      if (!self) return;
      Ref<R> target = ReferenceTarget<R>::At(SerializedFields::ResolvePath(*self, path));
      if (!target) {
        Debug::LogError(type + "." + name + ": no " + ComponentRegistry::NameOf(typeid(R)) + " at '" + path +
                            "' from '" + self->gameObject()->name() + "'; left empty.",
                        self.get());
      }
      set(*self, target);
    });
    return true;
  });
}

template <class T, class R>
void RefMember(const std::string& type, std::string name, Ref<R> T::*member) {
  ReferenceRemaps::Member<T, R>(name, member);
  RefField<T, R>(type, std::move(name), [member](T& o, Ref<R> r) { o.*member = r; });
}

/// A list of references, each a path from the owner; a path that leads nowhere is logged and left out.
template <class T, class R, class B>
void RefList(const std::string& type, std::string name, std::vector<Ref<R>> B::*member) {
  ReferenceRemaps::List<T, R, B>(name, member);
  SerializedFields::Of<T>(type).Custom(name, [type, name, member](T& owner, const FieldValue& v) {
    std::vector<std::string> paths;
    if (!v.Get(paths)) return false;
    Ref<T> self(&owner);
    SerializedFields::AfterBuild([self, paths, type, name, member] {
      if (!self) return;
      std::vector<Ref<R>> found;
      for (const std::string& path : paths) {
        Ref<R> r = ReferenceTarget<R>::At(SerializedFields::ResolvePath(*self, path));
        if (!r) {
          Debug::LogError(type + "." + name + ": nothing at '" + path + "' from '" +
                                      self->gameObject()->name() + "'; left out.",
                                  self.get());
          continue;
        }
        found.push_back(r);
      }
      (*self).*member = std::move(found);
    });
    return true;
  });
}

/// A fixed number of references, each a path from the owner, slot by slot: a
/// path that leads nowhere leaves its slot empty, and paths past the last slot
/// are logged and dropped.
template <class T, class R, std::size_t N>
void RefArray(const std::string& type, std::string name, std::array<Ref<R>, N> T::*member) {
  ReferenceRemaps::Add(typeid(T), name, [member](Component& c, const CloneMap& map) {
    if (T* o = dynamic_cast<T*>(&c)) {
      for (Ref<R>& r : o->*member) r = map.Remap(r);
    }
  });
  SerializedFields::Of<T>(type).Custom(name, [type, name, member](T& owner, const FieldValue& v) {
    std::vector<std::string> paths;
    if (!v.Get(paths)) return false;
    Ref<T> self(&owner);
    SerializedFields::AfterBuild([self, paths, type, name, member] {
      if (!self) return;
      std::array<Ref<R>, N> found{};
      for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i >= N) {
          Debug::LogError(type + "." + name + ": " + std::to_string(paths.size()) + " paths for " +
                              std::to_string(N) + " slots from '" + self->gameObject()->name() + "'; the rest dropped.",
                          self.get());
          break;
        }
        found[i] = ReferenceTarget<R>::At(SerializedFields::ResolvePath(*self, paths[i]));
        if (!found[i]) {
          Debug::LogError(type + "." + name + ": nothing at '" + paths[i] + "' from '" + self->gameObject()->name() +
                              "'; slot " + std::to_string(i) + " left empty.",
                          self.get());
        }
      }
      (*self).*member = found;
    });
    return true;
  });
}

}  // namespace kestrel::engine
