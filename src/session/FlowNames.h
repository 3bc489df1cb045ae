#pragma once
// The eight flow-state names the session and match code compare the
// application's flow state with. The texts are the scripts' (the sample
// scripts read them through the SessionNames table): a change here is a
// change of the scripts' contract.

namespace kestrel::session {

struct FlowNames {
  static constexpr const char* kA = "Lobby";
  static constexpr const char* kB = "Login";
  static constexpr const char* kC = "Matching";
  static constexpr const char* kD = "Battle";
  static constexpr const char* kE = "Loading";
  static constexpr const char* kF = "Result";
  static constexpr const char* kG = "Replay";
  static constexpr const char* kH = "Entry";
};

}  // namespace kestrel::session
