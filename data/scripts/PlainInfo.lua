-- The lobby's plain info screen: once the settings screen is closed the
-- player looks at how a match is played (all it shows comes from its
-- prefab) for a moment, and leaves it; a match found meanwhile takes over.

local PlainInfo = {
  say = function(text) AppLog.Notice(text) end,
  View = 36, ViewName = "PlainInfoView", Layer = 10, Frames = 10,
}

local function TextOf(view, path)
  local part = view and view:Find(path)
  local text = part and part.gameObject:GetComponent("Text")
  return text and text.text or ""
end

-- settingsClosed: the lobby's settings screen was shown and is closed again; matchComing: a match was assigned.
function PlainInfo:Tick(settingsClosed, matchComing)
  if self.state == nil and settingsClosed and not matchComing then
    Views.Open(self.View, self.Layer)
    self.state, self.frames = "open", 0
    local view = require("ViewParts").Find(self.ViewName)
    self.say(string.format("scripts: the plain info screen shows '%s' (%d characters of text)", TextOf(view, "Title"),
      #TextOf(view, "Body")))
  elseif self.state == "open" then
    self.frames = self.frames + 1
    if self.frames < self.Frames and not matchComing then return end
    if Views.IsVisible(self.View) then Views.Close(self.View) end
    self.state = "done"
    self.say("scripts: the plain info screen left after " .. self.frames .. " frame(s)")
  end
end

return PlainInfo
