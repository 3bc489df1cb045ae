#pragma once
// What the battle session and its timeline see of a command: a change of
// battle state that can be applied, taken back and applied again by a replay.

#include <string>

namespace kestrel::battle {

class ITimelineCommand {
 public:
  virtual ~ITimelineCommand() = default;
  /// Whether the command stays in the history after it runs (only those can be replayed).
  virtual bool IsRecorded() const = 0;
  /// The session time stamped on the command; -1 when not stamped.
  virtual float GetTime() const = 0;
  virtual void SetTime(float time) = 0;
  virtual void Execute() = 0;
  /// Takes the command's effect back so that a replay can execute it again.
  virtual void PrepareReplay() = 0;
  /// Ends the command's use and returns it to its pool; nobody touches it afterwards.
  virtual void Dispose() = 0;
  /// The command's type, for messages.
  virtual std::string Describe() const = 0;
  /// The whole object the command acts on through a plain pointer (its most
  /// derived address, taken when the command was filled); null when it acts
  /// through ids or messages only.
  virtual const void* GetTargetObject() const { return nullptr; }
};

}  // namespace kestrel::battle
