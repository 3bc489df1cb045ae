-- The lobby's first-run guide: a signed-in player whose record has no flag
-- for it yet is walked through its steps once; at its end the lobby is asked
-- to keep the flag, and the guide hears the flag change as the lobby confirms
-- it (the player's flags then hold it for the rest of the run).

local LobbyGuide = { state = nil, Flag = "LobbyGuide", Steps = 3, say = function(text) AppLog.Notice(text) end }

function LobbyGuide:Tick(signedIn)
  if self.state == nil then
    if not signedIn then return end
    local seen = PlayerFlagTable.Get(self.Flag)
    if seen > 0 then
      self.say(string.format("scripts: the lobby guide was seen before (flag %s %d)", self.Flag, seen))
      self.state = "done"
      return
    end
    self.heard = {}
    ScriptApi.AddListenerObjectLong(PlayerFlagTable.ChangedEvent(), function(name, value)
      if name == self.Flag then self.heard[#self.heard + 1] = value end
    end)
    self.step, self.state = 0, "showing"
  elseif self.state == "showing" then
    self.step = self.step + 1
    if self.step < self.Steps then return end
    LobbyRequests.Send111(self.Flag, 1)
    self.say(string.format("scripts: the lobby guide's %d step(s) shown (flag %s was %d); the lobby is asked to keep it",
      self.step, self.Flag, PlayerFlagTable.Get(self.Flag)))
    self.state = "told"
  elseif self.state == "told" and #self.heard > 0 then
    -- The player's data counts the guide's steps seen (its named value).
    PlayerData.AddNamedValue(self.Flag, self.step)
    self.say(string.format("scripts: the lobby keeps the guide's flag: %s is %d (%d change(s) heard); %d step(s) seen",
      self.Flag, PlayerFlagTable.Get(self.Flag), #self.heard, PlayerData.GetNamedValue(self.Flag)))
    self.state = "done"
  end
end

return LobbyGuide
