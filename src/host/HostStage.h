#pragma once
// A piece of the client that the host starts, drives each frame and stops:
// the engine's frame loop, the module start-up, a loopback peer. Stages start
// in the order they were added and stop in reverse order.
#include <string>
#include <string_view>

#include "host/HostOptions.h"

namespace kestrel::host {

/// What a stage sees of the host.
class HostContext {
 public:
  virtual ~HostContext() = default;
  virtual const HostOptions& Options() const = 0;
  /// The absolute data folder, checked to exist before any stage starts.
  virtual const std::string& DataDir() const = 0;
  /// Prints one progress line ("kestrel: <line>") on standard output.
  virtual void Progress(std::string_view line) = 0;
};

/// One frame as the host measured it on the steady clock.
struct FrameInfo {
  long frame = 0;            ///< 1 for the first frame
  double deltaTime = 0;      ///< seconds since the previous frame (or the start)
  double elapsed = 0;        ///< seconds since the loop began
};

enum class FrameResult { Continue, Quit, Failed };

class HostStage {
 public:
  virtual ~HostStage() = default;
  virtual std::string Name() const = 0;
  /// Starts the stage; on failure returns false and says why in `error`.
  virtual bool Start(HostContext& context, std::string& error) = 0;
  /// Runs one frame. Quit ends the run normally; Failed ends it with `error`.
  virtual FrameResult Frame(const FrameInfo&, std::string& /*error*/) { return FrameResult::Continue; }
  /// Stops the stage; called only for stages whose Start succeeded.
  virtual void Stop() {}
};

}  // namespace kestrel::host
