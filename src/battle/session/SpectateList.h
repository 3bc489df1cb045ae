#pragma once
// The viewing props a team-2 player steps through (cameras of the scene), in
// prop id order, with a wrap-around next and previous that skips props that
// are gone or destroyed. Made at the battle start from the context's props
// and not refreshed: destroyed props stay and are skipped. The class
// operations are what the interface buttons and the props' step call. Main
// thread only.

#include <vector>

#include "battle/context/ContextEvent.h"
#include "battle/session/TeamList.h"
#include "ecs/PackedId.h"

namespace kestrel::battle {

class IViewingProp;

class SpectateList final : public TeamList {
 public:
  /// Every viewing prop of the running battle's context, sorted by prop id.
  SpectateList();
  explicit SpectateList(std::vector<IViewingProp*> entries);

  const std::vector<IViewingProp*>& GetEntries() const { return entries_; }
  /// The first usable entry visited from the one after `current` (step +1 or
  /// -1), `current` itself last; from the first (or last) entry when `current`
  /// is null, gone or not listed. Null when none is usable.
  IViewingProp* Select(IViewingProp* current, int step) const;
  IViewingProp* SelectNext(IViewingProp* current) const { return Select(current, +1); }
  IViewingProp* SelectPrevious(IViewingProp* current) const { return Select(current, -1); }
  /// Whether stepping from the local character's camera prop reaches another prop.
  bool HasNext() const;
  bool HasPrevious() const;
  /// Entries not destroyed.
  int CountAvailable() const;

  ContextEvent<> FirstEvent;
  ContextEvent<> SecondEvent;
  void RaiseFirstEvent() const { FirstEvent.Raise(); }
  void RaiseSecondEvent() const { SecondEvent.Raise(); }

  /// The input state's next-view, previous-view and leave-view requests.
  static void RequestNext();
  static void RequestPrevious();
  static void RequestExit();
  /// The prop being viewed: the watched player's camera prop while the
  /// spectator roster is the focus, else the local character's; none when
  /// missing or destroyed.
  static IViewingProp* GetViewedProp();
  /// Its id; 0 without one.
  static ecs::PackedId GetViewedPropId();
  /// The network id of its owner's character; 0 without a prop, owner or spawn record.
  static int GetViewedPropOwnerId();
  /// Whether the local character's camera prop is live and its own.
  static bool IsViewingOwnProp();

 private:
  std::vector<IViewingProp*> entries_;
};

}  // namespace kestrel::battle
