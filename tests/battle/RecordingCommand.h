#pragma once
// A pooled test command that writes what happens to it into a shared log:
// "x<name>" executed, "p<name>" prepared, "d<name>" disposed.
// A name starting with '!' raises in Execute and PrepareReplay, '?' in PrepareReplay only.

#include <stdexcept>
#include <string>
#include <vector>

#include "battle/commands/CommandLayers.h"

namespace kestrel::battle::testing {

class RecordingCommand final : public PooledCommand<RecordingCommand> {
 public:
  static RecordingCommand* Make(std::vector<std::string>* log, std::string name, bool recorded = true) {
    RecordingCommand* c = Get();
    c->log_ = log;
    c->name_ = std::move(name);
    c->recorded_ = recorded;
    return c;
  }
  bool IsRecorded() const override { return recorded_; }
  /// '!' names raise after logging in both steps, '?' names in PrepareReplay only.
  void Execute() override {
    log_->push_back("x" + name_);
    if (name_.rfind('!', 0) == 0) throw std::runtime_error("bad command");
  }
  void PrepareReplay() override {
    log_->push_back("p" + name_);
    if (name_.rfind('!', 0) == 0 || name_.rfind('?', 0) == 0) throw std::runtime_error("bad command");
  }
  void Dispose() override {
    log_->push_back("d" + name_);
    log_ = nullptr;
    PooledCommand::Dispose();
  }
  const std::string& Name() const { return name_; }

 private:
  std::vector<std::string>* log_ = nullptr;
  std::string name_;
  bool recorded_ = true;
};

}  // namespace kestrel::battle::testing
