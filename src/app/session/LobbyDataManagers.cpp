#include "app/session/LobbyDataManagers.h"

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "script/ScriptDataManagers.h"

namespace kestrel::app {

namespace {
constexpr int kLayoutEvent = 75;
}

void ContactList::ClearLists() {
  ++clears_;
  for (int entry : kCounterEntries) script::GameDataCounters::GetInstance().Mark(entry);
}

void ContactList::AddLobbyHandlers() {
  ClearLists();
  LobbyHandlerSet::AddLobbyHandlers();
}

void ContactList::RemoveLobbyHandlers() {
  ClearLists();
  LobbyHandlerSet::RemoveLobbyHandlers();
}

LayoutFiles::LayoutFiles() : handler_([this](int) { ++seen_; }) {}

void LayoutFiles::Add() {
  Remove();
  EventMessenger::AddListener<int>(EventIds::At(kLayoutEvent), handler_);
}

void LayoutFiles::Remove() { EventMessenger::RemoveListener<int>(EventIds::At(kLayoutEvent), handler_); }

void NotificationScheduler::AddLobbyHandlers() {
  LobbyHandlerSet::AddLobbyHandlers();
  countdown_ = kStartCountdown;
}

}  // namespace kestrel::app
