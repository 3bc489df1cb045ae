/*
 * Abstract interface between a character and whatever shows it. Calls run both ways: queries
 * return poses, bones and objects, while the notifications mostly say that something changed
 * without saying to what. An implementation therefore has to fetch the new value itself, for
 * example from the character given to Attach. Loosely typed payloads travel as std::any, which
 * keeps their types out of this header but makes both sides agree on them.
 */
#pragma once
// The presentation object bound to a character. The character tells it of
// every change the presentation follows and forwards its answers (eye pose,
// attachment points, hit parts) to game code; it never names the classes
// that implement it. The operations are in their slot order.

#include <any>
#include <cstdint>
#include <functional>
#include <span>
#include <typeinfo>
#include <vector>

#include "character/core/CharacterValues.h"
#include "core/Handler.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::net {
// Declared only, as the interface passes messages by pointer; an implementation that reads one
// must include the message header itself.
class IBattleMessage;
}

namespace kestrel::character {

// A forward declaration is enough for the pointers below and avoids an include cycle should the
// character's header need this one.
class Character;
class Equipment;

/// A bone of the view's model, as the visibility tests take it.
using BoneRef = engine::Ref<engine::Transform>;

// Everything except the destructor and OnNearMiss is pure, so a new pure operation has to be added
// to every concrete view before it can be instantiated. The trailing numbers count neither of
// those two, so they are not indexes into the compiler's virtual table.
class ICharacterView {
 public:
  // Virtual so that deleting a view through this interface runs the concrete view's destructor.
  virtual ~ICharacterView() = default;
  virtual engine::Ref<engine::Transform> GetItemRoot() = 0;                    // 0
  virtual engine::Ref<engine::GameObject> GetModelObject() = 0;                // 1
  virtual engine::Vector3 GetMarkerPoint() = 0;                                // 2
  virtual engine::Vector3 GetEyePosition() = 0;                                // 3
  virtual engine::Quaternion GetEyeRotation() = 0;                             // 4
  virtual engine::Ref<engine::GameObject> GetAttachment() = 0;                 // 5
  virtual void SetAttachment(engine::Ref<engine::GameObject> attachment) = 0;  // 6
  virtual engine::Ref<engine::Transform> GetItemRootB() = 0;                   // 7
  virtual bool IsFirstMode() = 0;                                              // 8
  virtual BoneRef GetMainBone() = 0;                                           // 9
  // A raw pointer: holding it does not keep the character alive.
  virtual Character* GetCharacter() = 0;                                       // 10
  // Returned by value, so the caller owns the list and may reorder or trim it without touching the
  // view's own. Each call hands over a fresh vector, which matters in code that runs every frame.
  virtual std::vector<BoneRef> GetBones() = 0;                                 // 11
  // The reader must name the exact stored type: std::any_cast on a value throws std::bad_any_cast
  // for any other type, and the pointer form gives null.
  virtual std::any GetInfoObject() = 0;                                        // 12
  virtual bool GetItemRenderFlag() = 0;                                        // 13
  virtual engine::Quaternion GetHoldRotation() = 0;                            // 14
  virtual void Attach(Character* character) = 0;                               // 15
  virtual void Detach() = 0;                                                   // 16
  virtual void Tick() = 0;                                                     // 17
  virtual void OnPoseSynced() = 0;                                             // 18
  // Only the state being left is passed; the state being entered must be read elsewhere. Both are
  // needed to react to a particular transition.
  virtual void OnMotionStateChanged(int32_t previous) = 0;                     // 19
  virtual void OnActionChanged() = 0;                                          // 20
  virtual void OnPositionSet() = 0;                                            // 21
  virtual void OnRotationSet() = 0;                                            // 22
  virtual void OnViewPointChanged() = 0;                                       // 23
  virtual void OnAimChanged() = 0;                                             // 24
  virtual void OnFlagCChanged() = 0;                                           // 25
  virtual void OnPlanarVectorChanged() = 0;                                    // 26
  virtual engine::Vector3 GetFocusPoint() = 0;                                 // 27
  // The payloads arrive by reference and may be temporaries built for the call, so a view that
  // needs them later must copy them.
  virtual void PlayHit(int32_t kind, const std::any& a, const std::any& b, const std::any& c) = 0;  // 28
  virtual void OnDownStarted() = 0;                                            // 29
  virtual void OnDownStartedSecond() = 0;                                      // 30
  virtual void OnRevived() = 0;                                                // 31
  virtual void OnSelectedItemChanged() = 0;                                    // 32
  // The type is a runtime argument because a virtual function cannot be a template. The result is
  // typed as the base Component, so the caller casts it to the type it asked for.
  virtual engine::Ref<engine::Component> GetPresentationComponent(const std::type_info& type) = 0;  // 33
  virtual void OnFlagAChanged() = 0;                                           // 34
  virtual void OnFlagBChanged() = 0;                                           // 35
  virtual int32_t GetHitPart(engine::Ref<engine::Component> collider) = 0;     // 36
  virtual void OnFadeChanged() = 0;                                            // 37
  virtual void PlayEffect(const std::any& a, const std::any& b) = 0;           // 38
  // Unlike most notifications, this one carries both the old and the new value, so the view can
  // compare them without keeping its own copy.
  virtual void OnDisplayPairChanged(IdPair previous, IdPair current) = 0;      // 39
  virtual bool IsHitPoint(engine::Vector3 point) = 0;                          // 40
  virtual void OnActiveItemChanged() = 0;                                      // 41
  virtual void OnItemStateChanged() = 0;                                       // 42
  virtual void OnItemBound(Equipment* item) = 0;                               // 43
  virtual void OnRemoteState() = 0;                                            // 44
  virtual void AddViewChanged(const Handler<>& handler) = 0;                   // 45
  // Removal takes a handler, not a token returned by AddViewChanged, so a subscriber must be able
  // to present its handler again.
  virtual void RemoveViewChanged(const Handler<>& handler) = 0;                // 46
  virtual void OnObjectA(const std::any& object) = 0;                          // 47
  virtual void OnObjectB(const std::any& object) = 0;                          // 48
  virtual void PlayPair(int32_t a, int32_t b) = 0;                             // 49
  /// A received shot of another player and the points where its rays ended
  /// (the character forwards every one); the view decides whether it passed
  /// close enough for a near-miss notice. Views without feedback ignore it.
  virtual void OnNearMiss(const net::IBattleMessage* shot, std::span<const engine::Vector3> endPoints) {
    (void)shot, (void)endPoints;
  }
  // The numbering resumes at 50 straight after 49, as OnNearMiss in between has no number.
  virtual void Refresh() = 0;                                                  // 50
  virtual void OnUnbound() = 0;                                                // 51
  virtual void OnSelectedItemSignal() = 0;                                     // 52
  virtual void OnShot(int32_t kind, bool local) = 0;                           // 53
  virtual void OnLeanChanged() = 0;                                            // 54
  virtual engine::Vector3 GetAuxPoint() = 0;                                   // 55
};

}  // namespace kestrel::character
