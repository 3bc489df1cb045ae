-- The room panel of a match the player's room plays: it follows the lobby's
-- changes of the members' entries in the current match's report (a member's
-- step marks its entry once, the ready states), and a result of the room's
-- kind of match that comes while no battle was played since the assignment ends
-- the match: the members listed in the result are done, and the holder shows
-- the results before the room comes back. A member leaving the room leaves the
-- report; the room's closing closes the match's views and drops the report.

local RoomMatch = { say = function(text) AppLog.Notice(text) end,
  StepTag = 1016, ReadyTag = 1037, ResultTag = 1032, LeftTag = 1007, ClosedTag = 1011, RoomKind = 1, ResultsView = 7, RoomView = 44 }

-- The current match is of the room's kind and has not ended.
function RoomMatch:InRoom()
  local current = CurrentObjectHolder.GetCurrent()
  return not self.ended and current ~= nil and math.tointeger(current:GetField0()) == self.RoomKind
end

function RoomMatch:Name(id)
  local entry = CurrentObjectHolder.FindEntry(id)
  return entry and entry.Name or tostring(id)
end

-- A member's step (field 1 true): unless the step is 1, its entry is marked once.
function RoomMatch:OnStep(message)
  if not message:GetField1() or not CurrentObjectHolder.HasReport() then return end
  local id, step = math.tointeger(message:GetField0()), math.tointeger(message:GetField2())
  if not id or not step then
    AppLog.Error("scripts: the room panel drops a step change without a member and step")
    return
  end
  local entry = CurrentObjectHolder.SetEntryFlag(id, step)
  if self:InRoom() then
    self.say(string.format("scripts: the room panel marks %s's step %d (value %d)", self:Name(id), step,
      entry and entry.Value or 0))
  end
end

-- Field 0's lowest bit: the member named by field 1 is ready, or not.
function RoomMatch:OnReady(message)
  if not self:InRoom() then return end
  local id, ready = math.tointeger(message:GetField1()), (math.tointeger(message:GetField0()) or 0) & 1 == 1
  if not id then
    AppLog.Error("scripts: the room panel drops a ready change without a member")
    return
  end
  if ready then CurrentObjectHolder.SetReady(id) else CurrentObjectHolder.ClearReady(id) end
  local entry = CurrentObjectHolder.FindEntry(id)
  self.say(string.format("scripts: the room panel shows %s %s (its entry %s)", self:Name(id),
    ready and "ready" or "not ready", entry and (entry.StateFlag and "ready" or "not ready") or "missing"))
end

function RoomMatch:OnResult(message)
  local record = message:GetField0()
  if not self:InRoom() or self.played or not record then return end
  self.ended = true
  local done = {}
  for _, value in ipairs(record:GetField2() or {}) do
    local id = math.tointeger(value)
    if id then
      CurrentObjectHolder.MarkEntryDone(id)
      local entry = CurrentObjectHolder.FindEntry(id)
      done[#done + 1] = string.format("%s (%s)", self:Name(id), entry and entry.Arrived and "done" or "not done")
    end
  end
  self.say(string.format("scripts: the room's match ends %d:%d; done: %s; sides %d and %d",
    math.tointeger(record:GetField0()) or 0, math.tointeger(record:GetField1()) or 0, table.concat(done, ", "),
    CurrentObjectHolder.GetFirstSideKey(), CurrentObjectHolder.GetSecondSideKey()))
  CurrentObjectHolder.FinishMatch()
  self.finished = true
end

-- The report of a room's match, ended or not.
function RoomMatch:RoomReport()
  local current = CurrentObjectHolder.GetCurrent()
  return current ~= nil and math.tointeger(current:GetField0()) == self.RoomKind and CurrentObjectHolder.HasReport()
end

-- A member who leaves the room (field 0) leaves the match's report.
function RoomMatch:OnLeft(message)
  if not self:RoomReport() then return end
  local id = math.tointeger(message:GetField0())
  local name = self:Name(id)
  CurrentObjectHolder.RemoveEntry(id)
  local report = CurrentObjectHolder.GetReport()
  self.say(string.format("scripts: the room panel lets %s go (its entry %s)", name,
    report:FindEntry(id) and "kept" or "gone"))
end

-- The room closes: its match's views close and the report goes.
function RoomMatch:OnClosed()
  if not self:RoomReport() then return end
  CurrentObjectHolder.CloseMatchViews()
  CurrentObjectHolder.ClearReport()
  self.say(string.format("scripts: the room closes: the match's views closed (the room view %s), the report %s",
    Views.IsVisible(self.RoomView) and "still shown" or "closed", CurrentObjectHolder.HasReport() and "kept" or "dropped"))
end

function RoomMatch:Tick(match, battle)
  if not self.listening then
    self.listening = true
    ScriptApi.AddListenerObject(self.StepTag, function(m) self:OnStep(m) end)
    ScriptApi.AddListenerObject(self.ReadyTag, function(m) self:OnReady(m) end)
    ScriptApi.AddListenerObject(self.ResultTag, function(m) self:OnResult(m) end)
    ScriptApi.AddListenerObject(self.LeftTag, function(m) self:OnLeft(m) end)
    ScriptApi.AddListenerObject(self.ClosedTag, function() self:OnClosed() end)
  end
  -- A new assignment of the room's kind opens the panel (the assignment's listeners ran already).
  local assignments = 0
  for _, name in ipairs(match.events) do if name == "MatchAssigned" then assignments = assignments + 1 end end
  if assignments > (self.assignments or 0) then
    self.assignments = assignments
    self.ended, self.played = nil, false
  end
  -- A battle loaded or running since the assignment: the match was not played in the room.
  if battle ~= self.battle or (BattleSession and BattleSession.IsRunning()) then self.played = true end
  self.battle = battle
  -- Back in the room after the results: the room view draws its entries again.
  if self.finished and Views.IsVisible(self.RoomView) and not Views.IsVisible(self.ResultsView) then
    self.finished = nil
    CurrentObjectHolder.RefreshRoomView()
    self.say("scripts: the room view is back after the match's results; it draws its entries again")
  end
end

return RoomMatch
