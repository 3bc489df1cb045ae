-- The battle's heads-up as the voice channel drives it: while the player
-- talks in the match's voice channel the voice room reports its level, which
-- the scripts hand to the scoreboard (the player's speaking mark shows); once
-- quiet again the level goes to 0 and the mark goes. Once per battle.

local BattleViews = {
  say = function(text) AppLog.Notice(text) end,
  ScoreView = 2, ScoreViewName = "TeamScoreboardView", ActivityCode = 0,
  TalkLevel = "0.6", QuietLevel = "0", TalkFrames = 15,
}

-- How many of the own side's rows show their speaking mark.
local function SpeakingMarks(view)
  local own = view and view:Find("Own")
  if not own then return 0 end
  local shown = 0
  for i = 0, own.childCount - 1 do
    local mark = own:GetChild(i):Find("Activity")
    if mark and mark.localScale.x > 0 then shown = shown + 1 end
  end
  return shown
end

function BattleViews:Report(level)
  local me = PlayerData.GetPlayerId()
  ViewManager.GetInstance():SendToView(self.ScoreView, self.ActivityCode, tostring(me), level)
  return SpeakingMarks(require("ViewParts").Find(self.ScoreViewName))
end

function BattleViews:Tick(running)
  if not running then
    self.state, self.frames = nil, 0
    return
  end
  if self.state == "done" or not Views.IsVisible(self.ScoreView) then return end
  if self.state == nil then
    self.talking = self:Report(self.TalkLevel)
    self.state, self.frames = "talking", 0
  elseif self.state == "talking" then
    self.frames = self.frames + 1
    if self.frames < self.TalkFrames then return end
    local quiet = self:Report(self.QuietLevel)
    self.state = "done"
    self.say(string.format("scripts: the voice channel's level on the scoreboard: %d row(s) marked speaking at %s, %d at %s",
      self.talking, self.TalkLevel, quiet, self.QuietLevel))
  end
end

return BattleViews
