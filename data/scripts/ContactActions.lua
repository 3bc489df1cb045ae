-- What the player does on the contacts screen once it lists them: it accepts
-- the first new contact of the first kind (the lobby sets it answered) and
-- marks the second kind's new contacts as seen; the badges follow. It opens
-- the accepted contact's card, then clears the kind it marked from the list.

local ContactActions = { state = nil, Accept = 2, SeenKind = 2, say = function(text) AppLog.Notice(text) end }

function ContactActions:FirstNew(kind)
  for _, id in ipairs(self.contacts.ids) do
    local entry = ContactList.Find(id)
    if entry and entry:GetField3() == kind and entry:GetField6() == 0 then return id, entry:GetField1() end
  end
end

function ContactActions:Tick(contacts)
  if not contacts or contacts.closed then return end
  self.contacts = contacts
  if self.state == nil and contacts.shown then
    local id, name = self:FirstNew(1)
    if id then LobbyRequests.Send502(self.Accept, id) end
    LobbyRequests.Send511(self.SeenKind)
    self.accepted = name
    self.state = "asked"
  elseif self.state == "asked" and contacts.changes and contacts.changes.marked > 0 and
      (not self.accepted or contacts.changes.changed > 0) then
    local badges = RedDotTree.GetInstance()
    self.say(string.format("scripts: the contacts screen accepted %s and marked kind %d seen (%d marked); new: %d of kind 1, %d of kind 2",
      tostring(self.accepted), self.SeenKind, #(ContactList.GetMarkedIds() or {}), badges:GetCount(ContactList.BadgeKind1),
      badges:GetCount(ContactList.BadgeKind2)))
    self:OpenCard()
  elseif self.state == "card" and self.card.shown then
    self.say(string.format("scripts: the contact card of %d shows %s (character %d); the wait closed after %s",
      self.card.id, self.card.name, self.card.character, self.card.waited and "the lobby's answer" or "nothing"))
    ScriptApi.RemoveListenerObject(self.CardTag, self.onCard)
    -- Then the player clears the kind it marked seen from the list.
    self.before = ContactList.Count()
    LobbyRequests.Send510(self.SeenKind)
    self.state = "clearing"
  elseif self.state == "clearing" and contacts.changes and contacts.changes.cleared > 0 then
    self.say(string.format("scripts: the contacts screen cleared kind %d: %d of %d contacts left; new: %d of kind 2",
      self.SeenKind, ContactList.Count(), self.before, RedDotTree.GetInstance():GetCount(ContactList.BadgeKind2)))
    self.state = "done"
  end
end

-- The player then opens the accepted contact's card: the lobby is asked for its profile while the
-- wait view shows; the card's answer ends the wait, and the card names whose it is (the holder's value).
ContactActions.CardTag = 108

function ContactActions:OpenCard()
  local id = self.accepted and self:IdOf(self.accepted)
  if not id or not LoginManager or not LobbyCallbackHolder then
    self.state = "done"
    return
  end
  self.card = { id = id, shown = false }
  self.onCard = function(message)
    local card = self.card
    if message:GetField1() ~= LobbyCallbackHolder.GetValue() then return end
    local profile, shown = message:GetField2(), message:GetField3()
    card.name = profile and ("'" .. profile:GetField0() .. "'") or ("nothing (result " .. message:GetField0() .. ")")
    card.character = shown and shown:GetField0() or 0
    LobbyCallbackHolder.RunPending()
    card.shown = true
  end
  ScriptApi.AddListenerObject(self.CardTag, self.onCard)
  LobbyCallbackHolder.SetValue(id)
  LoginManager.Send108(id, function() self.card.waited = true end)
  self.say(string.format("scripts: the player opens the contact card of %d (%s shown meanwhile)", id, tostring(Boot.lastView)))
  self.state = "card"
end

function ContactActions:IdOf(name)
  for _, id in ipairs(self.contacts.ids) do
    local entry = ContactList.Find(id)
    if entry and entry:GetField1() == name then return id end
  end
end

return ContactActions
