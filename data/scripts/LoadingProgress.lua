-- The battle's loading as the loading view follows it: the total weight of its
-- steps when it begins, each progress report it broadcasts (event 40000) while
-- it runs, and the share last reported once every step is done. A loading that
-- a newer one replaces before it completes (the battle started again) keeps no
-- handler of the view.
local LoadingProgress = { ProgressEvent = 40000 }

function LoadingProgress:Stop()
  if self.loading and self.completed then self.loading:RemoveCompleted(self.completed) end
  if self.listener then ScriptApi.RemoveListenerFloat(self.ProgressEvent, self.listener) end
  self.completed, self.listener = nil, nil
end

function LoadingProgress:Follow(loading)
  self:Stop()
  self.loading, self.reports, self.shown = loading, 0, ""
  self.listener = function(progress)
    self.reports = self.reports + 1
    self.shown = ScriptApi.PercentText(progress)
  end
  ScriptApi.AddListenerFloat(self.ProgressEvent, self.listener)
  self.completed = loading:AddCompleted(function() self:OnCompleted(loading) end)
  AppLog.Notice(string.format("scripts: the battle's loading begins, its steps weigh %d", loading:GetTotalWeight()))
end

function LoadingProgress:OnCompleted(loading)
  if loading ~= self.loading then return end
  self.completed = nil
  local reports, shown = self.reports, self.shown
  self:Stop()
  AppLog.Notice(string.format("scripts: the battle's loading completed after %d progress report(s); the view last showed %s%%, %s%% last reported",
    reports, shown, ScriptApi.PercentText(loading:GetLastReportedProgress())))
end

return LoadingProgress
