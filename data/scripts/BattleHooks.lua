-- The scripts' hooks into a running battle, on a battle that asks for them:
-- they take the player over for a short stretch (a forced move direction,
-- the look input off, the control layouts chosen, the fixed map view put
-- away, a scene object switched, cues played), start the module's one-shot
-- timer and hand everything back when it fires. Each hook is read back where
-- the game lets the scripts read it, and the stretch is reported once. Meanwhile
-- a drill board of pooled items shows on the interface root: it grows, gives
-- items back and hears a tap on one; and the match flow signals the battle server.

local BattleHooks = {
  say = function(text) AppLog.Notice(text) end,
  -- The module's timer event.
  TimerEvent = 20005,
  TimerSeconds = 1.5, Walk = { x = 0, y = 1 },
  Layouts = { 2, 1, 3 }, OverrideValue = 2,
  -- The numbers handed to the variant session: one for the selected variant, one for the battle's view.
  VariantValue = 4, ViewValue = 7,
  -- The heads-up views driven through their data hooks: the map focused on a player's marker, the
  -- enemy indicators switched off and on again, the hit animation played, the direction markers and the
  -- battle notices cleared.
  FocusPlayer = 1, IndicatorView = 40, DirectionView = 4, PlayHit = 1, ClearMarks = 2, NoticeView = 14,
  HintList = "HintListView",
  -- The views put away for the stretch and brought back with the player (view id, layer): the stage
  -- notice, the battle notices, the hint list and the world markers.
  Stowed = { { 13, 3 }, { 14, 3 }, { 37, 5 }, { 33, -5 } },
  FixedView = 11, SceneObject = "DrillGate", Cue = "Play_Drill_Cue",
  Board = { "ui", "drill", "DrillBoard" }, BoardItems = 3, BoardKept = 2, BoardTapped = 2,
  -- The room and match flow's signals to the battle server while the player is held.
  Signal600 = 2, Signal640 = { value = 7, kind = 1 }, Signal2045 = 3,
}

-- The match flow tells the battle server of the hold: its kind, the mark between two points, a code and
-- the bare signal.
function BattleHooks:SignalServer()
  LobbyRequests.SendBattle600(self.Signal600)
  LobbyRequests.SendBattle640(self.Signal640.value, self.Signal640.kind, Vector3(1, 0, 2), Vector3(3, 0, 4))
  LobbyRequests.SendBattle2045(self.Signal2045)
  LobbyRequests.SendBattle1197()
end

-- The board's list grows to its items, gives the last back, and the kept one tapped is heard by its index.
function BattleHooks:ShowBoard()
  local root = UIRoot.GetInstance()
  self.holder = self.holder or ResourceHolder.New()
  local board = root and ScriptApi.InstantiateFromPath(self.holder, root.transform, self.Board[1], self.Board[2], self.Board[3])
  local list = board and board:GetComponent("SpawnedItemList")
  if not list then
    self.boardText = "missing"
    return
  end
  local tapped = {}
  self.boardToken = list:GetItemClickedEvent():AddListener(function(index) tapped[#tapped + 1] = index end)
  list:SetCount(self.BoardItems)
  local grown = list:GetCount()
  list:SetCount(self.BoardKept)
  local beyond = list:GetItem(self.BoardKept)
  Views.TapWithFinger(list:GetItem(self.BoardTapped - 1).gameObject)
  self.board, self.boardList = board, list
  self.boardText = string.format("grew to %d, kept %d (%s beyond), heard item %s tapped", grown, list:GetCount(),
    beyond and "one" or "none", tapped[1] and tostring(tapped[1] + 1) or "no")
end

function BattleHooks:HideBoard()
  if not self.boardList then return end
  local taps = self.boardList:GetItemClickedEvent()
  local removed = taps:RemoveListener(self.boardToken)
  self.boardText = self.boardText .. string.format(", its tap listener %s (%d left)", removed and "removed" or "not found", taps:Count())
  self.boardList:RemoveAllClickListeners()
  self.boardList:SetCount(0)
  ScriptApi.DestroyObject(self.board)
  self.board, self.boardList = nil, nil
end

function BattleHooks:Begin()
  self.state = "held"
  self.fired = false
  self.onTimer = function() self.fired = true end
  ScriptApi.AddListener0(self.TimerEvent, self.onTimer)
  BattleScriptModule.SetStoredVector(Vector3(self.Walk.x, 0, self.Walk.y))
  BattleScriptModule.SetControlLayoutA(self.Layouts[1])
  BattleScriptModule.SetControlLayoutB(self.Layouts[2])
  BattleScriptModule.SetControlLayoutC(self.Layouts[3])
  self.layouts = { BattleSession.GetOverrideModeA(), BattleSession.GetOverrideModeB(), BattleSession.GetOverrideModeC() }
  self.foundOverride = BattleSession.GetOverrideValue()
  BattleSession.SetOverrideValue(self.OverrideValue)
  self.overrideValue = BattleSession.GetOverrideValue()
  BattleScriptModule.SetLookInputEnabled(false)
  BattleScriptModule.SetForcedMove(Vector2(self.Walk.x, self.Walk.y))
  BattleScriptModule.SetFixedViewVisible(false)
  self.viewHidden = not Views.IsVisible(self.FixedView)
  BattleScriptModule.SetSceneObjectActive(self.SceneObject, false)
  BattleScriptModule.ReplayVariants()
  local views = ViewManager.GetInstance()
  views:SendToView(self.FixedView, 0, self.FocusPlayer)
  views:SendToView(self.IndicatorView, false)
  views:SendToView(self.IndicatorView, true)
  views:SendToView(self.DirectionView, self.PlayHit, true)
  views:SendToView(self.DirectionView, self.ClearMarks)
  views:SendToView(self.NoticeView, 0)
  -- The hint list is emptied by name (its refresh clears its hints) before it is put away.
  views:RefreshView(self.HintList)
  for _, view in ipairs(self.Stowed) do Views.Hide(view[1]) end
  self.say(string.format("scripts: the battle hooks focused the map on player %d, switched the enemy indicators off and on, played the hit animation and cleared the direction marks, the notices and the hint list",
    self.FocusPlayer))
  VariantBattleSession.ForwardToVariant(self.VariantValue)
  VariantBattleSession.ForwardToView(self.ViewValue)
  self.say(string.format("scripts: the battle hooks handed the selected variant %d and the battle's view %d; the selected variant is %s",
    self.VariantValue, self.ViewValue, VariantBattleSession.IsSelectedVariantMarked() and "marked" or "not marked"))
  self.cue, self.fixedCue = BattleScriptModule.PlaySound(self.Cue), BattleScriptModule.PlayFixedSound()
  self:ShowBoard()
  self:SignalServer()
  BattleScriptModule.StartTimer(self.TimerSeconds)
end

function BattleHooks:Release()
  self.state = "done"
  BattleScriptModule.SetForcedMove(nil)
  BattleScriptModule.SetLookInputEnabled(true)
  for _, set in ipairs({ BattleScriptModule.SetControlLayoutA, BattleScriptModule.SetControlLayoutB,
                         BattleScriptModule.SetControlLayoutC }) do
    set(-1)
  end
  BattleSession.SetOverrideValue(self.foundOverride or 1)
  BattleScriptModule.SetFixedViewVisible(true)
  local back = 0
  for _, view in ipairs(self.Stowed) do
    Views.Open(view[1], view[2])
    if Views.IsVisible(view[1]) then back = back + 1 end
  end
  self.say(string.format("scripts: the battle hooks brought back %d of the %d views they put away", back, #self.Stowed))
  BattleScriptModule.SetSceneObjectActive(self.SceneObject, true)
  ScriptApi.RemoveListener0(self.TimerEvent, self.onTimer)
  self:HideBoard()
  local stored = BattleScriptModule.GetStoredVector()
  self.say(string.format("scripts: the battle hooks held the player until the timer fired: "
    .. "layouts %d/%d/%d (back to %d/%d), override value %d (found %d, back to %d), stored (%g, %g, %g), the map view %s then %s, cues %s; the drill board %s",
    self.layouts[1], self.layouts[2], self.layouts[3], BattleSession.GetOverrideModeB(), BattleSession.GetOverrideModeC(),
    self.overrideValue, self.foundOverride, BattleSession.GetOverrideValue(), stored.x, stored.y, stored.z,
    self.viewHidden and "hidden" or "still up", Views.IsVisible(self.FixedView) and "back" or "still away", (self.cue ~= 0 and self.fixedCue ~= 0) and "played" or "silent",
    self.boardText))
  -- Handed back, the scripts ask the agent for the second loadout as the interface's slot buttons do (the
  -- agent takes it only when that slot's item can be used now), and for the first when the timer fires again.
  LocalCharacterAgent.RequestSelectLoadout2()
  self.state, self.fired = "second", false
  ScriptApi.AddListener0(self.TimerEvent, self.onTimer)
  BattleScriptModule.StartTimer(self.TimerSeconds)
end

function BattleHooks:BackToFirst()
  self.state = "done"
  ScriptApi.RemoveListener0(self.TimerEvent, self.onTimer)
  LocalCharacterAgent.RequestSelectLoadout1()
  self.say("scripts: the battle hooks asked for the first loadout again")
end

-- running: the battle session has started. The hooks begin once the battle's views are up.
function BattleHooks:Tick(running)
  if self.state == "done" then return end
  if not self.state then
    if running and Views.IsVisible(self.FixedView) then self:Begin() end
    return
  end
  if not running then
    if self.state == "second" then ScriptApi.RemoveListener0(self.TimerEvent, self.onTimer) end
    self.state = "done"
    self:HideBoard()
    self.say("scripts: the battle hooks lost the battle before the timer fired")
    return
  end
  if self.fired and self.state == "second" then
    self:BackToFirst()
  elseif self.fired then
    self:Release()
  end
end

return BattleHooks
