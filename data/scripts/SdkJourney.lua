-- The native SDK along the player's way: the role data once signed in and in
-- the lobby, the analytics and crash-report marks at the match's assignment,
-- start and result, and a count of what the game asked of the SDK and what
-- came back. Each step runs once a run; player ids go out, tokens never.

local SdkJourney = {
  calls = {},        -- module function name -> times called
  callbacks = 0,     -- callbacks the queue delivered to the scripts
  analytics = { "BIZDATA", "FIREBASE", "APPSFLYER" },
  say = print,
}

-- Counts every module function the scripts call, in place, so that every
-- caller of the module is counted; `tick` counts the callbacks it delivers.
function SdkJourney:Attach(sdk)
  if self.attached then return end
  self.attached = true
  local names = {}
  for name, fn in pairs(sdk) do
    if type(fn) == "function" then names[#names + 1] = name end
  end
  for _, name in ipairs(names) do
    local fn = sdk[name]
    if name == "tick" then
      sdk[name] = function(...)
        local taken = fn(...)
        if taken then self.callbacks = self.callbacks + 1 end
        return taken
      end
    else
      sdk[name] = function(...)
        self.calls[name] = (self.calls[name] or 0) + 1
        return fn(...)
      end
    end
  end
end

function SdkJourney:Summary()
  local names, total = {}, 0
  for name, n in pairs(self.calls) do
    names[#names + 1] = name
    total = total + n
  end
  table.sort(names)
  return string.format("sdk: the game called %d functions %d times (%s), callbacks returned %d", #names, total,
    table.concat(names, ", "), self.callbacks)
end

function SdkJourney:Event(sdk, name, params)
  local encoded = self.Encode({ event_name = name, params = params or {} })
  for _, adapter in ipairs(self.analytics) do sdk.trisdk_cast(adapter, "CAST_COMMIT_EVENT", encoded, "") end
end

-- A small JSON writer for the flat tables these steps send.
function SdkJourney.Encode(value)
  local kind = type(value)
  if kind == "table" then
    local keys = {}
    for k in pairs(value) do keys[#keys + 1] = tostring(k) end
    table.sort(keys)
    local parts = {}
    for _, k in ipairs(keys) do
      parts[#parts + 1] = string.format("%q:%s", k, SdkJourney.Encode(value[k]))
    end
    return "{" .. table.concat(parts, ",") .. "}"
  elseif kind == "number" then
    return math.tointeger(value) and tostring(math.tointeger(value)) or string.format("%.17g", value)
  elseif kind == "boolean" then
    return tostring(value)
  end
  return '"' .. tostring(value):gsub('[%c"\\]', function(c) return string.format("\\u%04x", c:byte()) end) .. '"'
end

-- Once the SDK has started: the scripts tell the push adapter they are ready,
-- read the layer's version and the device facts the reports carry.
function SdkJourney:Started(sdk)
  if self.started then return end
  self.started = true
  sdk.trisdk_cast("FIREBASE", "CAST_LUA_INIT_FINISH", "{}", "")
  local battery = sdk.sysinfo_battery()
  local paths = sdk.sysinfo_paths()
  local inset = sdk.sysinfo_safearea_inset()
  self.say(string.format("sdk: layer %s, battery %s, time zone %s, boot %s, install %s, documents %s, inset top %s",
    tostring(sdk.sdkinfo_get_version_name("VANTELSDK")), tostring(battery and battery.level),
    tostring(sdk.sysinfo_time_zone()), tostring(sdk.sysinfo_get_boot_time()), tostring(sdk.sysinfo_get_install_time()),
    tostring(paths and paths.document_path ~= nil), tostring(inset and inset.top)))
  sdk.log('{"step":"started"}')
end

-- In the lobby with a player id: the role data goes to the reporting adapters.
function SdkJourney:Lobby(sdk, playerId)
  if self.lobbyFor == playerId then return end
  self.lobbyFor = playerId
  local role = self.Encode({ uid = tostring(playerId), player_id = tostring(playerId), server_id = "1" })
  sdk.trisdk_set_player_info("BIZDATA", role, "enter_lobby")
  sdk.trisdk_cast("BIZDATA", "CAST_UPDATE_DATA", role, "")
  sdk.trisdk_cast("CRASH_SDK", "CAST_CRASH_SDK_UPDATE_DATA", self.Encode({ player_id = tostring(playerId) }), "")
  sdk.trisdk_cast("APPSFLYER", "CAST_UPDATE_UID", self.Encode({ uid = tostring(playerId) }), "")
  self.say("sdk: role data of player " .. tostring(playerId) .. " sent to BIZDATA, CRASH_SDK and APPSFLYER")
end

-- The match's marks, in order; each once per match.
function SdkJourney:Mark(sdk, step, params)
  self.marked = self.marked or {}
  if self.marked[step] then return end
  self.marked[step] = true
  self:Event(sdk, step, params)
  sdk.trisdk_cast("CRASH_SDK", "CAST_ADD_HEADER_INFO", self.Encode({ key = "match_step", value = step }), "")
  self.say("sdk: analytics event " .. step .. " sent")
end

-- The main script's tick hands over what the flow has reached.
function SdkJourney:Tick(sdk, state)
  if state.initResult then self:Started(sdk) end
  if state.playerId and state.playerId ~= 0 then self:Lobby(sdk, state.playerId) end
  if state.assigned then self:Mark(sdk, "match_assigned") end
  if state.started then self:Mark(sdk, "match_start") end
  if state.battleStarted then self:Mark(sdk, "battle_start", { side = state.side or 0 }) end
  if state.battleRunning then self.battleRan = true end
  local battleEnded = self.battleRan and not state.battleRunning
  if battleEnded then self:Mark(sdk, "battle_end") end
  if state.result then self:Mark(sdk, "match_result", state.result) end
  -- The count goes out with the match's result, or at the battle's end when
  -- no lobby match brought the battle.
  if not self.summarised and (state.result or (battleEnded and not state.assigned)) then
    self.summarised = true
    self.say(self:Summary())
  end
end

return SdkJourney
