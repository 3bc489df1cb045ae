-- The timed activity's goals page, opened once the activities are in: it asks the lobby for the activity's task state and shows each goal's
-- progress when the answer is applied; the player switches the first goal's
-- reminder off and reads it back, and the switch is put back as the page
-- closes (the reminder is a local setting).

-- A switched reminder is a data signal for the lobby's other pages.
local ActivityGoals = { say = function(text) AppLog.Notice(text) end, state = nil, Activity = 10, Signal = "ActivityReminder" }

local function Goals(activity)
  local out = {}
  for _, task in ipairs(activity.Tasks or {}) do
    out[#out + 1] = string.format("%d %d/%d%s", task.Id, task.Done, task.Limit,
      ActivityManager.CanRedeem(activity, task) and " to complete" or "")
  end
  return table.concat(out, ", ")
end

function ActivityGoals:Open()
  ActivityManager.SetOnTaskStateChanged(function(id) self:OnTaskState(id) end)
  ActivityManager.RequestTaskState(self.Activity)
  self.state = "asked"
end

function ActivityGoals:OnTaskState(id)
  if id ~= self.Activity or self.state ~= "asked" then return end
  ActivityManager.SetOnTaskStateChanged(nil)
  local activity = ActivityManager.FindActivity(id)
  local first = activity and activity.Tasks and activity.Tasks[1]
  if not first then
    self.say(string.format("scripts: the goals page of activity %d has no goals to show", id))
    self.state = "done"
    return
  end
  local was = ActivityManager.IsReminderOn(id, first.Id)
  ActivityManager.SetReminder(id, first.Id, not was)
  PlayerData.RaiseSignal(self.Signal, id, first.Id)
  self.say(string.format("scripts: the goals page of activity %d shows %s (item 7 counted %d); goal %d's reminder switched %s (read back %s, muted %s)",
    id, Goals(activity), activity:GetItemCount(7) or 0, first.Id, was and "off" or "on",
    ActivityManager.IsReminderOn(id, first.Id) and "on" or "off", tostring(first.Muted)))
  -- The goal's card names the activity it belongs to and when that ends.
  local owner = first.Owner
  self.say(string.format("scripts: the goals page's first goal %d belongs to activity %s, which ends at %s", first.Id,
    owner and tostring(owner.Id) or "none", owner and tostring(owner.EndTime) or "no time"))
  self.kept = { task = first.Id, on = was }
  self.state = "shown"
end

function ActivityGoals:Close()
  ActivityManager.SetReminder(self.Activity, self.kept.task, self.kept.on)
  PlayerData.RaiseSignal(self.Signal, self.Activity, self.kept.task)
  self.say(string.format("scripts: the goals page closed; goal %d's reminder %s again", self.kept.task,
    ActivityManager.IsReminderOn(self.Activity, self.kept.task) and "on" or "off"))
  self.state = "done"
end

-- loaded: the lobby's activities are in; leaving: the match starts.
function ActivityGoals:Tick(loaded, leaving)
  if not ActivityManager or self.state == "done" then return end
  if self.state == nil and loaded and not leaving then
    self:Open()
  elseif self.state == "shown" and leaving then
    self:Close()
  end
end

return ActivityGoals
