/*
 * Holds the elements waiting for a rebuild and takes them through the layout phases as one batch.
 * PerformUpdate moves the queue into the batch, runs the phases around the marked layouts of
 * LayoutRebuilder, then reports completion to the elements still live. Because queue and batch are
 * separate, a callback may register for the next update, or unregister, while the loops run.
 */
#include "engine/ui/CanvasUpdate.h"

#include <algorithm>

#include "engine/ui/Layout.h"

namespace kestrel::engine {
namespace {

struct Registry {
  std::vector<ICanvasElement*> queue;
  std::vector<ICanvasElement*> current;  // the batch of the running update
  bool rebuilding = false;
};
Registry& State() {
  static Registry registry;
  return registry;
}

}  // namespace

bool CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(ICanvasElement* element) {
  if (!element || IsRegistered(element)) return false;
  State().queue.push_back(element);
  return true;
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(ICanvasElement* element) {
  auto& q = State().queue;
  // Erased from the queue but just nulled in the batch: an erase there would shift the indexes
  // under a running loop and make it pass over an element.
  q.erase(std::remove(q.begin(), q.end(), element), q.end());
  // One unregistered (being disabled or destroyed) while an update runs is skipped from then on.
  std::replace(State().current.begin(), State().current.end(), element, static_cast<ICanvasElement*>(nullptr));
}

bool CanvasUpdateRegistry::IsRegistered(const ICanvasElement* element) {
  const auto& q = State().queue;
  return std::find(q.begin(), q.end(), element) != q.end();
}

bool CanvasUpdateRegistry::IsRebuildingLayout() { return State().rebuilding; }

void CanvasUpdateRegistry::PerformUpdate() {
  auto& s = State();
  // A nested run would replace the batch the outer loops are still indexing.
  if (s.rebuilding) return;
  s.rebuilding = true;
  // Elements registered during the update wait for the next one.
  s.current = std::move(s.queue);
  // A moved-from vector has unspecified contents, so it is emptied explicitly.
  s.queue.clear();
  auto& batch = s.current;
  auto live = [](ICanvasElement* e) { return e && !e->IsDestroyed(); };
  auto run = [&](CanvasUpdate phase) {
    for (size_t i = 0; i < batch.size(); ++i) {
      // Tested again in each phase, since an earlier Rebuild may have unregistered or destroyed
      // this element.
      if (live(batch[i])) batch[i]->Rebuild(phase);
    }
  };
  run(CanvasUpdate::Prelayout);
  LayoutRebuilder::RebuildMarked();
  run(CanvasUpdate::Layout);
  run(CanvasUpdate::PostLayout);
  for (size_t i = 0; i < batch.size(); ++i) {
    if (live(batch[i])) batch[i]->LayoutComplete();
  }
  batch.clear();
  s.rebuilding = false;
}

void CanvasUpdateRegistry::Reset() { State() = Registry(); }

}  // namespace kestrel::engine
