-- The lobby scene's own script: while the lobby is up it follows the debug
-- overlay's switch and its change notice (a developer build's panel flips
-- them; the lobby's debug labels follow) and, as the lobby's data helper, the
-- player data signals the pages raise when they change what the lobby shows;
-- it stops following when the match starts.

local LobbyScene = { say = function(text) AppLog.Notice(text) end, state = nil, flips = 0, notices = 0, signals = {} }

function LobbyScene:OnSignal(name, a, b)
  self.signals[#self.signals + 1] = string.format("%s %s/%s", tostring(name), tostring(a), tostring(b))
end

function LobbyScene:Tick(signedIn, leaving)
  if not DebugOverlay or self.state == "done" then return end
  if self.state == nil and signedIn and not leaving then
    self.switchToken = DebugOverlay.add_EventA(function(on) self.flips = self.flips + 1 self.labels = on end)
    self.noticeToken = DebugOverlay.add_EventB(function() self.notices = self.notices + 1 end)
    self.labels = DebugOverlay.GetEnabled()
    self.onSignal = function(name, a, b) self:OnSignal(name, a, b) end
    PlayerData.AddSignal(self.onSignal)
    self.state = "following"
  elseif self.state == "following" and leaving then
    -- The stage goes with the lobby scene; its team models with it.
    if TeamModelDisplay then TeamModelDisplay.Reset() end
    DebugOverlay.remove_EventA(self.switchToken)
    DebugOverlay.remove_EventB(self.noticeToken)
    PlayerData.RemoveSignal(self.onSignal)
    self.say(string.format("scripts: the lobby scene stops following the debug overlay (labels %s; switched %d time(s), %d notice(s)) and the pages' data signals (%d heard: %s)",
      self.labels and "on" or "off", self.flips, self.notices, #self.signals, table.concat(self.signals, ", ")))
    self.state = "done"
  end
end

return LobbyScene
