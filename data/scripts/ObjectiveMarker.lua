-- The battle's objective marker: while the notices view is up the scripts
-- keep a marker over the map's objective point, shown where the battle's
-- camera sees the point and hidden by scale where it does not, with an arrow
-- turned from the map's centre toward the point and the distance from the
-- battle's root. The announcer names the objective once, from the battle's
-- announcement bank. The marker goes with the battle.

local ObjectiveMarker = {
  say = function(text) AppLog.Notice(text) end,
  ViewName = "BattleNoticeView", Size = 28, ArrowSize = 12,
  -- The sample map's objective (its capture point), in world units from the map's centre.
  Point = { x = 12, y = 0, z = 16, label = "A" },
  Bank = "bank_announcer", Announcement = "objective_named", AnnouncementSeconds = 1.5,
  Near = 10, NearScale = 1.25, ReportAt = 60, SightHint = 503,
  -- The game's event of an objective point's activation: whether it is the selected one, its team and its label.
  ActivatedEvent = 40015,
}

-- The marker hears when the battle activates an objective point.
function ObjectiveMarker:Listen()
  if self.listening then return end
  self.listening = true
  ScriptApi.AddListenerBoolIntObject(self.ActivatedEvent, function(selected, team, label)
    self.say(string.format("scripts: the objective marker heard objective %s activated (team %d, %s)", label, team,
      selected and "the selected one" or "not selected"))
  end)
end

-- The arrow's angle on screen: the map's north (+z) is up, east (+x) right.
function ObjectiveMarker:Bearing(point)
  local flat = ScriptApi.Normalize(point.x, 0, point.z)
  local degrees = math.deg(ScriptApi.Atan2(flat.x, flat.z))
  local north = ScriptApi.Dot(flat.x, flat.y, flat.z, 0, 0, 1) > 0
  return degrees, north, ScriptApi.Magnitude(point.x, 0, point.z)
end

-- Where the objective's direction from the map's centre lies for the player: ahead or behind, right or left
-- of the way the battle's followed character faces.
function ObjectiveMarker:Facing(point)
  local forward = BattleScriptModule.GetFocusForward()
  local look = ScriptApi.LookRotation(forward.x, 0, forward.z, 0, 1, 0)
  local seen = ScriptApi.InverseRotate(look.x, look.y, look.z, look.w, point.x, 0, point.z)
  return seen.z >= 0, seen.x >= 0
end

function ObjectiveMarker:Make(view)
  local mark = ScriptApi.CreateRectChild(view, 0, 0, 0.5, 0.5, self.Size, self.Size, 0.5, 0.5, 0, 0, 0)
  mark:SetColor(Color.New(1, 1, 1, 1))
  local arrow = ScriptApi.CreateRectChild(mark.transform, 0, self.Size / 2, 0.5, 1, self.ArrowSize, self.ArrowSize,
    0.5, 0, 0, 0, 0)
  self.mark, self.arrow, self.frames = mark, arrow, 0
  local degrees = self:Bearing(self.Point)
  local turn = ScriptApi.Euler(0, 0, -degrees)
  ScriptApi.SetRotation(arrow.transform, turn.x, turn.y, turn.z, turn.w)
  -- The announcer's line waits in the battle's queue behind any other.
  ScriptApi.LoadSoundBank(self.Bank)
  ScriptApi.PostSoundEvent(self.Announcement, 0, self.AnnouncementSeconds)
end

function ObjectiveMarker:Follow()
  local p = self.Point
  ScriptApi.PlaceAtWorldPoint(self.mark.transform, p.x, p.y, p.z)
  local distance = ScriptApi.DistanceToBattleRoot(p.x, p.y, p.z)
  local scale = distance <= self.Near and self.NearScale or 1
  ScriptApi.SetLocalScale(self.arrow.transform, scale, scale, 1)
  self.frames = self.frames + 1
  if self.frames ~= self.ReportAt then return end
  -- By now the battle has placed the local player: the marker takes its side's colour, one blue, two red.
  local side = ScriptApi.IsLocalTeamOne() and 1 or (ScriptApi.IsLocalTeamTwo() and 2 or 0)
  if side > 0 then
    self.mark:SetColor(side == 1 and Color.New(0.3, 0.6, 1, 1) or Color.New(1, 0.3, 0.25, 1))
    self.arrow:SetColor(self.mark:GetColor())
  end
  local degrees, north, fromCentre = self:Bearing(p)
  local shown = self.mark.transform.localScale.x > 0.001
  -- The detail goes to the log's info lines only when they are kept.
  if Log.level >= 4 then Log.InfoFormat("objective marker: {0} m from the root, bearing {1}", distance, math.floor(degrees + 0.5)) end
  -- The notices view says so when the battle's camera sees the objective, and a cue sounds at it.
  if shown then
    ScriptApi.ShowHint(self.SightHint, p.label, self.mark.gameObject)
    BattleScriptModule.PlayListenerCue(p.x, p.y, p.z)
  end
  local ahead, right = self:Facing(p)
  self.say(string.format("scripts: the objective marker points at %s (%s), %d m from the battle's root and %.1f m %s of the map's centre (bearing %d), %s",
    p.label, shown and "shown" or "hidden", distance, fromCentre, north and "north" or "south", math.floor(degrees + 0.5),
    scale > 1 and "near" or "far") .. (side > 0 and string.format(", in side %d's colour", side) or ", on no side") ..
    string.format("; it lies %s and to the %s of where the player faces", ahead and "ahead" or "behind", right and "right" or "left"))
end

function ObjectiveMarker:Tick(noticesUp)
  self:Listen()
  if noticesUp and not self.mark then
    local view = require("ViewParts").Find(self.ViewName)
    if view then self:Make(view) end
  elseif noticesUp and not ScriptApi.IsNullOrGone(self.mark) then
    self:Follow()
  elseif not noticesUp and self.mark then
    if not ScriptApi.IsNull(self.mark) then ScriptApi.DestroyOwner(self.mark) end
    self.mark, self.arrow = nil, nil
    self.say("scripts: the objective marker is gone with the battle")
  end
end

return ObjectiveMarker
