-- The match room's roster while the match is prepared: the header names both
-- sides by their keys; the player taps a teammate's row (the row lights up and
-- the player list selects that player and shows it alone), looks at it, and
-- taps it again to let go. Once the battle starts, the roster bar reads the match's values from the
-- match teams, every player's name and team code from the player index, and
-- the local player's team and pair from the running battle; it follows the
-- team registry's changes until the match's result is up.

local MatchRoom = { say = function(text) AppLog.Notice(text) end }

function MatchRoom:Reset()
  self.state, self.tapped, self.battle, self.marked = nil, nil, nil, nil
end
MatchRoom:Reset()

-- The first teammate of the report: another member of the player's own side.
function MatchRoom:Teammate(report)
  local me = PlayerData.GetPlayerId()
  for _, side in ipairs({ report.FirstSide, report.SecondSide }) do
    local ids = side and side:GetMemberIds() or {}
    local mine = false
    for _, id in ipairs(ids) do if id == me then mine = true end end
    if mine then
      for _, id in ipairs(ids) do if id ~= me then return id end end
    end
  end
end

function MatchRoom:Tap()
  local report = CurrentObjectHolder.GetReport()
  if not report then return false end
  local mate = self:Teammate(report)
  if not mate then
    self.say("scripts: the match room lists no teammate to tap")
    return true
  end
  local entry = CurrentObjectHolder.SetEntryHighlight(mate)
  MarkedPlayerSet.SetSelectedId(mate)
  -- With a player selected the list shows the selection only (its filter), until the player lets go.
  MarkedPlayerSet.SetFlag(true)
  self.tapped = mate
  self.say(string.format("scripts: the match room's header shows sides %d and %d; the player taps %s's row (lit %s, selected %d, the list's filter %s)",
    CurrentObjectHolder.GetFirstSideKey(), CurrentObjectHolder.GetSecondSideKey(), entry and entry.Name or tostring(mate),
    CurrentObjectHolder.IsEntryHighlighted(mate) and "yes" or "no", MarkedPlayerSet.GetSelectedId(),
    MarkedPlayerSet.GetFlag() and "on" or "off"))
  return true
end

function MatchRoom:Untap()
  local mate = self.tapped
  local entry = CurrentObjectHolder.ClearEntryHighlight(mate)
  MarkedPlayerSet.SetSelectedId(0)
  MarkedPlayerSet.SetFlag(false)
  self.say(string.format("scripts: the player taps %s's row again (lit %s, selected %d, the list's filter %s)",
    entry and entry.Name or tostring(mate), CurrentObjectHolder.IsEntryHighlighted(mate) and "yes" or "no",
    MarkedPlayerSet.GetSelectedId(), MarkedPlayerSet.GetFlag() and "on" or "off"))
end

function MatchRoom:ShowBattleTeams()
  local a, b = MatchTeams.GetTeamA(), MatchTeams.GetTeamB()
  if a:Count() + b:Count() == 0 then return false end
  local players = {}
  for _, team in ipairs({ a, b }) do
    for i = 0, team:Count() - 1 do
      local id = team:GetMember(i).PlayerId
      players[#players + 1] = string.format("%s (team %d)", PlayerTeamIndex.GetName(id), PlayerTeamIndex.GetTeamCode(id))
    end
  end
  -- The bar's two halves are labelled by team number and the side each plays.
  local halves = {}
  for _, team in ipairs({ a, b }) do
    halves[#halves + 1] = string.format("team %d on side %d (%d)", team.Number, team.Side, team:Count())
  end
  self.say(string.format("scripts: the battle's roster bar: match values %d/%d/%d, flag %s; players %s; its halves: %s",
    MatchTeams.GetValueA(), MatchTeams.GetValueB(), MatchTeams.GetValueC(), MatchTeams.GetFlag() and "set" or "not set",
    table.concat(players, ", "), table.concat(halves, ", ")))
  return true
end

-- Once the battle has started (its players set), the bar marks the local player's team and shows
-- the battle start's pair and the value it gives the local team.
function MatchRoom:MarkLocal()
  -- The bar's rows carry the battle's own player numbers (one byte each): the local one is lit.
  local lit
  for id = 1, 255 do
    if ScriptApi.IsLocalPlayer(id) then lit = id break end
  end
  self.say(string.format("scripts: the roster bar marks team %s as the local player's (its row: battle player %s); the start's pair %d/%d, the local team's value %d",
    ScriptApi.IsLocalTeamOne() and "1" or (ScriptApi.IsLocalTeamTwo() and "2" or "none"), tostring(lit),
    ScriptApi.GetPairValue(false), ScriptApi.GetPairValue(true), ScriptApi.GetPairValueForLocalTeam()))
end

-- While the battle runs the bar follows the team registry's changes (the battle's lists of
-- players) to draw its rows again; it lets go once the match's result is up.
function MatchRoom:Follow()
  self.following, self.changes = true, 0
  TeamRegistry.SetChangedCallback(function() self.changes = self.changes + 1 end)
end

function MatchRoom:Unfollow()
  self.following = false
  TeamRegistry.ClearChangedCallback()
  local me = PlayerData.GetPlayerId()
  local first = TeamRegistry.FindFirstListed()
  local slot = TeamRegistry.GetPlayerSlot(me)
  -- The slots are the ended battle's numbers: a later battle's player must not find them.
  TeamRegistry.ClearPlayerSlots()
  self.say(string.format("scripts: the roster bar heard %d change(s) of the team registry during the battle; the player's slot %d; the result lists %s first; the battle's slots cleared (the player's now %d)",
    self.changes, slot, first ~= 0 and TeamRegistry.GetName(first) or "nobody", TeamRegistry.GetPlayerSlot(me)))
end

-- Each assignment begins a room of its own; the player's taps come a frame apart.
function MatchRoom:Tick(match, battle, resultUp)
  local assignments = 0
  for _, name in ipairs(match.events) do if name == "MatchAssigned" then assignments = assignments + 1 end end
  if assignments > (self.assignments or 0) then
    self.assignments = assignments
    self:Reset()
  end
  if self.state == nil and assignments > 0 and CurrentObjectHolder.HasReport() then
    if self:Tap() then self.state = self.tapped and "tapped" or "done" end
  elseif self.state == "tapped" then
    self:Untap()
    self.state = "done"
  end
  if battle and battle ~= self.battle and BattleSession.IsRunning() and self:ShowBattleTeams() then
    self.battle, self.marked = battle, false
    self:Follow()
  end
  if self.following and (resultUp or not BattleSession.IsRunning()) then self:Unfollow() end
  if self.battle and not self.marked and BattleSession.IsRunning() and BattleSession.IsStarted() then
    self.marked = true
    self:MarkLocal()
  end
end

return MatchRoom
