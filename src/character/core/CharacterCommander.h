#pragma once
// The one way timed pose changes reach a character: each request first
// finishes the running blend of its channel (either record), then sends its
// command through the battle's command facade, so the session records and
// replays it. Each frame the commander advances the running blends on the
// battle session clock and sends the finish of a blend that has run its time.
// Channels, with their two records in the order they are looked at:
// position (keep, move the view point), rotation (keep, move), look (keep
// the offset, keep the aim), height (view point, state height), aim (aim
// rotation, aim offset), and the weight. Main thread only.

#include "battle/commands/Properties.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "net/battle/messages/data.gen.h"

namespace kestrel::character {

class Character;

class CharacterCommander {
 public:
  explicit CharacterCommander(Character& character) : character_(character) {}

  /// The clock of every blend: the battle manager's session's Now.
  static float GetNow();

  void BlendPositionTo(const engine::Vector3& target, float duration);
  void BlendPositionToB(const engine::Vector3& target, float duration);
  void BlendRotationTo(const engine::Quaternion& target, float duration);
  void BlendRotationToB(const engine::Quaternion& target, float duration);
  void BlendLookRotationTo(const engine::Quaternion& target, float duration);
  void BlendLookRotationToB(const engine::Quaternion& target, float duration);
  void BlendViewPointTo(const engine::Vector3& target, float duration);
  void BlendStateHeightTo(float duration, float x, float y, float z);
  void BlendStateHeightToY(float duration, float height) { BlendStateHeightTo(duration, 0, height, 0); }
  /// The aim offset.
  void BlendAimRotationTo(float duration, float x, float y, float z, float w);
  /// The aim rotation.
  void BlendAimRotationToB(float duration, float x, float y, float z, float w);

  // At once (the channel's running blend is finished first).
  /// Moves the view point with the body.
  void SetPositionTarget(const engine::Vector3& p);
  /// Keeps the view point.
  void SetPositionTargetA(const engine::Vector3& p);
  void SetRotationTarget(const engine::Quaternion& q);
  void SetRotationTargetB(const engine::Quaternion& q);
  void SetLookRotationTarget(const engine::Quaternion& q);
  void SetLookRotationTargetB(const engine::Quaternion& q);
  void SetViewPoint(const engine::Vector3& v);
  void SetStateHeight(float x, float y, float z);
  void SetStateHeightY(float height) { SetStateHeight(0, height, 0); }
  /// The aim rotation.
  void SetAimRotation(float x, float y, float z, float w);
  /// The aim offset.
  void SetAimRotationB(float x, float y, float z, float w);

  /// To 1 over the share of the duration the weight still lacks (a full weight only cancels).
  void FadeWeightIn(float duration);
  /// To 0 over the share of the duration the weight holds (no weight only cancels).
  void FadeWeightOut(float duration);
  /// Keeps a running blend to the same target that ends within the duration; else restarts.
  void BlendWeightTo(float duration, float target);
  void CancelWeightBlend();

  /// Position, rotation, look, height, aim, weight.
  void UpdateBlends();
  /// Finishes the running blends of every channel but the weight.
  void FinishBlends();
  /// Blends each channel to the preferred value the record holds (position
  /// over position B, state height over view point, ...) over its duration.
  void ApplyPoseDelta(const net::NetPoseDelta& delta);

  void CancelPositionBlend();
  void CancelRotationBlend();
  void CancelLookRotationBlend();
  void CancelHeightBlend();
  void CancelAimRotationBlend();

 private:
  template <class A, class B>
  void Cancel();
  template <class A, class B>
  void UpdateChannel();
  template <class Tag>
  void UpdateRecord();
  Character& character_;
};

}  // namespace kestrel::character
