-- The lobby pages' list-wide buttons, which the player reaches once the
-- other pages are done with their lists: the activities page's refresh (the
-- list is marked stale and asked for again; the lobby sends it anew), the
-- reminders page's sound choice, its defaults button and its clear-all, and
-- the prompt list's dismiss-all.

local PageActions = { say = function(text) AppLog.Notice(text) end, state = nil, frames = 0, WaitFrames = 120,
  Kind = 1, Sound = "chime" }

local function Rewards(entry)
  local out = {}
  for _, reward in ipairs(entry.Rewards or {}) do out[#out + 1] = reward.Id .. ":" .. reward.State end
  return table.concat(out, " ")
end

-- The page's pull to refresh: the list goes stale until the lobby's new one is in.
function PageActions:Refresh()
  ActivityManager.ResetLoaded()
  self.stale = not ActivityManager.IsLoaded()
  ActivityManager.RequestAll()
  self.state, self.frames = "refreshing", 0
end

function PageActions:Refreshed()
  local shown = {}
  for _, entry in ipairs(ActivityManager.GetSortedActivities() or {}) do
    shown[#shown + 1] = string.format("%d (%s)", entry.Id, Rewards(entry))
  end
  self.say(string.format("scripts: the activities page's refresh: the list went stale (%s); the lobby sent it again: %s",
    self.stale and "not loaded" or "still loaded", #shown > 0 and table.concat(shown, ", ") or "no activities"))
end

local function Planned()
  local requests = Notifications.requests
  return #requests, requests[#requests]
end

-- The reminders page: the player picks a sound with a badge, and the first
-- kind's reminder is planned again with it; then the defaults button and
-- the clear-all.
function PageActions:Reminders()
  local options = NotificationScheduler.GetOptions()
  local onDevice = Notifications.Count()
  options.Sound, options.Badge = self.Sound, 1
  NotificationScheduler.SetKindEnabled(self.Kind, false)
  NotificationScheduler.SetKindEnabled(self.Kind, true)
  local _, last = Planned()
  self.say(string.format("scripts: the reminders page lists %d reminder(s) on the device; the player picks the sound '%s' with a badge: kind %d's reminder '%s' planned again with sound '%s'",
    onDevice, self.Sound, self.Kind, last and last.title or "none", last and last.sound or "none"))
  options:Reset()
  self.say(string.format("scripts: the reminders page's defaults button: sound '%s', badge %d", options.Sound,
    math.tointeger(options.Badge) or 0))
  local cancelled = Notifications.cancelled
  NotificationScheduler.ClearAll()
  self.say(string.format("scripts: the player clears every reminder: %d left on the device (%d cancelled), %d planned",
    Notifications.Count(), Notifications.cancelled - cancelled, (Planned())))
end

-- The prompt list's dismiss-all: nothing is left to select.
function PageActions:Prompts()
  local text, count = TimedPromptQueue.GetCurrentText(), TimedPromptQueue.GetCurrentCount()
  TimedPromptQueue.ClearEntries()
  TimedPromptQueue.TakeHead()
  self.say(string.format("scripts: the player dismisses every prompt ('%s' x%d up): the list shows '%s' x%d",
    text, count, TimedPromptQueue.GetCurrentText(), TimedPromptQueue.GetCurrentCount()))
end

function PageActions:Tick()
  if self.state == nil then
    if not (ActivityManager and ActivityManager.IsLoaded()) then return end
    self:Refresh()
  elseif self.state == "refreshing" then
    self.frames = self.frames + 1
    if not ActivityManager.IsLoaded() then
      if self.frames < self.WaitFrames then return end
      self.say("scripts: the activities page's refresh: the lobby sent no list")
    else
      self:Refreshed()
    end
    if NotificationScheduler and rawget(_G, "Notifications") then self:Reminders() end
    if TimedPromptQueue then self:Prompts() end
    self.state = "done"
  end
end

return PageActions
