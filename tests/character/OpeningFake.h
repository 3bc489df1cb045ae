/*
 * Gives the answers a test sets in public fields and counts the calls it receives. One object is
 * component, scene prop, operable target and property target, so all these roles share one state.
 * The fields don't affect each other: a refusal, busy flag or stage stays as set until a test or a
 * command writes it.
 */
#pragma once
// An operable opening the tests, benches and fuzz targets shape: a component
// (for the trigger lookups) filed as a scene prop under its id, a side by the
// eye's x (front when x >= 0), its operate point, its stage and record, and
// counts of what it is told and asked.

#include <memory>
#include <vector>

#include "battle/commands/Properties.h"
#include "battle/context/BattleObjects.h"
#include "character/OperableTargets.h"
#include "engine/Behaviour.h"

namespace kestrel::character::testing {

class Opening final : public engine::Behaviour,
                      public battle::IScenePropKey,
                      public OperableTarget,
                      public battle::IProperty<battle::prop::SetStage>,
                      public battle::IProperty<battle::prop::SetRecord> {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Opening>(*this); }
  // Agrees with the target id only while id fits 32 bits: 4294967297 gives prop id 1.
  int32_t GetPropId() const override { return static_cast<int32_t>(id); }
  int64_t GetTargetId() const override { return id; }
  int32_t GetTargetKind() const override { return kind; }
  bool IsBusy() const override { return busy; }
  // A refusal of 0 means allowed; 7 returns false with code 7. The code is written on success too,
  // as 0, and busy plays no part.
  bool CanOperate(bool, engine::Vector3, engine::Vector3, engine::Vector3, int32_t& code) const override {
    code = refusal;
    return refusal == 0;
  }
  bool CanOperateLinked(bool, engine::Vector3, engine::Vector3, engine::Vector3, int32_t& code) const override {
    code = linkedRefusal;
    return linkedRefusal == 0;
  }
  engine::Quaternion GetOperateRotation(bool) const override { return engine::Quaternion::Euler(0, 90, 0); }
  engine::Vector3 GetOperatePosition(bool) const override { return point; }
  void OnStarted(bool s) override { started.push_back(s); }
  void OnCancelled() override { ++cancelled; }
  void OnLinkedStarted() override { ++linkedStarted; }
  void OnLinkedCancelled() override { ++linkedCancelled; }
  void OnLinkedCompleted() override { ++linkedCompleted; }
  // Counts its calls although const, which is why effects is mutable.
  engine::Vector3 GetEffectPosition(bool) const override {
    ++effects;
    return point;
  }
  bool GetSide(engine::Vector3 eye) const override { return eye.x >= 0; }
  engine::Vector3 GetLookPoint(engine::Vector3) const override { return point; }
  // Returns this object itself, so a stage set through the property lands in the stage field.
  battle::IProperty<battle::prop::SetStage>* GetStageTarget() override { return this; }
  battle::IProperty<battle::prop::SetRecord>* GetRecordTarget() override { return this; }
  uint32_t Get(battle::prop::SetStage) const override { return stage; }
  void Set(battle::prop::SetStage, const uint32_t& v) override { stage = v; }
  battle::PointRecord Get(battle::prop::SetRecord) const override { return record; }
  void Set(battle::prop::SetRecord, const battle::PointRecord& v) override { record = v; }

  int64_t id = 0;
  int32_t kind = 0, refusal = 0, linkedRefusal = 0;
  bool busy = false;
  uint32_t stage = 0;
  battle::PointRecord record;
  engine::Vector3 point{0, 0, 3};
  // Keeps the flag of each OnStarted call in order, so its size is the number of starts.
  std::vector<bool> started;
  int cancelled = 0, linkedStarted = 0, linkedCancelled = 0, linkedCompleted = 0;
  mutable int effects = 0;
};

}  // namespace kestrel::character::testing
