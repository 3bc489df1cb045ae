#pragma once
// A pooled test command that writes what happens to it into a shared log:
// "x<name>" executed, "p<name>" prepared, "d<name>" disposed.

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
  void Execute() override { log_->push_back("x" + name_); }
  void PrepareReplay() override { log_->push_back("p" + name_); }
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
