-- The invitations the player's contacts send: each waits in the pending list
-- (its payload the inviter's name and text, its value the inviter's id) until
-- the player answers it. The invitations screen lists them; the player
-- declines the first, then all that are left, and the lobby takes each answer.

local Invites = { InviteTag = 303, AnswerTag = 304, state = nil, answers = 0,
  say = function(text) AppLog.Notice(text) end }

function Invites.OnInvite(message)
  local record = message:GetField0()
  PendingReplyList.Set(message:GetField1(), record and (record:GetField1() .. ": " .. record:GetField4()) or "",
    record and record:GetField0() or 0)
end

function Invites.OnAnswer() Invites.answers = Invites.answers + 1 end

function Invites:List()
  local listed = {}
  for i = 0, PendingReplyList.Count() - 1 do
    local entry = PendingReplyList.GetAt(i)
    listed[#listed + 1] = string.format("%d from %d ('%s')", entry.Id, entry.Value, tostring(entry.Payload))
  end
  return table.concat(listed, ", ")
end

function Invites:Tick(signedIn)
  if self.state == nil then
    if not signedIn then return end
    ScriptApi.AddListenerObject(self.InviteTag, self.OnInvite)
    ScriptApi.AddListenerObject(self.AnswerTag, self.OnAnswer)
    self.state = "waiting"
  elseif self.state == "waiting" then
    if PendingReplyList.Count() < 2 then return end
    self.say(string.format("scripts: the invitations screen lists %d: %s", PendingReplyList.Count(), self:List()))
    local first = PendingReplyList.GetAt(0).Id
    PartyRequests.Send304(first, 0)
    self.say(string.format("scripts: the player declines invitation %d (%s); %d left: %s", first,
      PendingReplyList.TryGet(first) and "still listed" or "gone from the list", PendingReplyList.Count(), self:List()))
    self.asked = PendingReplyList.Count() + 1
    PartyRequests.Send304ForAll()
    self.say(string.format("scripts: the player declines the rest; %d invitation(s) left", PendingReplyList.Count()))
    self.state = "answered"
  elseif self.state == "answered" and self.answers >= self.asked then
    local removed = ScriptApi.RemoveListenerObject(self.InviteTag, self.OnInvite) and
      ScriptApi.RemoveListenerObject(self.AnswerTag, self.OnAnswer)
    self.say(string.format("scripts: the lobby took the %d answer(s); the invitations screen closes (its listeners %s)",
      self.answers, removed and "removed" or "not all found"))
    self.state = "done"
  end
end

return Invites
