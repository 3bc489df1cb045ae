-- The scripts follow a few of the game's own events from the lobby to the
-- match's result: the scene and flow-state names, a region picked by hand,
-- the local character's held item, its map areas and position, and the
-- rounds' scores. At the result they report what they heard and let go of
-- the listeners that can be removed (the score's listener stays, muted).
local GameEvents = {
  say = function(text) AppLog.Notice(text) end,
  SceneName = 11000, FlowState = 11001, RegionPicked = 80000,
  HeldItem = 40027, MapArea = 40039, Position = 40041, Score = 20009,
}

function GameEvents:Follow()
  self.scenes, self.flows, self.items = {}, {}, {}
  self.regionPicks, self.areasIn, self.areasOut, self.positions, self.scores = 0, 0, 0, 0, 0
  self.onScene = function(name) self.scenes[#self.scenes + 1] = name ~= "" and name or "-" end
  self.onFlow = function(name) self.flows[#self.flows + 1] = name ~= "" and name or "-" end
  self.onRegion = function() self.regionPicks = self.regionPicks + 1 end
  self.onItem = function(id) if self.items[#self.items] ~= id then self.items[#self.items + 1] = id end end  -- changes only
  self.onArea = function(inside) if inside then self.areasIn = self.areasIn + 1 else self.areasOut = self.areasOut + 1 end end
  self.onPosition = function(p) self.positions = self.positions + 1 self.lastY = p.y end
  ScriptApi.AddListenerObject2(self.SceneName, self.onScene)
  ScriptApi.AddListenerObject2(self.FlowState, self.onFlow)
  ScriptApi.AddListener0(self.RegionPicked, self.onRegion)
  ScriptApi.AddListenerInt(self.HeldItem, self.onItem)
  ScriptApi.AddListenerBool(self.MapArea, self.onArea)
  ScriptApi.AddListenerVector3(self.Position, self.onPosition)
  ScriptApi.AddListenerEnumBool(self.Score, function(side, won)
    if self.state == "following" then self.scores = self.scores + 1 end
  end)
  self.state = "following"
end

function GameEvents:Report()
  local removed = 0
  for _, r in ipairs({
    ScriptApi.RemoveListenerObject2(self.SceneName, self.onScene), ScriptApi.RemoveListenerObject2(self.FlowState, self.onFlow),
    ScriptApi.RemoveListener0(self.RegionPicked, self.onRegion), ScriptApi.RemoveListenerInt(self.HeldItem, self.onItem),
    ScriptApi.RemoveListenerBool(self.MapArea, self.onArea), ScriptApi.RemoveListenerVector3(self.Position, self.onPosition),
  }) do
    if r then removed = removed + 1 end
  end
  local again = ScriptApi.RemoveListenerInt(self.HeldItem, self.onItem)
  self.say(string.format("scripts: the game's events heard by the result: scenes %s; flow states %s; region picks %d; held item changes %d (first %s); map areas entered %d, left %d; positions %d; round scores %d; %d of 6 listeners removed (a second removal %s)",
    #self.scenes > 0 and table.concat(self.scenes, " > ") or "none", #self.flows > 0 and table.concat(self.flows, " > ") or "none",
    self.regionPicks, #self.items, tostring(self.items[1] or "none"), self.areasIn, self.areasOut,
    self.positions, self.scores, removed, again and "removed another" or "found none"))
  self.state = "done"
end

-- resultUp: the match's result pages are up.
function GameEvents:Tick(resultUp)
  if self.state == "done" then return end
  if self.state == nil then self:Follow() end
  if resultUp then self:Report() end
end

return GameEvents
