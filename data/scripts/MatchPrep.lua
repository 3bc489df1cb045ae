-- The match as the scripts follow it: when the match is assigned the player
-- joins the match's voice channel and the preparation screen follows the
-- server's steps (1016) and the loadout it offers (1023); when the match
-- starts the roster lists both sides from the team registry; the player
-- leaves the voice channel once the match's result is up.

local MatchPrep = { say = function(text) AppLog.Notice(text) end, StepTag = 1016, LoadoutTag = 1023 }

function MatchPrep:Reset()
  self.state, self.steps, self.loadoutShown, self.rosterShown = nil, {}, false, false
end
MatchPrep:Reset()

function MatchPrep:OnStep(message)
  if not message:GetField1() or message:GetField0() ~= PlayerData.GetPlayerId() then return end
  self.steps[#self.steps + 1] = math.tointeger(message:GetField2()) or message:GetField2()
end

function MatchPrep:OnLoadout(message)
  if self.loadoutShown then return end
  self.loadoutShown = true
  local weapons = {}
  for _, record in ipairs(message:GetField1() or {}) do weapons[#weapons + 1] = tostring(record:GetField0()) end
  self.say(string.format("scripts: the loadout step offers weapon(s) %s, %s chosen", table.concat(weapons, ", "),
    tostring(message:GetField0())))
end

function MatchPrep:Assigned()
  if not self.listening then
    self.listening = true
    ScriptApi.AddListenerObject(self.StepTag, function(m) self:OnStep(m) end)
    ScriptApi.AddListenerObject(self.LoadoutTag, function(m) self:OnLoadout(m) end)
  end
  VoiceChatBridge.Join()
  self.say("scripts: the match preparation joins the match's voice channel (voice " ..
    (VoiceChatBridge.IsEnabled() and "on" or "off") .. ", session " .. (VoiceChat.running and "running" or "not running") .. ")")
  self.state = "preparing"
end

-- Both sides of the match start as the team registry holds them, the local
-- player's start slot among them.
function MatchPrep:ShowRoster()
  if TeamRegistry.Count() == 0 then return end
  self.rosterShown = true
  local me = PlayerData.GetPlayerId()
  self.say(string.format("scripts: the match preparation went through step(s) %s; the roster lists %d player(s), %s %s on the first side at start slot %d",
    table.concat(self.steps, ", "), TeamRegistry.Count(), TeamRegistry.GetName(me), TeamRegistry.IsFirstSide(me) and "is" or "is not",
    TeamRegistry.GetStartSlot(me)))
end

local function Seen(events, name)
  local n = 0
  for _, e in ipairs(events) do if e == name then n = n + 1 end end
  return n
end

-- Each assignment begins a match of its own (a second match starts again).
function MatchPrep:Tick(match, resultUp)
  local assigned = Seen(match.events, "MatchAssigned")
  if assigned > (self.assignments or 0) then
    self.assignments = assigned
    self:Reset()
    self:Assigned()
  end
  if self.state == "preparing" and not self.rosterShown and Seen(match.events, "MatchStart") >= assigned then self:ShowRoster() end
  if self.state == "preparing" and resultUp then
    VoiceChatBridge.Leave()
    self.say("scripts: the match is over; the voice channel left (session " .. (VoiceChat.running and "running" or "not running") .. ")")
    self.state = "done"
  end
end

return MatchPrep
