-- A mark the scripts draw on the battle's notices view while it is up: an
-- element the layout functions make (the interface's script graphic) holding
-- the three corners of a small triangle. It goes with the view.

local NoticeMark = { say = function(text) AppLog.Notice(text) end, ViewName = "BattleNoticeView", Size = 24 }

function NoticeMark:Draw(view)
  local half = self.Size / 2
  local mark = ScriptApi.CreateRectChild(view, 0, -40, 0.5, 1, self.Size, self.Size, 0.5, 0.5, 0, 0, 0)
  mark:ClearPoints()
  mark:AddPoint(-half, -half)
  mark:AddPoint(half, -half)
  mark:AddPoint(0, half)
  self.mark = mark
  self.say(string.format("scripts: the notices view's mark is drawn: %d points, maskable %s, setting %d",
    mark.PointCount, mark.maskable and "yes" or "no", mark.Setting))
end

function NoticeMark:Tick(noticesUp)
  if noticesUp and not self.mark then
    local view = require("ViewParts").Find(self.ViewName)
    if view then self:Draw(view) end
  elseif not noticesUp and self.mark then
    local gone = ScriptApi.IsNull(self.mark)
    if not gone then ScriptApi.DestroyOwner(self.mark) end
    self.mark = nil
    self.say("scripts: the notices view's mark is gone" .. (gone and " with the view" or ""))
  end
end

return NoticeMark
