#pragma once
// Named per-frame values for a diagnostic graph: code adds to a name's
// accumulator during a frame, EndFrame pushes every enabled accumulator into
// its 100-entry ring, readers ask for the last value or an average of the
// latest ones. Each new name takes the next of six colours. Main thread only.

#include <array>
#include <memory>
#include <string>

#include "engine/Color.h"

namespace kestrel::ui {

class FrameSample {
 public:
  static constexpr int kCapacity = 100;

  FrameSample(std::string name, engine::Color colour) : colour(colour), name(std::move(name)) {}

  engine::Color colour;
  std::string name;
  bool enabled = true;

  void Add(double value) { accumulator_ += value; }
  /// Stores the accumulator as the newest value (the oldest is dropped when
  /// the ring is full) and starts the accumulator again at 0.
  void Push();
  /// The mean of the latest min(n, held) values; 0 for n below 1. A new
  /// sample holds one value, 0; a full ring holds 99.
  double Average(int n) const;
  /// The newest value.
  double Last() const;

 private:
  std::array<double, kCapacity> values_{};
  double accumulator_ = 0;
  int write_ = 1;
  int oldest_ = 0;
};

class FrameSampler {
 public:
  /// Red, green, cyan, yellow, magenta, green.
  static const std::array<engine::Color, 6>& Colours();
  /// The name's sample, made with the next colour when missing.
  static FrameSample& Get(const std::string& name);
  static bool Has(const std::string& name);
  static void Add(const std::string& name, double value) { Get(name).Add(value); }
  /// Every enabled sample pushes its accumulator.
  static void EndFrame();
  /// Forgets every sample and starts the colours again (tests).
  static void Reset();
};

}  // namespace kestrel::ui
