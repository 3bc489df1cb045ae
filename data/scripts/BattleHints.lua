-- The battle's notices and hints: once the battle runs the notices view
-- opens (its hint canvas takes the hints of type 0) and the scripts show the
-- sides' sizes (a row whose text takes them as "{0}" and "{1}") and the
-- round's order, kept up until the battle ends; the hint view opens beside
-- it for the list lines (the battle's own lines and the scripts' feed);
-- then the hints go and both views close.

local BattleHints = { say = function(text) AppLog.Notice(text) end, Sides = 502, Order = 504, Outcome = 505, Group = 6, Type = 0,
  Countdown = 11, CountdownSeconds = 3, NoticeView = 14, NoticeLayer = 3, EndView = 27,
  -- The list lines: the hint view takes them on the heads-up's layer, the
  -- battle's own lines in their slot, the scripts' lines in the feed's.
  FeedLayer = 3, BattleSlot = 1, FeedSlot = 12, FeedLine = 510, FeedIconLine = 511, FeedIcon = "icon_entry", ObjectiveSeconds = 3,
  -- The game's event of a round's score: the side and whether the local side won it.
  ScoreEvent = 20009, RoundNoticeSeconds = 3,
  -- The game's event of a scene object the battle took in: its physics row and the row's name.
  ObjectAddedEvent = 40008 }

function BattleHints:OnOrderShown(entity)
  local view = entity:GetView()
  self.say(string.format("scripts: the battle's order hint %d is up (%s), in view %s", entity:GetId(),
    entity:IsActive() and "active" or "not active", view and view.name or "none"))
end

-- What the heads-up's buttons ask of the battle before they show: whether
-- the local player holds its current equipment and is free to act, the
-- player's record totals and the battle link's latency.
function BattleHints:State()
  local function yes(b) return b and "yes" or "no" end
  self.say(string.format("scripts: the battle's state: holding its equipment %s, free %s, option one %s, option two %s, session flag %s; records %d (pair %d); link latency %d ms",
    yes(EventIds.IsHoldingCurrentEquipment()), yes(EventIds.IsLocalCharacterFree()), yes(EventIds.IsBattleOptionOne()),
    yes(EventIds.IsBattleOptionTwo()), yes(EventIds.GetSessionFlag()), EventIds.GetRecordTotal(), EventIds.GetRecordPairTotal(),
    BattleLinkTiming and BattleLinkTiming.GetLatency() or -1))
  -- What the item and slot buttons ask before they show.
  self.say(string.format("scripts: the battle's panels: queried view up %s, weighted %s, context counts %d and %d, client states %s, panel at its origin %s, slot manager %s, agent in state two %s, slot selection current %s",
    yes(EventIds.IsQueriedViewVisible()), yes(EventIds.HasPositiveWeight()), EventIds.GetContextCountA(),
    EventIds.GetContextCountB(), yes(EventIds.HasClientStateEntries()), yes(EventIds.IsPanelAtOrigin()),
    yes(EventIds.GetSlotManagerFlag()), yes(EventIds.IsLocalAgentInState2()), yes(EventIds.IsSlotSelectionCurrent())))
  -- The session's values the heads-up reads, and whether the battle link has carried anything yet.
  if not BattleLinkTiming then return end
  self.say(string.format("scripts: the battle session's overrides: value %d, modes %d/%d/%d; the battle link has sent %s, received %s, a heartbeat %s",
    BattleSession.GetOverrideValue(), BattleSession.GetOverrideModeA(), BattleSession.GetOverrideModeB(),
    BattleSession.GetOverrideModeC(), yes(BattleLinkTiming.GetLastSend() > 0), yes(BattleLinkTiming.GetLastReceive() > 0),
    yes(BattleLinkTiming.GetLastHeartbeatSent() > 0)))
end

-- Each round's score: the feed says how the round went, and the order hint
-- shows it for a moment (requests made here, as the battle's own are).
function BattleHints:OnRoundScored(side, won)
  if not self.shown then return end
  self.rounds = self.rounds + 1
  local line = ScrollTTTextItemEntityData.New()
  line.Id = self.FeedLine
  line.Text1 = "Round " .. self.rounds
  line.Text2 = won and "won" or "lost"
  line:SetTextColors(won and Color.New(0.3, 0.6, 1, 1) or Color.New(1, 0.3, 0.25, 1), Color.New(1, 1, 1, 1))
  local listed = HintCenter.ShowRequest(line)
  local notice = TTTextEntityData.New()
  notice.Id = self.Order
  notice.Text1 = "Round " .. self.rounds
  notice.Text2 = won and "Won" or "Lost"
  notice.Duration = self.RoundNoticeSeconds
  local noticed = HintCenter.ShowRequest(notice, true)
  -- Beside it the round's outcome with the entry icon, a hint of a title, an icon and a text.
  local outcome = TITTextEntityData.New()
  outcome.Id = self.Outcome
  outcome.Text1 = "Round " .. self.rounds
  outcome.IconName = self.FeedIcon
  outcome.Text2 = won and "taken" or "given up"
  local told = HintCenter.ShowRequest(outcome)
  self.say(string.format("scripts: round %d scored (side %d, %s): the feed %s it, the orders %s, its outcome with its icon %s",
    self.rounds, math.tointeger(side) or -1, won and "won" or "lost", listed and "lists" or "does not list",
    noticed and string.format("show it for %d s", self.RoundNoticeSeconds) or "do not show it",
    told and "shown" or "not shown"))
end

-- The feed names the first scene object each battle takes in (a thrown or placed one).
function BattleHints:OnObjectAdded(row, name)
  if self.objectNamed then return end
  self.objectNamed = true
  self.say(string.format("scripts: the battle took in its first scene object: row %d (%s)", row, name ~= "" and name or "unnamed"))
end

function BattleHints:Show(side, sides)
  local own, other = sides[side] or 0, sides[3 - side] or 0
  self.rounds = 0
  if not self.listening then
    self.listening = true
    ScriptApi.AddListenerEnumBool(self.ScoreEvent, function(scoredSide, won) self:OnRoundScored(scoredSide, won) end)
    ScriptApi.AddListenerIntObject(self.ObjectAddedEvent, function(row, name) self:OnObjectAdded(row, name) end)
  end
  self.objectNamed = false
  local shown = HintCenter.Show(self.Sides, nil, HintCenter.NoDuration, false, own, other)
  local order = HintCenter.ShowTT(self.Order, "Round 1", "Hold the line", nil, HintCenter.NoDuration, false,
    function(entity) self:OnOrderShown(entity) end)
  -- The first round's start, counted down on the notices view.
  local countdown = HintCenter.ShowDynamic(self.Countdown, nil, self.CountdownSeconds, self.CountdownSeconds)
  self.say(string.format("scripts: the battle's hints: sides %d against %d %s, the order %s, the start's countdown %s", own, other,
    shown and "shown" or "not shown", order and "shown" or "not shown", countdown and "shown" or "not shown"))
  self:ShowFeed(own, other)
end

-- The feed's lines: the sides' sizes in the side's colour beside white, and
-- the round's start with its icon.
function BattleHints:ShowFeed(own, other)
  local colours = { Color.New(0.3, 0.6, 1, 1), Color.New(1, 1, 1, 1) }
  local sides = HintCenter.ShowScrollTT(self.FeedLine, string.format("%d against %d", own, other), "in the field", colours)
  local start = HintCenter.ShowScrollTIT(self.FeedIconLine, self.FeedIcon, "Round 1", "under way", colours)
  self.say(string.format("scripts: the hint view lists the battle's lines: sides %s, the start %s; its feed: %s",
    sides and "listed" or "not listed", start and "listed" or "not listed", self:Lines(self.FeedSlot)))
end

-- Once the battle's own lines run, the feed names the objective; the lines'
-- second texts are the rows' own.
function BattleHints:ShowObjective()
  local colours = { Color.New(1, 0.85, 0.3, 1), Color.New(1, 1, 1, 1) }
  local line = HintCenter.ShowScrollTTRowSecond(self.FeedLine, "Objective A", colours, self.ObjectiveSeconds)
  local icon = HintCenter.ShowScrollTITRowSecond(self.FeedIconLine, self.FeedIcon, "Objective A", colours, self.ObjectiveSeconds)
  self.say(string.format("scripts: the hint view's feed names the objective: the line %s, the icon line %s; its feed: %s",
    line and "listed" or "not listed", icon and "listed" or "not listed", self:Lines(self.FeedSlot)))
end

function BattleHints:Lines(slot)
  local lines = HintView.Lines(slot)
  if #lines == 0 then return "nothing" end
  return "'" .. table.concat(lines, "', '") .. "'"
end

-- The battle's own lines (who joined, who was downed by whom, the players'
-- names) come in the first slot once its play begins; the first are reported.
function BattleHints:WatchFeed()
  if self.feedSeen or not HintView.IsVisible() then return end
  local lines = HintView.Lines(self.BattleSlot)
  if #lines == 0 then return end
  self.feedSeen = true
  self.say(string.format("scripts: the hint view lists the battle's own lines: %s", self:Lines(self.BattleSlot)))
  self:ShowObjective()
end

-- Once per battle (each battle's loading is its own); its end is the battle
-- end screen or the session's end, whichever comes first.
function BattleHints:Tick(running, ended, battle, side, sides)
  if not self.shown and running and not ended and battle and battle ~= self.battle and side and side > 0 then
    self.shown, self.battle, self.feedSeen = true, battle, false
    if not Views.IsVisible(self.NoticeView) then Views.Open(self.NoticeView, self.NoticeLayer) end
    if not HintView.IsVisible() then HintView.Open(self.FeedLayer) end
    -- The end screen of an earlier battle left the hints switched off.
    HintCenter.SetHandlerEnabled(self.Type, true)
    HintCenter.SetDefaultEnabled(true)
    self:Show(side, sides)
    if EventIds then self:State() end
  elseif self.shown and (not running or ended) then
    self.shown = false
    -- No hint comes up over the end screen.
    HintCenter.SetHandlerEnabled(self.Type, false)
    HintCenter.SetDefaultEnabled(false)
    HintCenter.Hide(self.Order)
    HintCenter.HideGroup(self.Type, self.Group)
    HintCenter.ClearHints(self.Type)
    HintCenter.ClearDefaultHints()
    if Views.IsVisible(self.NoticeView) then Views.Close(self.NoticeView) end
    HintView.Close()
    self.say("scripts: the battle is over; its hints cleared")
  elseif self.shown then
    self:WatchFeed()
  end
end

return BattleHints
