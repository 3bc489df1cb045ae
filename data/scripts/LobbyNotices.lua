-- The lobby's short notices: when the player leaves the settings screen
-- (which saves the settings) a timed notice says so and closes by itself.
-- The page reads the alert queue while the notice is up and once it is gone.

local LobbyNotices = { say = function(text) AppLog.Notice(text) end, state = nil, Seconds = 1.0 }

function LobbyNotices:Tick(settingsOpen)
  if self.state == nil then
    if settingsOpen then self.state = "settings" end
  elseif self.state == "settings" and not settingsOpen then
    ScriptApi.ShowTimed("Settings", "Your settings are saved", self.Seconds)
    self.queued = AlertQueue.GetInstance():Count()
    self.frames = 0
    self.state = "shown"
  elseif self.state == "shown" then
    self.frames = self.frames + 1
    if AlertQueue.GetInstance():Count() == 0 then
      self.say(string.format("scripts: the settings' notice 'Your settings are saved' was up for %d frame(s) (alerts queued %d) and closed by itself",
        self.frames, self.queued))
      self.state = "done"
    end
  end
end

return LobbyNotices
