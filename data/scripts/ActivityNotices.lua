-- The lobby's activity notices: once the activities page has closed, the
-- queued notices pop up one after the other (the manager runs the popup of
-- each by its kind through the two functions below). The player looks at the
-- first popup and, not wanting the others, drops what is left of them; the
-- notices are switched off, and wait again, as the popup closes.

ActivityNotices = { state = nil, shown = {}, say = function(text) AppLog.Notice(text) end }

function ActivityNotices.ShowMain() ActivityNotices:Popup("the main activity") end
function ActivityNotices.ShowOther() ActivityNotices:Popup("activity " .. ActivityManager.GetRecommendedId()) end

function ActivityNotices:Popup(what)
  self.shown[#self.shown + 1] = what
end

function ActivityNotices:Tick(pageDone)
  if self.state == nil then
    if not pageDone then return end
    local queued = #(ActivityManager.GetNotices() or {})
    -- The badges as the lobby shows them beside the popups.
    ActivityManager.RefreshFlags()
    BattleScriptModule.SetHoldNotices(false)
    ActivityManager.SetNoticesEnabled(true)
    ActivityManager.ShowNextNotice()
    self.say(string.format("scripts: the lobby's activity notices: %d queued, the popup shows %s; %d left",
      queued, #self.shown > 0 and table.concat(self.shown, ", ") or "nothing", #(ActivityManager.GetNotices() or {})))
    self.state = "shown"
  elseif self.state == "shown" then
    ActivityManager.DropNotices(ActivityManager.DropOthers)
    ActivityManager.ClearNotices()
    ActivityManager.SetNoticesEnabled(false)
    BattleScriptModule.SetHoldNotices(true)
    self.say(string.format("scripts: the activity popup closes and the other notices are dropped (%d popup(s) in all, %d left, notices %s)",
      #self.shown, #(ActivityManager.GetNotices() or {}), ActivityManager.GetNoticesEnabled() and "on" or "off"))
    self.state = "done"
  end
end

return ActivityNotices
