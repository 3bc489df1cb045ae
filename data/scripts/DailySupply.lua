-- The lobby's daily supply panel, a screen the scripts make once the player
-- is signed in: its title's line break written as the game's texts write it,
-- a marker on the week's track at the days claimed, a claim button that cools
-- down after each claim (its count shows the intervals left) and a close
-- button bound to the panel's close; its notice and badge come from the
-- content folder beside the scripts, and it shows the time to the next day's reset
-- and the week the supplies run in. A short guide beside it runs on the scripts'
-- command runner. The player claims, taps again while the button
-- cools down (which claims nothing), claims again once it is ready and closes
-- the panel while the second cool-down runs, which ends it early.

local DailySupply = { say = function(text) AppLog.Notice(text) end, Prefab = "DailySupplyPanel", Layer = 1,
  Days = 7, DaysDrag = 80, Interval = 0.5, Intervals = 3, ResetTextId = 6200, state = nil, claims = 0, counts = {}, finishes = 0,
  Tips = { "Tap the box to claim today's supply", "Come back tomorrow for the next one" } }

-- The guide: a handler on the command runner's stack.
local Guide = { steps = 0, took = {}, finished = false }

function Guide:Step()
  self.steps = self.steps + 1
  if DailySupply.ui then DailySupply.ui.refs.Guide.text = DailySupply.Tips[self.steps] or "" end
end

function Guide:TakeInt(value) self.took[#self.took + 1] = tostring(value) end

function Guide:TakeText(text)
  self.took[#self.took + 1] = "'" .. text .. "'"
  self:Step()
end

function Guide:Finish() self.finished = true end

function DailySupply:Title()
  return string.format("Daily supply{br}Day %d of %d", math.min(self.claims + 1, self.Days), self.Days)
end

local function Lines(text)
  local n = 1
  for _ in string.gmatch(text, "\n") do n = n + 1 end
  return n
end

function DailySupply:Open(root)
  local object = root:TakeOrLoadPrefab("prefabs", "ui", self.Prefab)
  if not object then
    self.say("scripts: the daily supply panel cannot be made")
    self.state = "done"
    return
  end
  root:AddToLayer(object, self.Layer)
  self.object, self.ui = object, {}
  -- The week's days are the sign-in activity's reward slots.
  if ActivityManager then self.Days = ActivityManager.GetSlotRangeLast() - ActivityManager.GetSlotRangeFirst() + 1 end
  object:GetComponent("ScriptEventRelay"):ExportToTable(self.ui, ExportChildTable)
  local refs = self.ui.refs
  refs.Title.text = self:Title()
  self.button = refs.Claim:GetComponent("CountdownButton")
  self.button:SetOnClick(function() self:Claim() end)
  self.button:SetOnFinished(function() self:OnReady() end)
  -- The supplies run out with the week; until then the panel counts down to the next day's reset.
  refs.Reset.TextId = self.ResetTextId
  CountdownText.SetEndTimeOn(refs.Reset, ServerTime.GetTimestamp() + self.Days * 86400)
  -- The claim button's pressed look follows the finger on it.
  self.presses = { down = 0, up = 0 }
  ScriptApi.AddPointerCallback(refs.Claim, function(down, pointer)
    self.presses.pointer = pointer
    if down then self.presses.down = self.presses.down + 1 else self.presses.up = self.presses.up + 1 end
  end)
  refs.Close:SetCallback(function() self:Close() end)
  refs.Close:Bind()
  self.runner = ScriptCommandRunner()
  self.runner:Push(Guide)
  self.runner:Execute()
  self.runner:Execute()
  self.state = "open"
  self.say(string.format("scripts: the daily supply panel opens: its title shows %d line(s) ('%s'), the guide says '%s'",
    Lines(refs.Title.text), string.gsub(refs.Title.text, "\n", " / "), refs.Guide.text))
end

-- The claim button's own click while it is not cooling down.
function DailySupply:Claim()
  self.claims = self.claims + 1
  local button = CountdownButton.StartOn(self.ui.refs.Claim, false, false, true, true, self.Interval)
  button:SetCount(self.Intervals)
  self.ui.refs.Marker.blend = self.claims / self.Days
  self.ui.refs.Title.text = self:Title()
  self.counts = {}
  self.runner:SendInt()
  self.runner:Execute()
  self.say(string.format("scripts: the daily supply panel claims day %d; the claim button cools down for %d x %.1f s",
    self.claims, self.Intervals, self.Interval))
end

function DailySupply:OnReady()
  self.finishes = self.finishes + 1
  if self.state == "closing" then
    self.say("scripts: the daily supply panel's cool-down ends early as it closes")
    return
  end
  self.state = "ready"
  self.runner:SendText()
  self.runner:Execute()
  self.say(string.format("scripts: the daily supply panel's claim button is ready again after counting %s; the guide says '%s'",
    table.concat(self.counts, ", "), self.ui.refs.Guide.text))
  -- Meanwhile the player drags the strip of the week's days along to its last days.
  local days = self.ui.refs.Days.transform
  local dragged = Views.DragWithFinger(self.ui.refs.Days, -self.DaysDrag, 0)
  self.say(string.format("scripts: the daily supply panel's strip of %d day(s) %s",
    days:Find("Viewport/Content").childCount, dragged and "dragged along by the player" or "took no drag"))
end

function DailySupply:Close()
  self.state = "closing"
  CountdownButton.FinishOn(self.ui.refs.Claim)
  self.runner:Pop()
  local more = self.runner:Execute()
  local refs = self.ui.refs
  self.say(string.format("scripts: the daily supply panel's claim button was pressed %d time(s) and let go %d time(s) (pointer %s)",
    self.presses.down, self.presses.up, tostring(self.presses.pointer)))
  self.say(string.format("scripts: the daily supply panel closes with %d claim(s), the track's marker at %.0f; the guide took %s over %d step(s), %s; its notice from the content folder read '%s' beside its badge picture (%s); '%s' for the week %s; the guide's runner holds %d handler(s)",
    self.claims, refs.Marker.transform.localPosition.x, table.concat(Guide.took, " and "), Guide.steps,
    (Guide.finished and not more) and "finished" or "still running", refs.Notice.text,
    refs.Badge:GetColor().a > 0 and "shown" or "hidden", refs.ResetText.text, refs.Week.text, self.runner:Depth()))
  -- The tip below the panel shows itself a second after the panel opened.
  self.say(string.format("scripts: the daily supply panel's tip %s ('%s')", refs.Tip.activeSelf and "showed a while after it opened" or "never showed",
    refs.Tip:GetComponent("Text").text))
  refs.Close:Unbind()
  ScriptApi.DestroyObject(self.object)
  self.object, self.ui, self.state = nil, nil, "done"
end

function DailySupply:Tick(signedIn)
  if self.state == "done" then return end
  local root = UIRoot.GetInstance()
  if not root then return end
  if self.state == nil then
    if signedIn then self:Open(root) end
    return
  end
  local refs = self.ui.refs
  if self.state == "open" then
    Views.TapWithFinger(refs.Claim)
    if self.claims == 1 then self.state = "cooling" end
  elseif self.state == "cooling" then
    if not self.tappedWhileCooling then
      self.tappedWhileCooling = true
      Views.TapWithFinger(refs.Claim)
      self.say(string.format("scripts: the daily supply panel's claim button, tapped while it cools down, claims nothing (%d claim(s), state %d, %s with %.2f of its interval to run)",
        self.claims, self.button.State, self.button:IsCounting() and "counting" or "not counting", self.button.Progress))
    end
    local shown = refs.ClaimCount.text
    if shown ~= "" and shown ~= self.counts[#self.counts] then self.counts[#self.counts + 1] = shown end
  elseif self.state == "ready" then
    Views.TapWithFinger(refs.Claim)
    if self.claims == 2 then self.state = "second" end
  elseif self.state == "second" then
    Views.TapWithFinger(refs.Close.gameObject)
  end
end

return DailySupply
