#pragma once
// Timed blends of pose channels as commands. A blend command writes the
// blend's duration, from and to into the channel, starts it at the command's
// own stamp and switches blending on; the channel's owner advances it every
// frame and ends it with the stop command, which lands on the target value
// when stopped at or after the blend's end. PrepareReplay takes each back:
// the blend shows its start value again when the replay rewinds to or before
// its start, gets the previous parameters back and stops blending; a stop
// turns blending on again.
//
// One instance of each layer per channel of KESTREL_BATTLE_CHANNELS:
// BlendWeightCommand, StopWeightBlendCommand, BlendLookRotationBCommand,
// StopLookRotationBlendBCommand ...

#include <string>

#include "battle/commands/CommandLayers.h"
#include "battle/commands/CommandRecords.h"
#include "battle/commands/Properties.h"
#include "battle/session/ActiveBattle.h"

namespace kestrel::battle {

template <class T, class Target, class V>
class BlendCommand : public ValueCommand<T, Target, BlendState<V>> {
  using Base = ValueCommand<T, Target, BlendState<V>>;

 public:
  T* Init(Target* target, const V& from, const V& to, float duration) {
    return Base::Init(target, BlendState<V>{duration, from, to});
  }
  float GetPreviousStartTime() const { return previousStartTime_; }

  void Execute() override {
    Base::Execute();
    SetBlendStartTime(this->GetTime());
    SetBlending(true);
  }
  void PrepareReplay() override {
    if (ActiveBattle::Now() <= GetBlendStartTime()) ResetToBlendFrom();
    Base::PrepareReplay();
    SetBlendStartTime(previousStartTime_);
    SetBlending(false);
  }
  void Dispose() override {
    previousStartTime_ = 0;
    Base::Dispose();
  }

 protected:
  void CapturePrevious() override {
    Base::CapturePrevious();
    previousStartTime_ = GetBlendStartTime();
  }
  virtual float GetBlendStartTime() = 0;
  virtual void SetBlendStartTime(float time) = 0;
  virtual void SetBlending(bool on) = 0;
  /// Shows the channel's current start value.
  virtual void ResetToBlendFrom() = 0;

  float previousStartTime_ = 0;
};

template <class T, class Target>
class StopBlendCommand : public CharacterCommand<T, Target> {
 public:
  void Execute() override {
    SetBlending(false);
    if (ActiveBattle::Now() >= GetBlendEnd()) SnapToBlendTarget();
  }
  void PrepareReplay() override { SetBlending(true); }

 protected:
  virtual void SetBlending(bool on) = 0;
  virtual float GetBlendEnd() = 0;
  virtual void SnapToBlendTarget() = 0;
};

template <class Tag>
class ChannelBlendCommand final
    : public BlendCommand<ChannelBlendCommand<Tag>, IBlendChannel<Tag>, typename Tag::Value> {
  using V = typename Tag::Value;

 public:
  std::string Describe() const override { return std::string("Blend") + Tag::kName + "Command"; }

 protected:
  BlendState<V> GetValue() override {
    return BlendState<V>{this->target_->GetBlendDuration(Tag{}), this->target_->GetBlendFrom(Tag{}),
                         this->target_->GetBlendTo(Tag{})};
  }
  void SetValue(const BlendState<V>& state) override {
    this->target_->SetBlendDuration(Tag{}, state.Duration);
    this->target_->SetBlendFrom(Tag{}, state.From);
    this->target_->SetBlendTo(Tag{}, state.To);
  }
  float GetBlendStartTime() override { return this->target_->GetBlendStartTime(Tag{}); }
  void SetBlendStartTime(float time) override { this->target_->SetBlendStartTime(Tag{}, time); }
  void SetBlending(bool on) override { this->target_->SetBlending(Tag{}, on); }
  void ResetToBlendFrom() override { this->target_->SetVisibleValue(Tag{}, this->target_->GetBlendFrom(Tag{})); }
};

template <class Tag>
class ChannelStopBlendCommand final : public StopBlendCommand<ChannelStopBlendCommand<Tag>, IBlendChannel<Tag>> {
 public:
  std::string Describe() const override { return std::string("Stop") + Tag::kName + "BlendCommand"; }

 protected:
  void SetBlending(bool on) override { this->target_->SetBlending(Tag{}, on); }
  float GetBlendEnd() override { return this->target_->GetBlendStartTime(Tag{}) + this->target_->GetBlendDuration(Tag{}); }
  void SnapToBlendTarget() override { this->target_->SetVisibleValue(Tag{}, this->target_->GetBlendTo(Tag{})); }
};

#define KESTREL_BATTLE_BLEND_COMMANDS(Name, Type)                   \
  using Blend##Name##Command = ChannelBlendCommand<channel::Name>; \
  using Stop##Name##BlendCommand = ChannelStopBlendCommand<channel::Name>;
KESTREL_BATTLE_CHANNELS(KESTREL_BATTLE_BLEND_COMMANDS)
#undef KESTREL_BATTLE_BLEND_COMMANDS
// The B channels' stop commands under their facade names.
using StopLookRotationBlendBCommand = StopLookRotationBBlendCommand;
using StopHeightOffsetBlendBCommand = StopHeightOffsetBBlendCommand;
using StopAimRotationBlendBCommand = StopAimRotationBBlendCommand;
using StopPositionBlendBCommand = StopPositionBBlendCommand;
using StopRotationBlendBCommand = StopRotationBBlendCommand;

}  // namespace kestrel::battle
