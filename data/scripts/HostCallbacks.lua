-- The script functions the host's panels reach through its cached callbacks: a text pushed to
-- the scripts, a flag and a state asked of them, the room's and an enumerated notice, a value
-- told when present, a second list of texts, an item button's check and use, the tester panel's
-- log count, and the calls that hand the scripts a completion to run once they are done. The
-- host caches them when the scripts are bound, so they are defined with the main chunk.

HostCallbacks = { heard = {} }

local function Hear(name, ...)
  local values = {}
  for i = 1, select("#", ...) do values[#values + 1] = tostring((select(i, ...))) end
  HostCallbacks.heard[#HostCallbacks.heard + 1] = name .. "(" .. table.concat(values, ",") .. ")"
end

-- What the host's panels were told since the last read, in order; read once.
function HostCallbacks.Take()
  local heard = HostCallbacks.heard
  HostCallbacks.heard = {}
  return heard
end

function PushText(text) Hear("text", text) end
function QueryFlag(value) Hear("flag", value) return value ~= nil and value ~= false end
function OnRoomNotify(kind, room, value) Hear("room", kind, room, value) end
function OnEnum(kind, a, b) Hear("enum", kind, a, b) end
function QueryState() Hear("state") return true end
function NotifyIfPresent(value) Hear("present", value) end
function GetStringList2() return { "Tour", "TourSkipped" } end

-- A completion is run once the asked work is done, with its answer; here the work is at once.
function CallWithCallback(value, done)
  Hear("call", value)
  if done then done(value) end
  return value
end
function CallWith3AndCallback(a, b, c, done)
  Hear("call3", a, b, c)
  if done then done(a, b, c) end
end
function CallWithCallbackOnly(done)
  Hear("call0")
  if done then done() end
end
function CallWith2Ints(a, b, done)
  Hear("call2", a, b)
  if done then done(a + b) end
end

-- An item button asks whether its item may be used before it uses it; only positive ids name items.
ItemHooks = {
  CanUseItem = function(id) return (tonumber(id) or 0) > 0 end,
  OnItemAction = function(id, action) Hear("item", id, action) end,
}

LogHooks = { OnLogCount = function(count) Hear("log", count) end }
