/*
 * Maps integer view ids to view classes and passes commands given by id to the view manager, which
 * knows views by class only. A command goes from the static facade to the installed target, which
 * looks up the class in a process-wide two-way table and calls the manager. Ids must be bound
 * before use: an id without a class throws once a manager is there to serve the command. Without a
 * target or a manager, a command returns quietly and a visibility query answers false.
 */
#include "ui/ViewCommands.h"

#include <map>
#include <unordered_map>

#include "ui/panels/hints/HintCenter.h"

namespace kestrel::ui {

namespace {
// Two indexes over the same bindings. Bind adds to both and Clear empties both, so each id in one
// has its class in the other.
struct Map {
  std::map<int, std::type_index> byId;
  std::unordered_map<std::type_index, int> byType;
};
// Built on first use and not deleted, so static initialisers and destructors elsewhere can use the
// table whatever order they run in.
Map& M() {
  static auto* m = new Map();
  return *m;
}
std::shared_ptr<ViewCommandTarget>& Target() {
  static auto* t = new std::shared_ptr<ViewCommandTarget>();
  return *t;
}
}  // namespace

ViewIdNotFoundException::ViewIdNotFoundException(int id)
    : std::invalid_argument("no view class has the view id " + std::to_string(id)) {}

ViewTypeNotMappedException::ViewTypeNotMappedException(int id)
    : std::invalid_argument("an open view's class has no view id (lookup gave " + std::to_string(id) + ")") {}

void ViewTypeMap::Bind(int id, std::type_index type) {
  if (id < kFirstId || id > kLastId) throw std::logic_error("view ids run from 0 to 47, not " + std::to_string(id));
  auto byId = M().byId.find(id);
  auto byType = M().byType.find(type);
  // Repeating the same pair is accepted. With 5 bound to A, Bind(5, A) returns, while Bind(5, B)
  // and Bind(6, A) both throw below and leave the table as it was.
  if (byId != M().byId.end() && byId->second == type) return;
  if (byId != M().byId.end() || byType != M().byType.end()) {
    throw std::logic_error("view id " + std::to_string(id) + " or its class is bound already");
  }
  // emplace rather than operator[], because std::type_index has no default constructor.
  M().byId.emplace(id, type);
  M().byType.emplace(type, id);
}

std::optional<std::type_index> ViewTypeMap::GetType(int id) {
  auto it = M().byId.find(id);
  if (it == M().byId.end()) return std::nullopt;
  return it->second;
}

int ViewTypeMap::GetId(std::type_index type) {
  auto it = M().byType.find(type);
  return it == M().byType.end() ? kAbsent : it->second;
}

void ViewTypeMap::Clear() {
  M().byId.clear();
  M().byType.clear();
}

// Callers test views_ before they come here, so an unbound id raises nothing while there is no
// manager.
std::type_index ViewCommandTarget::TypeOf(int id) {
  std::optional<std::type_index> type = ViewTypeMap::GetType(id);
  if (!type) throw ViewIdNotFoundException(id);
  return *type;
}

void ViewCommandTarget::Open(int id, int layer, bool bringToFront, const std::any& data) {
  if (!views_) return;
  views_->Open(TypeOf(id), layer, bringToFront, data);
}

void ViewCommandTarget::Hide(int id) {
  if (!views_) return;
  // Passing false keeps the manager's type check on: a class bound to an id but not registered as
  // a view type raises ViewManagerException.
  views_->Hide(TypeOf(id), false);
}

void ViewCommandTarget::HideAll(const IdFilter& filter) {
  if (!views_) return;
  if (!filter) {
    views_->HideAll(nullptr);
    return;
  }
  // typeid on the reference gives the object's own class, which must be the class that was bound.
  // The manager asks the filter about hidden views too, so even a hidden view without an id
  // throws; views handled before it stay hidden.
  views_->HideAll([filter](BaseView& view) {
    int id = ViewTypeMap::GetId(typeid(view));
    if (id == ViewTypeMap::kAbsent) throw ViewTypeNotMappedException(id);
    return filter(id);
  });
}

void ViewCommandTarget::Close(int id) {
  if (!views_) return;
  views_->Close(TypeOf(id));
}

void ViewCommandTarget::CloseAll(const IdFilter& filter) {
  if (!views_) return;
  if (!filter) {
    views_->CloseAll(nullptr);
    return;
  }
  views_->CloseAll([filter](BaseView& view) {
    int id = ViewTypeMap::GetId(typeid(view));
    // The absent test comes first, so the caller's filter is not called with kAbsent.
    return id == ViewTypeMap::kAbsent || filter(id);
  });
}

void ViewCommandTarget::Refresh(int id, bool ignoreMissing, const ViewArgs& data) {
  if (!views_) return;
  views_->SendToView(TypeOf(id), ignoreMissing, data);
}

void ViewCommandTarget::PinToFront(int id) {
  if (!views_) return;
  views_->BringToFront(TypeOf(id));
}

void ViewCommandTarget::PinToBack(int id) {
  if (!views_) return;
  views_->SendToBack(TypeOf(id));
}

bool ViewCommandTarget::IsVisible(int id) {
  if (!views_) return false;
  return views_->IsViewVisible(TypeOf(id));
}

// Replaces the shared target and drops this reference to the previous one; a null target turns the
// commands off again. GetTarget lends a plain pointer that does not keep the target alive.
void ViewCommands::SetTarget(std::shared_ptr<ViewCommandTarget> target) { Target() = std::move(target); }
ViewCommandTarget* ViewCommands::GetTarget() { return Target().get(); }

void ViewCommands::Open(int id, int layer, bool bringToFront, const std::any& data) {
  if (auto* t = GetTarget()) t->Open(id, layer, bringToFront, data);
}
void ViewCommands::Hide(int id) {
  if (auto* t = GetTarget()) t->Hide(id);
}
void ViewCommands::HideAll(const ViewCommandTarget::IdFilter& filter) {
  if (auto* t = GetTarget()) t->HideAll(filter);
}
void ViewCommands::Close(int id) {
  if (auto* t = GetTarget()) t->Close(id);
}
void ViewCommands::CloseAll() {
  // Created once and reused.
  static const ViewCommandTarget::IdFilter keep = [](int id) { return id != kKeptView; };
  // Hints are cleared before any view closes, and also when no target is installed.
  HintCenter::ClearHints(0);
  HintCenter::RemoveDefaultHandler();
  if (auto* t = GetTarget()) t->CloseAll(keep);
}
void ViewCommands::Refresh(int id, bool ignoreMissing, const ViewArgs& data) {
  if (auto* t = GetTarget()) t->Refresh(id, ignoreMissing, data);
}
void ViewCommands::PinToFront(int id) {
  if (auto* t = GetTarget()) t->PinToFront(id);
}
void ViewCommands::PinToBack(int id) {
  if (auto* t = GetTarget()) t->PinToBack(id);
}
bool ViewCommands::IsVisible(int id) {
  auto* t = GetTarget();
  return t && t->IsVisible(id);
}

}  // namespace kestrel::ui
