/*
 * Registers the two trackers with the Lua state, so scripts reach the singletons through
 * GetInstance and call them directly. Callback fields are exposed as setter methods built from one
 * template, and the tree roots as string constants, so scripts need not repeat the paths.
 */
#include "app/reddot/TrackerBinding.h"

#include <functional>

#include "app/reddot/RedDotTrackers.h"
#include "script/binding/Binding.h"

namespace kestrel::app {

namespace {

using Slot = std::function<void()> NewItemTracker::*;

// A callback field as a script property: a function, or nil to clear it.
template <Slot field>
void Assign(NewItemTracker& t, std::function<void()> fn) {
  // Every field used as the template argument gives a separate plain function that can be bound
  // like a method. An empty function clears the field, and the tracker skips empty callbacks when
  // it notifies.
  t.*field = std::move(fn);
}

}  // namespace

void OpenTrackerBinding(lua_State* L) {
  using script::binding::Class;
  // Init and Release clear the callbacks for the primary and secondary values, so scripts call
  // those two setters after Init.
  Class<NewItemTracker>(L, "NewItemTracker")
      .Static("GetInstance", [] { return &NewItemTracker::GetInstance(); })
      .Method("Init", &NewItemTracker::Init)
      .Method("Release", &NewItemTracker::Release)
      .Method("RefreshAll", &NewItemTracker::RefreshAll)
      .Method("RequestList", &NewItemTracker::RequestList)
      .Method("LoadCatalogue", &NewItemTracker::LoadCatalogue)
      .Method("IsPushed", &NewItemTracker::IsPushed)
      .Method("IsActive", &NewItemTracker::IsActive)
      .Method("GetPrimaryValue", &NewItemTracker::GetPrimaryValue)
      .Method("GetSecondaryValue", &NewItemTracker::GetSecondaryValue)
      .Method("MarkSeen", &NewItemTracker::MarkSeen)
      .Method("IsSeen", &NewItemTracker::IsSeen)
      .Method("SetPrimaryChanged", &Assign<&NewItemTracker::PrimaryChanged>)
      .Method("SetSecondaryChanged", &Assign<&NewItemTracker::SecondaryChanged>)
      .Method("SetSeenChanged", &Assign<&NewItemTracker::SeenChanged>)
      .Method("SetPushedChanged", &Assign<&NewItemTracker::PushedChanged>)
      .Method("SetActiveChanged", &Assign<&NewItemTracker::ActiveChanged>)
      .Property("ScriptValue", &NewItemTracker::ScriptValue)
      .Constant("ValueRoot", std::string(NewItemTracker::kValueRoot))
      .Constant("NewRoot", std::string(NewItemTracker::kNewRoot));
  // Init publishes no count, so a script that wants one before the first record change calls
  // Refresh.
  Class<LadderRewardTracker>(L, "LadderRewardTracker")
      .Static("GetInstance", [] { return &LadderRewardTracker::GetInstance(); })
      .Method("Init", &LadderRewardTracker::Init)
      .Method("Release", &LadderRewardTracker::Release)
      .Method("Refresh", &LadderRewardTracker::Refresh)
      .Constant("LadderRoot", std::string(LadderRewardTracker::kLadderRoot));
}

}  // namespace kestrel::app
