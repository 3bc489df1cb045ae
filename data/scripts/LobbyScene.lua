-- The lobby scene's own script: while the lobby is up it follows the debug
-- overlay's switch and its change notice (a developer build's panel flips
-- them; the lobby's debug labels follow), and stops following when the match
-- starts.

local LobbyScene = { say = function(text) AppLog.Notice(text) end, state = nil, flips = 0, notices = 0 }

function LobbyScene:Tick(signedIn, leaving)
  if not DebugOverlay or self.state == "done" then return end
  if self.state == nil and signedIn and not leaving then
    self.switchToken = DebugOverlay.add_EventA(function(on) self.flips = self.flips + 1 self.labels = on end)
    self.noticeToken = DebugOverlay.add_EventB(function() self.notices = self.notices + 1 end)
    self.labels = DebugOverlay.GetEnabled()
    self.state = "following"
  elseif self.state == "following" and leaving then
    DebugOverlay.remove_EventA(self.switchToken)
    DebugOverlay.remove_EventB(self.noticeToken)
    self.say(string.format("scripts: the lobby scene stops following the debug overlay (labels %s; switched %d time(s), %d notice(s))",
      self.labels and "on" or "off", self.flips, self.notices))
    self.state = "done"
  end
end

return LobbyScene
