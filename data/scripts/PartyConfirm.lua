-- The party's match confirmation: once the seated members are ready the lobby
-- sends the lists of who must confirm, which the panel loads into the confirm
-- roster; each confirmation the lobby reports lights its row, and when the
-- lobby clears the lists the match goes ahead and the panel says how many
-- confirmed.

local PartyConfirm = { ListTag = 411, listening = false, lists = 0, confirmed = {}, cleared = nil,
  say = function(text) AppLog.Notice(text) end }

local function NameOf(id)
  local cached = id and PlayerInfoCache.TryGet(id)
  return cached and cached.Name or tostring(id)
end

function PartyConfirm.OnLists(message)
  local self = PartyConfirm
  ConfirmRoster.Load(message)
  self.lists, self.confirmed = self.lists + 1, {}
  local own = {}
  for i = 0, ConfirmRoster.OwnCount() - 1 do own[#own + 1] = NameOf(ConfirmRoster.GetPlayerAt(i, true)) end
  self.say(string.format("scripts: the party's match waits for %d confirmation(s): %s on the own side (the player first), %d on the other%s",
    ConfirmRoster.Count(), table.concat(own, ", "), ConfirmRoster.OtherCount(),
    ConfirmRoster.GetPlayerAt(0, false) and "" or " (none)"))
end

-- The roster's events: a confirmation (its side and index), then the lists' clearing.
function PartyConfirm:On(name, values)
  if name == "RosterConfirmed" then
    self.confirmed[#self.confirmed + 1] = NameOf(ConfirmRoster.GetPlayerAt(values[2], values[1]))
  elseif name == "RosterClearing" then
    self.cleared = string.format("%d of %d confirmed (%s)", ConfirmRoster.GetConfirmedCount(), ConfirmRoster.Count(),
      table.concat(self.confirmed, ", "))
  end
end

function PartyConfirm:Tick(signedIn)
  if not self.listening then
    if not signedIn then return end
    self.listening = true
    ScriptApi.AddListenerObject(self.ListTag, self.OnLists)
  end
  if self.cleared then
    self.say("scripts: the lobby cleared the party's confirmations as its match goes ahead: " .. self.cleared ..
      "; the roster holds " .. ConfirmRoster.Count())
    self.cleared = nil
  end
end

return PartyConfirm
