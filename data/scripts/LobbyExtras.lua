-- What the lobby shows a signed-in player beside its pages: the reward
-- track's levels with the player claiming what is ready, the prompt queue
-- with the player dismissing its first prompt, and the party panel with its
-- slots, where the player says it is ready; and on the settings page the
-- graphics quality. One line each of what the screen shows.

local LobbyExtras = { say = function(text) AppLog.Notice(text) end }

-- The reward track: the level rewards in pairs and the bar's marks; the
-- player claims the first ready slot task, then the first ready level reward.
LobbyExtras.Track = { state = nil, claims = {}, asked = {} }

local function Described(pair)
  return string.format("%d (%d:%d, %d:%d)", pair.Key, pair.SideOneId, pair.SideOneState, pair.OtherSideId, pair.OtherSideState)
end

function LobbyExtras.Track:FirstReady()
  for _, level in ipairs(RewardTrackManager.GetLevels() or {}) do
    if level.State == 2 then return level.Id, "slot task" end
  end
  for _, pair in ipairs(RewardTrackManager.GetPairs() or {}) do
    if pair.SideOneState == 2 then return pair.SideOneId, "level " .. pair.Key .. " reward" end
    if pair.OtherSideState == 2 then return pair.OtherSideId, "level " .. pair.Key .. " reward" end
  end
end

-- The claim's answer comes before the track's indicator is worked out again:
-- the indicator is read on the next frame.
function LobbyExtras.Track:OnClaimed(id)
  LobbyExtras.say(string.format("scripts: the lobby confirms the claim of %s %d", self.claims[id] or "entry", id))
  self.state = "ready"
end

-- A claim or the lobby's news of progress redraws one slot (0: the bar).
function LobbyExtras.Track:OnStepChanged(step)
  local level = (RewardTrackManager.GetLevels() or {})[step]
  if level then
    LobbyExtras.say(string.format("scripts: the reward track redraws slot %d: entry %d, state %d, progress %d",
      step, level.Id, level.State, level.Amount))
  else
    LobbyExtras.say(string.format("scripts: the reward track redraws its bar at %d of %d", RewardTrackManager.GetMaxAmount(),
      RewardTrackManager.GetMaxThreshold()))
  end
end

function LobbyExtras.Track:Tick()
  if self.state == nil then
    if not RewardTrackManager.IsReady() then return end
    local levels = {}
    for _, pair in ipairs(RewardTrackManager.GetPairs() or {}) do levels[#levels + 1] = Described(pair) end
    local marks = {}
    for _, mark in ipairs(RewardTrackManager.GetThresholds() or {}) do marks[#marks + 1] = tostring(mark) end
    LobbyExtras.say(string.format("scripts: the reward track's levels %s; the bar at %d of %d (marks %s)",
      table.concat(levels, ", "), RewardTrackManager.GetMaxAmount(), RewardTrackManager.GetMaxThreshold(), table.concat(marks, ", ")))
    RewardTrackManager.SetOnClaimed(function(id) self:OnClaimed(id) end)
    RewardTrackManager.SetOnStepChanged(function(step) self:OnStepChanged(step) end)
    -- The track's badge follows the manager's indicator while the page is open.
    self.badges = {}
    RewardTrackManager.SetOnClaimableChanged(function(on) self.badges[#self.badges + 1] = on and "on" or "off" end)
    self.state = "ready"
  end
  if self.state == "pair" then return self:TickPair() end
  if self.state ~= "ready" then return end
  local id, what
  if #self.asked < 2 then id, what = self:FirstReady() end
  if id then
    self.claims[id] = what
    self.asked[#self.asked + 1] = id
    LobbyExtras.say(string.format("scripts: the player claims the reward track's %s %d", what, id))
    RewardTrackManager.Claim(id)
    self.state = "asked"
  else
    LobbyExtras.say(string.format("scripts: the reward track after %d claim(s): %s; first step to claim %d", #self.asked,
      RewardTrackManager.HasClaimable() and "something to claim" or "nothing to claim", RewardTrackManager.FirstClaimableStep()))
    -- The track's indicator worked out again at the player's level, and what the lobby's state carried.
    local level = PlayerData.GetValue1()
    LobbyExtras.say(string.format("scripts: the reward track's indicator %s (a slot task or milestone %s, a level reward up to level %d %s); state %s, values %d/%d, option %d",
      RewardTrackManager.RefreshFlag() and "on" or "off", RewardTrackManager.HasClaimableLevelOrTask() and "to claim" or "none to claim",
      level, RewardTrackManager.HasClaimablePair(level) and "to claim" or "none to claim",
      RewardTrackManager.IsReceived() and "received" or "not received", RewardTrackManager.GetValueA(),
      RewardTrackManager.GetValueB(), RewardTrackManager.GetOption()))
    RewardTrackManager.SetOnClaimableChanged(nil)
    LobbyExtras.say(string.format("scripts: the reward track page closes: the track's state applied %d time(s), its badge handed over %s",
      rawget(_G, "Activities") and Activities.trackApplied or 0, #self.badges > 0 and table.concat(self.badges, ", ") or "never"))
    -- The lobby's own asks go with the tour's lobby, which keeps the pair.
    if rawget(_G, "LobbyAsksWanted") then self:SendPair() else self.state = "done" end
  end
end

-- The track's two numbers of the page's counter pair: the player moves the first on by one and the
-- lobby's answer keeps both; the page reads them back from the manager.
function LobbyExtras.Track:SendPair()
  self.pair = { a = RewardTrackManager.GetValueA() + 1, b = RewardTrackManager.GetValueB(), frames = 0 }
  RewardTrackManager.SendPair(self.pair.a, self.pair.b)
  self.state = "pair"
end

LobbyExtras.Track.PairFrames = 60

function LobbyExtras.Track:TickPair()
  local pair = self.pair
  pair.frames = pair.frames + 1
  local kept = RewardTrackManager.GetValueA() == pair.a and RewardTrackManager.GetValueB() == pair.b
  if not kept and pair.frames < self.PairFrames then return end
  LobbyExtras.say(string.format("scripts: the reward track's pair %d/%d sent: the lobby %s (values %d/%d)",
    pair.a, pair.b, kept and "kept it" or "did not keep it", RewardTrackManager.GetValueA(), RewardTrackManager.GetValueB()))
  self.state = "done"
end

-- The prompt queue: once the lobby has switched the prompts on (the queue's
-- notice), the screen fills it and selects the first; when its time is up and
-- its code says it may go, the player dismisses it and the lobby is told.
LobbyExtras.Prompts = { state = nil, changes = 0, Wait = 0.5,
  List = { { "The season ends in three days", 2, 1099 }, { "A squad invited you", 1, 0 } } }

function LobbyExtras.Prompts:Tick()
  if self.state == nil then
    if not TimedPromptQueue or not PromptQueue or PromptQueue.notices == 0 then return end
    TimedPromptQueue.SetOnChanged(function() self.changes = self.changes + 1 end)
    local shown = {}
    for _, p in ipairs(self.List) do
      TimedPromptQueue.Enqueue(p[1], p[2], p[3], self.Wait)
      shown[#shown + 1] = string.format("'%s' x%d", p[1], p[2])
    end
    TimedPromptQueue.TakeHead()
    LobbyExtras.say(string.format("scripts: the prompt queue shows %d prompt(s) (%s); the first for %.1f s, code %d",
      #self.List, table.concat(shown, ", "), TimedPromptQueue.GetRemaining(), TimedPromptQueue.GetCurrentCode()))
    -- The dismiss button follows the state the queue published as the prompt came up.
    LobbyExtras.say(string.format("scripts: the prompt's dismiss button as it comes up: timer %s, code %s, %s",
      TimedPromptQueue.GetTimerDone() and "done" or "running", TimedPromptQueue.GetCodeReady() and "ready" or "not ready",
      TimedPromptQueue.GetCanAct() and "it can be dismissed" or "not yet to be dismissed"))
    self.state = "waiting"
  elseif self.state == "waiting" then
    if not (TimedPromptQueue.IsTimerDone() and TimedPromptQueue.IsCodeReady() and TimedPromptQueue.GetCurrentCount() > 0) then return end
    local text = TimedPromptQueue.GetCurrentText()
    TimedPromptQueue.ConsumeOne()
    TimedPromptQueue.SendAck()
    LobbyExtras.say(string.format("scripts: the player dismissed the prompt '%s' (%d repetition(s) left, %d change(s) shown); the lobby was told",
      text, TimedPromptQueue.GetCurrentCount(), self.changes))
    self.state = "done"
  end
end

-- The party panel: the seat table the lobby pushes, slot by slot with the
-- members' names from the player cache; the player switches its ready flag
-- once, and the lobby's next table shows it; then a member leaves (the lobby
-- names them in a hint) and the table after that lists the rest.
-- The panel's party hints (an invite, a member's leave) show on the hint list view.
LobbyExtras.Party = { loads = 0, listed = 0, TableTag = 408, HintView = 37, HintLayer = 5, HintSlot = 2, LeftText = 20401 }

-- The tables after the player's switch can come in one frame: each is shown as it is loaded.
function LobbyExtras.Party.OnTable(message)
  local self = LobbyExtras.Party
  PartySlots.Load(message:GetField0())
  self.loads = self.loads + 1
  if self.loads >= 2 then self:Show(self.loads) end
end

function LobbyExtras.Party:Slots()
  local out, ready = {}, 0
  for i = 1, PartySlots.SlotCount() do
    local id = PartySlots.GetSlotPlayer(i)
    local seat = PartySlots.GetSeatRecord(i)
    if id == 0 or not seat then
      out[#out + 1] = i .. " empty"
    else
      local member = PlayerInfoCache.TryGet(id)
      if seat.Flag ~= 0 then ready = ready + 1 end
      out[#out + 1] = string.format("%d %s%s", i, member and member.Name or tostring(id), seat.Flag ~= 0 and " (ready)" or "")
    end
  end
  return table.concat(out, ", "), ready
end

-- The seated members by id, to name who is gone from the next table.
function LobbyExtras.Party:Members()
  local members = {}
  for i = 1, PartySlots.SlotCount() do
    local id = PartySlots.GetSlotPlayer(i)
    if id ~= 0 then
      local member = PlayerInfoCache.TryGet(id)
      members[id] = member and member.Name or tostring(id)
    end
  end
  return members
end

-- The leave's text as the lobby's hint gives it (the script host's text lookup), naming who is gone.
function LobbyExtras.Party:LeaveText(before)
  local now, gone = self:Members(), {}
  for id, name in pairs(before or {}) do
    if not now[id] then gone[#gone + 1] = name end
  end
  local text = (ScriptApi.GetText(self.LeftText) or ""):gsub("{0}", table.concat(gone, ", "))
  return text
end

-- The lobby stage's team models stand for the seated members: bound to the stage with the first table,
-- refreshed with each; a refresh keeps slots above the member count, so a member gone from there is cleared.
function LobbyExtras.Party:ShowModels(load)
  if not TeamModelDisplay then return end
  if load == 1 then
    TeamModelDisplay.Enable()
    if not TeamModelDisplay.Bind() then
      LobbyExtras.say("scripts: the lobby has no stage for the team models")
      return
    end
    TeamModelDisplay.SetVisible(true)
  elseif not TeamModelDisplay.IsBound() then
    return  -- the stage went (the lobby scene left) before the table came
  end
  TeamModelDisplay.RefreshAll()
  for i = 1, PartySlots.SlotCount() do
    if TeamModelDisplay.HasModel(i) and PartySlots.GetSlotPlayer(i) == 0 then TeamModelDisplay.ClearSlot(i) end
  end
  local shown = {}
  for i = 1, PartySlots.SlotCount() do
    if TeamModelDisplay.HasModel(i) then shown[#shown + 1] = tostring(i) end
  end
  self.models = #shown
  LobbyExtras.say(string.format("scripts: the lobby stage shows %d team model(s) (slots %s)", #shown, table.concat(shown, ", ")))
end

-- The party's event as the panel heard it: the lobby starts one once the player
-- is ready, and a member's leave ends it.
function LobbyExtras.Party:OnActiveChanged()
  self.events = self.events or {}
  self.events[#self.events + 1] = PartySlots.IsActive() and ("started (value " .. PartySlots.GetActiveValue() .. ")") or "ended"
end

-- The party's settings as the seat table brings them, and its events so far.
function LobbyExtras.Party:Settings()
  local events = self.events or {}
  return string.format("values %d/%d/%d/%d/%d; %s; the party event %s", PartySlots.GetValueA(), PartySlots.GetValueB(),
    PartySlots.GetValueC(), PartySlots.GetValueD(), PartySlots.GetValueE(),
    PartySlots.IsActive() and "a party event runs" or "no party event runs",
    #events > 0 and table.concat(events, ", then ") or "not heard")
end

function LobbyExtras.Party:Show(load)
  self.listed = load
  self:ShowModels(load)
  if load == 3 and ScriptApi then
    LobbyExtras.say(string.format("scripts: the party panel names who left: '%s'", self:LeaveText(self.before)))
  end
  self.before = self:Members()
  local slots, ready = self:Slots()
  if load == 1 then
    LobbyExtras.say(string.format("scripts: the party panel lists '%s': %d of %d slots taken: %s; own slot %d",
      Names.Shown(PartySlots.GetPartyName() or ""), PartySlots.OccupiedCount(), PartySlots.SlotCount(), slots, PartySlots.GetOwnSlotNumber()))
    LobbyExtras.say("scripts: the party panel's settings: " .. self:Settings())
  elseif load == 2 then
    LobbyExtras.say(string.format("scripts: the party panel after the ready switch: %d of %d ready (%s)", ready,
      PartySlots.OccupiedCount(), slots))
  else
    LobbyExtras.say(string.format("scripts: the party panel after a member left: %d of %d slots taken (%s), %d ready",
      PartySlots.OccupiedCount(), PartySlots.SlotCount(), slots, ready))
    LobbyExtras.say("scripts: the party panel's settings after the leave: " .. self:Settings())
  end
end

-- The first table waits for the panel; the player then switches its ready flag.
function LobbyExtras.Party:Tick()
  if self.loads < 1 or self.listed > 0 then return end
  if Views and not Views.IsVisible(self.HintView) then Views.Open(self.HintView, self.HintLayer) end
  self:Show(1)
  PartyRequests.ToggleReady()
  self:Wait()
end

-- The panel's waiting indicator runs while the lobby answers the switch (the script host's wait, keyed by the session).
function LobbyExtras.Party:Wait()
  if not ScriptApi then return end
  ScriptApi.ShowWaiting("", 1)
  LobbyExtras.say("scripts: the party panel waits for the lobby's answer")
end

-- The panel's buttons once the table settles: the party searches as kind 1, the player moves the
-- member of seat 2 to seat 3, asks for the party's match (the wait view shows meanwhile) and then
-- leaves, which empties the own seat; each button waits for the lobby's answer to the one before.
LobbyExtras.Party.Actions = { SearchTag = 401, MoveTag = 402, MatchTag = 409, LeaveTag = 403, state = nil }

function LobbyExtras.Party.Actions.On(tag, message)
  local self, party = LobbyExtras.Party.Actions, LobbyExtras.Party
  if tag == self.SearchTag and self.state == "search" then
    LobbyExtras.say(string.format("scripts: the lobby searches for the party as kind %d", message:GetField0()))
    self.moved = { from = 2, to = 3, name = party:Members()[PartySlots.GetSlotPlayer(2)] or "nobody" }
    PartyRequests.Send402(self.moved.from, self.moved.to)
    self.state = "move"
  elseif tag == self.MoveTag and self.state == "move" then
    local result = message:GetField0()
    if result == 0 then
      LobbyExtras.say(string.format("scripts: the lobby moves %s from seat %d to seat %d (result %d)", self.moved.name,
        message:GetField1(), message:GetField2(), result))
    else
      -- A refusal names no seats: the panel tells the move it asked for.
      LobbyExtras.say(string.format("scripts: the lobby refuses to move %s from seat %d to seat %d (result %d)",
        self.moved.name, self.moved.from, self.moved.to, result))
      -- A refused move's result code shows its hint on the party's hint list.
      if HintList then
        LobbyExtras.say("scripts: the party's hint list shows '" .. table.concat(HintList.Lines(party.HintSlot), " / ") .. "'")
      end
    end
    PartyRequests.Send409()
    LobbyExtras.say(string.format("scripts: the party panel asks for the party's match (%s shown)", tostring(Boot.lastView)))
    self.state = "match"
  elseif tag == self.MatchTag and self.state == "match" then
    LobbyExtras.say(string.format("scripts: the lobby answers the party's match with %d", message:GetField0()))
    PartyRequests.Send403()
    self.state = "leave"
  elseif tag == self.LeaveTag and self.state == "leave" then
    local own = PartySlots.GetOwnSlotNumber()
    -- The lobby took the leave: the own seat is empty until its next table.
    if message:GetField0() == 0 then PartySlots.ClearSlot(own) end
    LobbyExtras.say(string.format("scripts: the player left the party (result %d): seat %d %s, %d of %d slots taken; %d seat change(s) heard",
      message:GetField0(), own, PartySlots.GetSlotPlayer(own) == 0 and "empty" or "still taken", PartySlots.OccupiedCount(),
      PartySlots.SlotCount(), party.slotChanges or 0))
    for _, t in ipairs({ self.SearchTag, self.MoveTag, self.MatchTag }) do
      ScriptApi.RemoveListenerObject(t, self.handlers[t])
    end
    ScriptApi.RemoveCallback(self.LeaveTag, self.handlers[self.LeaveTag])
    self.state = "done"
  end
end

function LobbyExtras.Party.Actions:Start()
  self.handlers = {}
  for _, t in ipairs({ self.SearchTag, self.MoveTag, self.MatchTag, self.LeaveTag }) do
    self.handlers[t] = function(message) LobbyExtras.Party.Actions.On(t, message) end
  end
  for _, t in ipairs({ self.SearchTag, self.MoveTag, self.MatchTag }) do ScriptApi.AddListenerObject(t, self.handlers[t]) end
  -- The leave's answer is heard once, through the direct registration.
  ScriptApi.AddCallback(self.LeaveTag, self.handlers[self.LeaveTag])
  LobbyExtras.say("scripts: the party panel asks the lobby to search as a party (kind 1)")
  -- The waiting indicator runs again for the search (a wait still up starts over).
  ScriptApi.ShowWaiting("", 1)
  PartyRequests.SendKind1()
  self.state = "search"
end

-- A seat changed by the panel itself (the dispatch of the party's slot event).
function LobbyExtras.Party:OnSlotChanged(number)
  self.slotChanges = (self.slotChanges or 0) + 1
  -- The lobby stage's model of that seat follows the room's member for it.
  if not (number and TeamModelDisplay and TeamModelDisplay.IsBound()) then return end
  TeamModelDisplay.RefreshSlot(number)
  LobbyExtras.say(string.format("scripts: the lobby stage refreshes seat %d's model (%s)", number,
    TeamModelDisplay.HasModel(number) and "a model stands there" or "no model there"))
end

if ScriptApi and PartySlots then ScriptApi.AddListenerObject(LobbyExtras.Party.TableTag, LobbyExtras.Party.OnTable) end

-- The collection page: its items are ids 1 to 5 of group 1; the lobby keeps
-- which the player has seen (a mask per group of 64 under the seen key
-- prefix, sent with the player's record). The page counts the new ones, and
-- the player looks at the first of them, which the lobby is told to keep.
LobbyExtras.Collection = { done = false, Group = "1", Items = 0x1f }

function LobbyExtras.Collection:Tick()
  if self.done then return end
  self.done = true
  local stored = {}
  for key, value in pairs(PlayerData.GetKeyedValues() or {}) do stored[#stored + 1] = { key, value } end
  SeenFlagTracker.LoadSeen(stored)
  SeenFlagTracker.ResetFlagged({ { self.Group, self.Items } })
  local new = {}
  for id = 1, 5 do
    if SeenFlagTracker.IsNew(id) then new[#new + 1] = id end
  end
  local badges = RedDotTree.GetInstance()
  LobbyExtras.say(string.format("scripts: the collection page shows %d new of 5 (%s); its badge counts %d",
    SeenFlagTracker.CountNew(), table.concat(new, ", "), badges:GetCount(SeenFlagTracker.BadgePathB)))
  -- Each of the page's items as its card shows it: in the collection (flagged), and new or seen.
  local cards = {}
  for id = 1, 5 do
    cards[#cards + 1] = id .. (not SeenFlagTracker.IsFlagged(id) and " not collected" or SeenFlagTracker.IsNew(id) and " new" or " seen")
  end
  LobbyExtras.say("scripts: the collection page's cards: " .. table.concat(cards, ", "))
  if new[1] then
    SeenFlagTracker.MarkSeen(new[1])
    LobbyExtras.say(string.format("scripts: the player looked at item %d; %d new left (badge %d)", new[1],
      SeenFlagTracker.CountNew(), badges:GetCount(SeenFlagTracker.BadgePathB)))
  end
end

-- The settings' graphics page: the player picks another quality option and
-- keeps the frame rate it had (as the page's own quality choice does); the
-- earlier option comes back when the settings close.
LobbyExtras.Graphics = { state = nil }

function LobbyExtras.Graphics:Tick(settingsOpen)
  if self.state == nil and settingsOpen then
    self.was = { option = QualityManager.GetQualityOption(), rate = QualityManager.GetTargetFrameRate() }
    local option = self.was.option == 2 and 1 or 2
    QualityManager.SetQualityOption(option)
    QualityManager.SetTargetFrameRate(self.was.rate)
    -- The picked option's resolution keeps under the client's cap of 1440 lines.
    ScriptApi.ApplyResolutionCap()
    LobbyExtras.say(string.format("scripts: the settings' graphics page picks quality %d (was %d); read back: quality %d, %d frames a second (every %.3f s)",
      option, self.was.option, QualityManager.GetQualityOption(), QualityManager.GetTargetFrameRate(), QualityManager.GetFrameInterval()))
    self.state = "picked"
  elseif self.state == "picked" and not settingsOpen then
    QualityManager.SetQualityOption(self.was.option)
    QualityManager.SetTargetFrameRate(self.was.rate)
    LobbyExtras.say(string.format("scripts: the settings closed; quality %d again, %d frames a second",
      QualityManager.GetQualityOption(), QualityManager.GetTargetFrameRate()))
    self.state = "done"
  end
end

-- One screen after the other: the track, the party panel, the prompts, then the collection.
function LobbyExtras:Tick(settingsOpen)
  if QualityManager then self.Graphics:Tick(settingsOpen) end
  if not PlayerData or PlayerData.GetPlayerId() == 0 or not RewardTrackManager then return end
  self.Track:Tick()
  if self.Track.state ~= "done" or not (PartySlots and PartyRequests and PlayerInfoCache) then return end
  self.Party:Tick()
  if self.Party.listed >= 3 and self.Party.Actions.state == nil and ScriptApi then self.Party.Actions:Start() end
  if self.Party.listed >= 3 then self.Prompts:Tick() end
  if self.Prompts.state == "done" and SeenFlagTracker and RedDotTree then self.Collection:Tick() end
end

-- Every screen has had its turn: ticking them does nothing more.
function LobbyExtras:Finished()
  return self.Graphics.state == "done" and self.Track.state == "done" and self.Party.listed > 0 and
    self.Prompts.state == "done" and self.Collection.done
end

return LobbyExtras
