-- The battle's heads-up as the voice channel drives it: while the player
-- talks in the match's voice channel the voice room reports its level, which
-- the scripts hand to the scoreboard (the player's speaking mark shows); once
-- quiet again the level goes to 0 and the mark goes. Once per battle; then a
-- look at the match's rosters, whose own side's rows offer their mute toggles.

local BattleViews = {
  say = function(text) AppLog.Notice(text) end,
  ScoreView = 2, ScoreViewName = "TeamScoreboardView", ActivityCode = 0,
  TalkLevel = "0.6", QuietLevel = "0", TalkFrames = 15,
  -- The match's rosters as the in-battle scoreboard (its display kind 1), looked at once after the voice step.
  RosterView = 31, RosterViewName = "MatchResultView", RosterLayer = 5, RosterKind = 1,
}

-- The own side's rows the in-battle scoreboard shows, those of them with their mute toggle, and the toggles on.
local function MuteToggles(view)
  local rows = view and view:Find("Rosters/Side1/Rows")
  if not rows then return 0, 0, 0 end
  local shown, toggles, on = 0, 0, 0
  for i = 0, rows.childCount - 1 do
    local row = rows:GetChild(i)
    if row.gameObject.activeSelf then
      shown = shown + 1
      local toggle = row:Find("Info/ToggleA")
      if toggle and toggle.gameObject.activeSelf then
        toggles = toggles + 1
        local onChild = toggle:Find("On")
        if onChild and onChild.gameObject.activeSelf then on = on + 1 end
      end
    end
  end
  return shown, toggles, on
end

-- The rosters' view is up for the battle's look at them (not as the match's result pages).
function BattleViews:LooksAtRosters() return self.rosters == "open" or self.rosters == "muting" end

-- The player mutes the first mate whose toggle is on; its toggle shows the change once the voice
-- module has taken it.
local function MuteFirst(view)
  local rows = view and view:Find("Rosters/Side1/Rows")
  if not rows then return false end
  for i = 0, rows.childCount - 1 do
    local row = rows:GetChild(i)
    local toggle = row.gameObject.activeSelf and row:Find("Info/ToggleA")
    local onChild = toggle and toggle.gameObject.activeSelf and toggle:Find("On")
    if onChild and onChild.gameObject.activeSelf then return Views.TapWithFinger(toggle.gameObject) end
  end
  return false
end

function BattleViews:LookAtRosters()
  if self.rosters == "done" then return end
  if self.rosters == nil then
    Views.Open(self.RosterView, self.RosterLayer, self.RosterKind)
    self.rosters = "open"
    return
  end
  local view = require("ViewParts").Find(self.RosterViewName)
  if self.rosters == "muting" then
    local _, _, on = MuteToggles(view)
    -- Put away by a tap on its backdrop, as a player does; closed directly when the tap finds none.
    local backdrop = view and view:Find("Backdrop/Click")
    local tapped = backdrop and Views.TapWithFinger(backdrop.gameObject)
    local direct = Views.IsVisible(self.RosterView)
    if direct then Views.Close(self.RosterView) end
    self.rosters = "done"
    self.say(string.format("scripts: the in-battle scoreboard's first mate on voice muted: its toggle %s (%d toggle(s) on, %d before); %s",
      on < self.onBefore and "shows off" or "still shows on", on, self.onBefore,
      (tapped and not direct) and "put away by a tap on its backdrop" or "closed directly"))
    return
  end
  local shown, toggles, on = MuteToggles(view)
  -- The tab bar's first toggle, on as the view opens, shows its on mark and hides its off mark.
  local mark = "missing"
  local onMark, offMark = view and view:Find("ToggleA/On"), view and view:Find("ToggleA/Off")
  if onMark and offMark then
    mark = (onMark.gameObject.activeSelf and "on mark shown" or "on mark hidden") .. ", " ..
      (offMark.gameObject.activeSelf and "off mark shown" or "off mark hidden")
  end
  self.say(string.format("scripts: the in-battle scoreboard lists %d of the own side, mute toggles shown %d (%d on); its first tab toggle: %s",
    shown, toggles, on, mark))
  self.onBefore = on
  if MuteFirst(view) then
    self.rosters = "muting"
    return
  end
  Views.Close(self.RosterView)
  self.rosters = "done"
end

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
    self.state, self.frames, self.rosters = nil, 0, nil
    return
  end
  if self.state == "done" then
    self:LookAtRosters()
    return
  end
  if not Views.IsVisible(self.ScoreView) then return end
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
