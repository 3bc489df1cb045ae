-- What the player does on the contacts screen once it lists them: it accepts
-- the first new contact of the first kind (the lobby sets it answered) and
-- marks the second kind's new contacts as seen; the badges follow.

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
    self.state = "done"
  end
end

return ContactActions
