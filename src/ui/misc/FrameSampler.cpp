/*
 * Keeps one ring of values per name in a shared state built on first use. Get creates a missing
 * sample through the dictionary's factory, Add fills its accumulator, and EndFrame moves the
 * accumulators of enabled samples into their rings. Reset replaces the whole state, so a reference
 * taken from Get must not be used afterwards.
 */
#include "ui/misc/FrameSampler.h"

#include "core/FactoryDictionary.h"

namespace kestrel::ui {

namespace {
struct SamplerState {
  int nextColour = 0;
  // The factory captures this, so a state must stay where it was built; Reset makes a new object
  // instead of assigning to the old one.
  FactoryDictionary<std::string, std::shared_ptr<FrameSample>> samples{[this](const std::string& name) {
    const engine::Color colour = FrameSampler::Colours()[static_cast<size_t>(nextColour)];
    nextColour = (nextColour + 1) % static_cast<int>(FrameSampler::Colours().size());
    return std::make_shared<FrameSample>(name, colour);
  }};
};

std::unique_ptr<SamplerState>& State() {
  static std::unique_ptr<SamplerState> state = std::make_unique<SamplerState>();
  return state;
}
}  // namespace

void FrameSample::Push() {
  values_[static_cast<size_t>(write_)] = accumulator_;
  write_ = (write_ + 1) % kCapacity;
  // Equal indices mean an empty ring, so a full one gives up its oldest slot: after a push with
  // write_ 99 and oldest_ 0, write_ becomes 0 and oldest_ 1.
  if (write_ == oldest_) oldest_ = (oldest_ + 1) % kCapacity;
  accumulator_ = 0;
}

double FrameSample::Average(int n) const {
  if (n < 1) return 0;
  double sum = 0;
  int taken = 0;
  int p = write_;
  while (p != oldest_ && taken < n) {
    p = p == 0 ? kCapacity - 1 : p - 1;
    sum += values_[static_cast<size_t>(p)];
    ++taken;
  }
  return taken == 0 ? 0 : sum / taken;
}

double FrameSample::Last() const { return values_[static_cast<size_t>(write_ == 0 ? kCapacity - 1 : write_ - 1)]; }

const std::array<engine::Color, 6>& FrameSampler::Colours() {
  static const std::array<engine::Color, 6> colours{engine::Color(1, 0, 0, 1),      engine::Color(0, 1, 0, 1),
                                                    engine::Color(0, 1, 1, 1),      engine::Color(1, 0.92f, 0.016f, 1),
                                                    engine::Color(1, 0, 1, 1),      engine::Color(0, 1, 0, 1)};
  return colours;
}

FrameSample& FrameSampler::Get(const std::string& name) { return *State()->samples[name]; }

bool FrameSampler::Has(const std::string& name) { return State()->samples.ContainsKey(name); }

void FrameSampler::EndFrame() {
  for (auto& [name, sample] : State()->samples) {
    // A disabled sample keeps adding up and pushes the whole sum once it is enabled again.
    if (sample->enabled) sample->Push();
  }
}

void FrameSampler::Reset() { State() = std::make_unique<SamplerState>(); }

}  // namespace kestrel::ui
