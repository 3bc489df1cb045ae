-- The replay views. While the replay of the player's death plays, the image
-- view names the killer over it and shows the killer's card; while the
-- battle's final kill is replayed, the track view follows it with its marker
-- where the kill happened. Each ends by itself once the replay is off the
-- screen: the image view closes, the track view finishes (its skip goes), and
-- the scripts take it away a moment later.

local ReplayViews = {
  say = function(text) AppLog.Notice(text) end,
  ImageView = 20, TrackView = 21, Layer = 4,
  -- The final kill's replay shows the killer's death notice; a death's replay does not.
  DeathNoticeView = 34,
  Title = "The last seconds before your death: %s",
  -- Frames a finished track view stays up before the scripts close it.
  FinishedFrames = 10,
  -- Frames after which the scripts read what the open track view has driven so far.
  ProgressFrames = 5,
}

local function Over() return not BattleReplay.IsOnScreen() end

function ReplayViews:Image(onScreen, final)
  -- Once the final kill's replay was seen, a replay still on the screen is that one, with or without its notice.
  if self.image == nil and onScreen and not final and self.track == nil then
    local killer, name = BattleReplay.GetKiller(), BattleReplay.GetKillerName()
    BattleReplay.OpenImageView(self.Layer, string.format(self.Title, name), killer, Over)
    self.image = "open"
    self.say(string.format("scripts: the replay's image view opened for player %d's kill: %s", killer,
      BattleReplay.DescribeImageView()))
  elseif self.image == "open" and not Views.IsVisible(self.ImageView) then
    self.image = "closed"
    self.say("scripts: the replay's image view closed by itself as the replay left the screen")
  elseif self.image == "closed" and not onScreen then
    self.image = nil
  end
end

function ReplayViews:Track(onScreen, final)
  if self.track == nil and onScreen and final then
    local x, z = BattleReplay.GetKillX(), BattleReplay.GetKillZ()
    BattleReplay.OpenTrackView(self.Layer, BattleSession.GetNow(), BattleReplay.GetKiller(), BattleReplay.GetMode(),
      x, z, Over)
    self.track, self.frames = "open", 0
    self.say(string.format("scripts: the replay's track view follows player %d's final kill (kind %d) to (%.1f, %.1f)",
      BattleReplay.GetKiller(), BattleReplay.GetMode(), x, z))
  elseif self.track == "open" and not Views.IsVisible(self.TrackView) then
    self.track = "closed"
    self.say("scripts: the replay's track view went with the battle's views before the replay ended")
  elseif self.track == "open" and not onScreen then
    self.track, self.frames = "finished", 0
  elseif self.track == "open" then
    self.frames = self.frames + 1
    if self.frames == self.ProgressFrames then
      self.say("scripts: the replay's track view after " .. self.frames .. " frames: " .. BattleReplay.DescribeTrackView())
    end
  elseif self.track == "finished" then
    self.frames = self.frames + 1
    if self.frames < self.FinishedFrames then return end
    self:CloseTrack()
  end
end

function ReplayViews:CloseTrack()
  self.say("scripts: the replay's track view is done: " .. BattleReplay.DescribeTrackView())
  if Views.IsVisible(self.TrackView) then Views.Close(self.TrackView) end
  self.track = "closed"
end

function ReplayViews:Tick(running)
  if not running then
    -- The battle went first: what the track view drove is read before it goes with the battle.
    if self.track == "open" or self.track == "finished" then self:CloseTrack() end
    self.image, self.track = nil, nil
    return
  end
  local onScreen, final = BattleReplay.IsOnScreen(), Views.IsVisible(self.DeathNoticeView)
  self:Image(onScreen, final)
  self:Track(onScreen, final)
end

return ReplayViews
