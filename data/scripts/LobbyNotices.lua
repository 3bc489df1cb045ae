-- The lobby's short notices: when the player leaves the settings screen
-- (which saves the settings) a timed notice says so and closes by itself.
-- The page reads the alert queue while the notice is up and once it is gone,
-- and hears through the interface's top-view switches when the notice's
-- dialog comes to the top and leaves it (the switches also tell when the
-- match result pages come up). Then it asks whether to keep the match
-- reminders (two buttons) and tells the answer's outcome (one button).

local LobbyNotices = { say = function(text) AppLog.Notice(text) end, state = nil, Seconds = 1.0,
  DialogName = "AlertDialogView", ResultName = "MatchResultView", switched = nil }

function LobbyNotices:Switches()
  if self.switched or not NamedSwitchRegistry then return end
  self.switched = { on = 0, off = 0, results = 0 }
  local registry = NamedSwitchRegistry.New()
  registry:Register(self.DialogName, function(on)
    if on then
      self.switched.on = self.switched.on + 1
    elseif self.earlierDialog then
      self.earlierDialog = false  -- the dialog that was up before the notice left the top
    else
      self.switched.off = self.switched.off + 1
    end
  end)
  registry:Register(self.ResultName, function(on)
    if not on then return end
    self.switched.results = self.switched.results + 1
    self.say(string.format("scripts: the match result pages are on top (%d time(s)); the interface's top view is %s",
      self.switched.results, tostring(registry:GetCurrent())))
  end)
  self.registry = registry
end

function LobbyNotices:Tick(settingsOpen)
  self:Switches()
  if self.state == nil then
    if settingsOpen then self.state = "settings" end
  elseif self.state == "settings" and not settingsOpen then
    self.onBefore, self.offBefore = self.switched and self.switched.on or 0, self.switched and self.switched.off or 0
    -- Another dialog may still be on top (a match found meanwhile): its leave is not the notice's.
    self.earlierDialog = self.registry ~= nil and self.registry:GetCurrent() == self.DialogName
    ScriptApi.ShowTimed("Settings", "Your settings are saved", self.Seconds)
    self.queued = AlertQueue.GetInstance():Count()
    self.top = UIRoot and UIRoot.GetInstance() and UIRoot.GetInstance():GetTopViewName() or ""
    self.frames = 0
    self.state = "shown"
  elseif self.state == "shown" then
    self.frames = self.frames + 1
    if AlertQueue.GetInstance():Count() == 0 then
      local on = self.switched and self.switched.on - self.onBefore or 0
      local off = self.switched and self.switched.off - self.offBefore or 0
      self.say(string.format("scripts: the settings' notice 'Your settings are saved' was up for %d frame(s) (alerts queued %d, top view %s; its switch on %d, off %d) and closed by itself",
        self.frames, self.queued, self.top, on, off))
      self:AskReminders()
    end
  elseif self.state == "answered" then
    -- The question's answer told, with the one-button alert of the interface's queue.
    self.state = "told"
    AlertQueue.GetInstance():Show("Reminders", "You can change this in the settings", "OK", function()
      self.say("scripts: the reminders' alert closed with 'OK' after the answer '" .. tostring(self.answer) .. "'")
      self.state = "done"
    end)
  end
end

-- After the notice, a question with two buttons: whether to keep the match reminders.
function LobbyNotices:AskReminders()
  self.state = "asked"
  local function answer(label)
    return function()
      self.answer = label
      self.say("scripts: the reminders' question answered '" .. label .. "'")
      self.state = "answered"
    end
  end
  ScriptApi.ShowConfirm("Reminders", "Keep the match reminders on?", "Keep", "Not now", answer("Keep"), answer("Not now"), nil)
end

return LobbyNotices
