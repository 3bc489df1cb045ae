-- The match result pages' script side: each roster row offers the player an
-- action on another player (the scripts remember whom they have acted on, so
-- the row's button goes once it has run), the action view the registry mode's
-- button opens, the result's two lists the pages hand over to be kept, a
-- ranked match's rank detail and the battle end screen's action.

local ResultActions = { say = function(text) AppLog.Notice(text) end, acted = {}, ran = 0, kept = nil }

-- The row's button shows while this answers false.
function QueryPlayer(id)
  return ResultActions.acted[id] == true
end

function RunPlayerAction(id, action)
  if ResultActions.acted[id] then return end
  ResultActions.acted[id] = true
  ResultActions.ran = ResultActions.ran + 1
  ResultActions.say(string.format("scripts: the result page's action '%s' ran for player %s", tostring(action), tostring(id)))
end

-- stamp: the result's time text; each side an array of {id, name, score, stat1, stat2, stat3, extra}.
function SubmitResultLists(stamp, first, second, done)
  local function names(side)
    local list = {}
    for _, entry in ipairs(side or {}) do list[#list + 1] = tostring(entry[2]) .. " " .. tostring(entry[3]) end
    return table.concat(list, ", ")
  end
  ResultActions.kept = { stamp = stamp, first = first, second = second }
  ResultActions.say(string.format("scripts: the result lists kept (%s): side 1 %d (%s), side 2 %d (%s)", tostring(stamp),
    #(first or {}), names(first), #(second or {}), names(second)))
  if done then done(true) end
end

-- A ranked match's experience page: the rank reached (tier * 1000 + stars) and its stars.
function ShowRankDetail(rank, stars, done)
  ResultActions.say(string.format("scripts: the rank detail shows tier %d with %d star(s)", rank // 1000, stars))
  if done then done() end
end

-- The battle end screen's action: the scripts take a picture of the end scene
-- (the end screen keeps only its first object up meanwhile) and hand back a
-- few frames later; its badge shows until the action has run once.
ResultActions.EndActionFrames = 5
ResultActions.endRuns = 0

function GetEndActionFlag()
  return ResultActions.endRuns > 0
end

function RunEndAction(done)
  if ResultActions.endPending then return end
  ResultActions.endPending = { done = done, frames = 0 }
  ResultActions.say("scripts: the battle end screen's action takes a picture of the end scene")
end

function ResultActions:Tick()
  local pending = self.endPending
  if not pending then return end
  pending.frames = pending.frames + 1
  if pending.frames < self.EndActionFrames then return end
  self.endPending = nil
  self.endRuns = self.endRuns + 1
  self.say(string.format("scripts: the battle end screen's picture taken after %d frames (%d action(s) run)",
    pending.frames, self.endRuns))
  if pending.done then pending.done() end
end

function ResultActions:OpenActionView(layer)
  self.say("scripts: the player action view opened on layer " .. tostring(layer))
end

return ResultActions
