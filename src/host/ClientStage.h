#pragma once
// The client itself as a host stage: the engine's frame loop, the start and
// main scenes, and the module start-up that the main scene's launcher runs.
#include <memory>
#include <string>

#include "host/HostStage.h"

namespace kestrel::engine {
class Player;
}

namespace kestrel::host {

class ClientStage final : public HostStage {
 public:
  ClientStage();
  ~ClientStage() override;

  std::string Name() const override { return "client"; }
  bool Start(HostContext& context, std::string& error) override;
  FrameResult Frame(const FrameInfo& frame, std::string& error) override;
  void Stop() override;

  /// True once every module has finished its start-up.
  bool Running() const { return reportedRunning_; }

 private:
  HostContext* context_ = nullptr;
  std::unique_ptr<engine::Player> player_;
  bool reportedRunning_ = false;
  int modulesStarted_ = 0;
};

}  // namespace kestrel::host
