-- The match as the scripts follow it: when the match is assigned the player
-- joins the match's voice channel and the preparation screen follows the
-- server's steps (1016) and the loadout it offers (1023); when the match
-- starts the roster lists both sides from the team registry; the player
-- leaves the voice channel once the match's result is up.

local MatchPrep = { say = function(text) AppLog.Notice(text) end, StepTag = 1016, LoadoutTag = 1023 }

function MatchPrep:Reset()
  self.state, self.steps, self.loadoutShown, self.rosterShown, self.countdown, self.other = nil, {}, false, false, nil, nil
end
MatchPrep:Reset()

-- The last step of the preparation: a member who reaches it is done preparing.
MatchPrep.LastStep = 4

function MatchPrep:OnStep(message)
  if not message:GetField1() then return end
  local step = math.tointeger(message:GetField2()) or message:GetField2()
  local member = math.tointeger(message:GetField0()) or message:GetField0()
  if member ~= PlayerData.GetPlayerId() then
    if step == self.LastStep and CurrentObjectHolder and CurrentObjectHolder.HasReport() then
      CurrentObjectHolder.MarkEntryDone(member)
      self.say(string.format("scripts: member %d reached the preparation's last step and is marked done", member))
    end
    return
  end
  self.steps[#self.steps + 1] = step
  if step == self.LastStep and SideValuesAsked and CurrentObjectHolder and CurrentObjectHolder.HasReport() then
    self:ConfirmSideValues()
  end
end

-- On a run that asks for it, the player's arrival at the last step confirms both sides' values in the
-- report: each member keeps the value its side holds for it, and every entry's value is known from then on.
function MatchPrep:ConfirmSideValues()
  local report = CurrentObjectHolder.GetReport()
  local function Pairs(side)
    local list = {}
    for _, id in ipairs(side and side:GetMemberIds() or {}) do list[#list + 1] = { id, side:GetMemberValue(id) } end
    return list
  end
  local first, second = Pairs(report.FirstSide), Pairs(report.SecondSide)
  -- The report gives list A to the first side only when that side's value is 1.
  if report.FirstSide and report.FirstSide.Value == 1 then
    CurrentObjectHolder.ApplyToReport(first, second)
  else
    CurrentObjectHolder.ApplyToReport(second, first)
  end
  local own = report:GetLocalEntry()
  self.say(string.format("scripts: the match's side values confirmed at the last step (%d and %d member(s)); own entry's value %s",
    #first, #second, own and tostring(own.Value) or "none"))
end

function MatchPrep:OnLoadout(message)
  if self.loadoutShown then return end
  self.loadoutShown = true
  local weapons = {}
  for _, record in ipairs(message:GetField1() or {}) do weapons[#weapons + 1] = tostring(record:GetField0()) end
  self.say(string.format("scripts: the loadout step offers weapon(s) %s, %s chosen", table.concat(weapons, ", "),
    tostring(message:GetField0())))
end

-- The preparation screen's mode button: the player asks what the mode being prepared is.
function MatchPrep:OnModeAsked(modeId)
  self.say(string.format("scripts: the match preparation's mode button asks about mode %s", tostring(math.tointeger(modeId) or modeId)))
end

function MatchPrep:Assigned()
  if not self.listening then
    self.listening = true
    ScriptApi.AddListenerObject(self.StepTag, function(m) self:OnStep(m) end)
    ScriptApi.AddListenerObject(self.LoadoutTag, function(m) self:OnLoadout(m) end)
  end
  if CurrentObjectHolder then self:ShowReport() end
  self:FollowMusic()
  VoiceChatBridge.Join()
  self.say("scripts: the match preparation joins the match's voice channel (voice " ..
    (VoiceChatBridge.IsEnabled() and "on" or "off") .. ", session " .. (VoiceChat.running and "running" or "not running") .. ")")
  self:SwitchVoice()
  self.state = "preparing"
end

-- In the match's voice channel the player switches the speaker and then the
-- microphone on (the bridge keeps them in the audio settings and tells the
-- lobby); the result puts both off again.
function MatchPrep:SwitchVoice()
  VoiceChatBridge.SetSpeaker(true)
  VoiceChatBridge.SetMicrophone(true)
  self.say("scripts: the match preparation switches the speaker and the microphone on (voice " ..
    (VoiceChatBridge.IsEnabled() and "on" or "off") .. ")")
end

-- The match screen's sound toggle shows the music the match is in: it follows
-- the music's states from the assignment to the result.
function MatchPrep:FollowMusic()
  if self.onMusic then return end
  self.music = {}
  self.onMusic = function(state) self.music[#self.music + 1] = tostring(state) end
  MusicState.AddStateChanged(self.onMusic)
end

function MatchPrep:StopMusic()
  if not self.onMusic then return end
  local removed = MusicState.RemoveStateChanged(self.onMusic)
  self.say(string.format("scripts: the match's music went through state(s) %s, now %d (its follower %s)",
    #self.music > 0 and table.concat(self.music, ", ") or "none", MusicState.GetState(), removed and "removed" or "not found"))
  self.onMusic = nil
end

-- The preparation screen's header: the assignment's report as the current
-- match holder keeps it (the kind, the countdown, both sides with their
-- members and values, the own entry, and which of the offered choices are open).
function MatchPrep:ShowReport()
  local report = CurrentObjectHolder.GetReport()
  if not report then
    self.say("scripts: the match preparation has no match report to show")
    return
  end
  local function Side(side)
    if not side then return "none" end
    local members = {}
    for _, id in ipairs(side:GetMemberIds()) do
      local entry = report:FindEntry(id)
      members[#members + 1] = string.format("%s %d", entry and entry.Name or tostring(id), side:GetMemberValue(id))
    end
    return string.format("status %d value %d (%s)", side.Status, side.Value, table.concat(members, ", "))
  end
  -- The first other player of the report, whom the player mutes on the roster.
  local me = PlayerData.GetPlayerId()
  for _, side in ipairs({ report.FirstSide, report.SecondSide }) do
    for _, id in ipairs(side and side:GetMemberIds() or {}) do
      if id ~= me and not self.other then self.other = id end
    end
  end
  local rules = MatchChoiceRules.Create(report)
  local open = {}
  for _, id in ipairs(report:GetChoiceIds()) do
    if rules:IsOpen(id) then open[#open + 1] = tostring(id) end
  end
  self:StartCountdown(math.floor(report.CountdownSeconds))
  local own, current = report:GetLocalEntry(), CurrentObjectHolder.GetCurrent()
  self.say(string.format(
    "scripts: the match preparation shows match kind %d on map %d, starting in %s; side 1 %s, side 2 %s; own entry %s; first choice %d, %d more offered (%d open)",
    CurrentObjectHolder.GetMatchKind(), current and current:GetField2() or 0,
    MatchChoiceRules.FormatDuration(math.floor(report.CountdownSeconds)), Side(report.FirstSide), Side(report.SecondSide),
    own and string.format("%s (value %d%s)", own.Name, own.Value, own.Highlighted and ", highlighted" or "") or "none",
    rules.FirstChoiceId, #report:GetChoiceIds(), #open))
end

-- The header's countdown to the match runs on the server's clock; the match
-- start stops it and the roster line shows where it stood.
MatchPrep.CountdownKey = "match-prep-countdown"

function MatchPrep:StartCountdown(seconds)
  self.countdown = { ticks = 0, due = false, started = ServerTime.GetTimestamp() }
  ServerTime.AddTimer(self.CountdownKey, seconds, 1, function() self.countdown.due = true end,
    function() self.countdown.ticks = self.countdown.ticks + 1 end)
end

function MatchPrep:StopCountdown()
  if not self.countdown then return "no countdown" end
  local left = ServerTime.GetRemaining(self.CountdownKey)
  ServerTime.StopTimer(self.CountdownKey)
  local shown = self.countdown.due and "it ran out" or string.format("%d s left", left)
  return string.format("countdown stopped (%s after %d s of server time, %d tick(s))", shown,
    ServerTime.GetTimestamp() - self.countdown.started, self.countdown.ticks)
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
  if self.countdown then self.say("scripts: the match preparation's " .. self:StopCountdown()) end
  self:AdjustVoice(me)
end

-- With the roster up the player turns the match's voice down a little and mutes
-- the report's first other player (the bridge hands both to the voice chat,
-- which mutes that player in the voice SDK).
MatchPrep.VoiceVolumes = { 80, 60 }

function MatchPrep:AdjustVoice(me)
  VoiceChatBridge.SetVoiceVolumeA(self.VoiceVolumes[1])
  VoiceChatBridge.SetVoiceVolumeB(self.VoiceVolumes[2])
  local other = self.other
  local muted = other ~= nil and other ~= me
  if muted then VoiceChatBridge.SetMemberFlag(other, true) end
  self.say(string.format("scripts: the match preparation's voice volumes %s and %s; %s",
    tostring(VoiceChat.volumeA), tostring(VoiceChat.volumeB),
    muted and ("player " .. other .. " (" .. TeamRegistry.GetName(other) .. ") muted") or "nobody else listed to mute"))
  if VoiceScriptApi then
    self.say(string.format("scripts: the match's voice channel lists %d member(s)", VoiceScriptApi.VisitMembers()))
  end
end

-- The battle's roster bar reads the match teams the battle start loaded:
-- each team's side and members (the own team leads with the local player)
-- and the player index's names.
function MatchPrep:ShowBattleTeams()
  local function Members(team)
    local names = {}
    for i = 0, team:Count() - 1 do
      local member = team:GetMember(i)
      names[#names + 1] = member.Name ~= "" and member.Name or tostring(member.PlayerId)
    end
    return table.concat(names, ", ")
  end
  local a, b = MatchTeams.GetTeamA(), MatchTeams.GetTeamB()
  if a:Count() + b:Count() == 0 then return false end
  local own = PlayerTeamIndex.GetOwn()
  self.say(string.format("scripts: the battle's roster: team 1 on side %d (%s), team 2 on side %d (%s); own team %d; the index knows %d player(s), the local player as %s of team %d",
    a.Side, Members(a), b.Side, Members(b), MatchTeams.GetOwnTeam(), PlayerTeamIndex.Count(),
    own and (own.Name ~= "" and own.Name or tostring(own.PlayerId)) or "nobody", own and own.TeamCode or 0))
  return true
end

-- While the battle loads the voice SDK is told both toggles are off (the
-- player's choice stays stored); once the battle has started the stored
-- choice is handed to it again.
function MatchPrep:QuietWhileLoading(battle)
  if battle and battle ~= self.quieted and self.state == "preparing" then
    self.quieted, self.restored = battle, false
    VoiceChatBridge.PushSpeakerOff()
    VoiceChatBridge.PushMicrophoneOff()
    self.say("scripts: the battle loads; the voice toggles read off meanwhile")
  elseif self.quieted and not self.restored and BattleSession.IsRunning() and BattleSession.IsStarted() then
    self.restored = true
    VoiceChatBridge.PushSpeakerState()
    VoiceChatBridge.PushMicrophoneState()
    self.say(string.format("scripts: the battle started; the voice toggles read the stored choice again (speaker %s, microphone %s)",
      VoiceChat.speaker and "on" or "off", VoiceChat.microphone and "on" or "off"))
  end
end

local function Seen(events, name)
  local n = 0
  for _, e in ipairs(events) do if e == name then n = n + 1 end end
  return n
end

-- Each assignment begins a match of its own (a second match starts again).
function MatchPrep:Tick(match, resultUp, battle)
  if battle and battle ~= self.battle and BattleSession.IsRunning() and self:ShowBattleTeams() then self.battle = battle end
  self:QuietWhileLoading(battle)
  local assigned = Seen(match.events, "MatchAssigned")
  if assigned > (self.assignments or 0) then
    self.assignments = assigned
    self:Reset()
    self:Assigned()
  end
  if self.state == "preparing" and not self.rosterShown and Seen(match.events, "MatchStart") >= assigned then self:ShowRoster() end
  if self.state == "preparing" and resultUp then
    VoiceChatBridge.Leave()
    VoiceChatBridge.ResetToggles()
    self.say("scripts: the match is over; the voice channel left (session " .. (VoiceChat.running and "running" or "not running") .. ")")
    self:StopMusic()
    self.state = "done"
  end
end

return MatchPrep
