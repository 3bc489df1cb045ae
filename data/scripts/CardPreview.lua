-- The player's hands on the lobby card: a tap on its connection icon shows
-- the lobby link's latency; its character preview goes close up (the model
-- moved aside for the card's text) and back to the full view, a finger's
-- drag turns the model, then a tap on it plays the character's showcase again
-- (the preview takes drags again once it is over). One act a frame while the
-- card is up.

local CardPreview = { say = function(text) AppLog.Notice(text) end, step = 0, Every = 1, CloseUp = 2, Aside = -120,
  IdleWait = 120, Turn = 160, Slide = 120, HoldFrames = 120 }

local function Module() return ModelPreviewModule end

function CardPreview:Tick(previewOpen, fullView, refs)
  if self.hold then self:TickHold() end
  if self.state == "done" or not previewOpen or not Module() or Module().GetCharacterId() == 0 then return end
  self.frames = (self.frames or 0) + 1
  if self.state == "showcase" then return self:AwaitShowcase() end
  if self.frames % self.Every ~= 0 then return end
  self.step = self.step + 1
  local preview = Module()
  if self.step == 1 then
    self:TapConnection(refs)
  elseif self.step == 2 then
    preview.SetInteractive(true)
    preview.SetViewType(self.CloseUp)
    preview.SetAnchoredPosition(self.Aside, 0)
    self.say(string.format("scripts: the card's preview goes close up (view %d), the model moved aside", preview.GetCurrentViewType()))
    -- The clock's fade and the preview's tint are driven values: made visible
    -- again after the card's show reset them, and kept since.
    local shade = refs and refs.Preview and refs.Preview:GetComponent("Image")
    local tint = shade and shade:GetColor()
    self.say(string.format("scripts: the card's clock shows at alpha %.2f, the preview's tint %s",
      refs and refs.Clock and refs.Clock:GetColor().a or -1,
      tint and string.format("%.2f/%.2f/%.2f/%.2f", tint.r, tint.g, tint.b, tint.a) or "none"))
  elseif self.step == 3 then
    preview.ResetView()
    preview.SetViewType(fullView)
    self.say(string.format("scripts: the card's preview is back to the full view (view %d) of character %d (skins %d/%d/%d)",
      preview.GetCurrentViewType(), preview.GetCharacterId(), preview.GetSkinId(), preview.GetSkinBId(), preview.GetSkinSetId()))
  elseif self.step == 4 then
    -- A finger's sideways drag across the preview turns the model.
    local dragged = refs and refs.Preview and Views.DragWithFinger(refs.Preview, self.Turn, 0)
    self.say(dragged and "scripts: a finger dragged across the card's preview" or "scripts: the card's preview took no drag")
  elseif self.step == 5 then
    -- The preview's tap plays the showcase; the handler goes once it has.
    local listener = PointerEventListener.Get(refs.Preview)
    local token
    token = listener:AddClickHandler(function(event)
      preview.ReplayShowcase()
      self.state, self.waited = "showcase", 0
      self.say(string.format("scripts: a tap on the card's preview (pointer %d) plays the showcase again (%s)", event.pointerId,
        preview.IsIdle() and "idle" or "busy"))
    end)
    local tapped = Views.TapWithFinger(refs.Preview)
    listener:RemoveClickHandler(token)
    if not tapped or self.state ~= "showcase" then
      self.state = "done"
      self.say("scripts: the card's preview took no tap")
    end
  end
end

-- The player's acts are over (the showcase may still play).
function CardPreview:Finished() return self.step >= 5 and not self.hold end

-- The card goes (a match found) while the showcase still plays.
function CardPreview:OnGone()
  if self.hold then
    -- The icon's relay goes with the card.
    self.say(string.format("scripts: the card closed while a finger rested on its connection icon (%d frame(s))", self.hold.frames))
    self.hold = nil
  end
  if self.state ~= "showcase" then return end
  self.state = "done"
  self.say(string.format("scripts: the card closed %d frame(s) into the preview's showcase", self.waited))
end

-- A tap on the connection icon: its relay tells the press, the release and the click.
function CardPreview:TapConnection(refs)
  local icon = refs and refs.Connection
  if not icon or not PointerEventRelay then return end
  local relay = PointerEventRelay.Get(icon)
  local heard = {}
  local function hear(name) return function(object) heard[#heard + 1] = name .. " " .. object.name end end
  local click = relay:onClick():AddListener(hear("click"))
  relay:onDown():AddListener(hear("down"))
  relay:onUp():AddListener(hear("up"))
  local listening = relay:onClick():Count() + relay:onDown():Count() + relay:onUp():Count()
  Views.TapWithFinger(icon)
  relay:onClick():RemoveListener(click)
  relay:onDown():RemoveAllListeners()
  relay:onUp():RemoveAllListeners()
  self.say(string.format("scripts: a tap on the card's connection icon (%d listener(s), then %d) heard %s; the lobby link's latency is %d ms",
    listening, relay:onClick():Count() + relay:onDown():Count() + relay:onUp():Count(),
    #heard > 0 and table.concat(heard, ", ") or "nothing", LobbyLatency.GetLatency()))
  self:SlideOffConnection(icon, relay)
end

-- The finger then slides off the icon: its relay tells the drag's steps; the
-- card lets the relay go once it has heard them.
function CardPreview:SlideOffConnection(icon, relay)
  local steps = {}
  local function hear(name) return function(data) steps[name] = (steps[name] or 0) + 1 end end
  relay:onBeginDrag():AddListener(hear("begin"))
  relay:onDrag():AddListener(hear("drag"))
  relay:onEndDrag():AddListener(hear("end"))
  local slid = Views.DragWithFinger(icon, self.Slide, 0)
  local pressing = relay:IsPressing()
  self.say(string.format("scripts: a finger %s the card's connection icon: its relay heard %d begin, %d drag and %d end step(s), pressing %s",
    slid and "slid off" or "found no", steps.begin or 0, steps.drag or 0, steps["end"] or 0, pressing and "yes" or "no"))
  self:HoldConnection(icon, relay)
end

-- Then the finger comes back and rests on the icon: the card hands the relay the
-- finger's enter, press and selection itself, the selection's update each frame of
-- the hold, and its lift and leave once the relay has told the long press (or the
-- hold gave up); then it lets the relay go.
function CardPreview:HoldConnection(icon, relay)
  local hold = { icon = icon, relay = relay, data = PointerEventData(), heard = {}, updates = 0, frames = 0 }
  local function hear(name) return function() hold.heard[#hold.heard + 1] = name end end
  relay:onEnter():AddListener(hear("enter"))
  relay:onExit():AddListener(hear("exit"))
  relay:onSelect():AddListener(hear("select"))
  relay:onUpdateSelected():AddListener(function() hold.updates = hold.updates + 1 end)
  relay:onLongPress():AddListener(function() hold.long = hold.frames end)
  relay:onDestroy():AddListener(function()
    self.say("scripts: the card's connection icon let its relay go")
  end)
  relay:OnPointerEnter(hold.data)
  relay:OnPointerDown(hold.data)
  relay:OnSelect(hold.data)
  self.hold = hold
end

function CardPreview:TickHold()
  local hold = self.hold
  hold.frames = hold.frames + 1
  if not hold.long and hold.frames < self.HoldFrames then
    hold.relay:OnUpdateSelected(hold.data)
    return
  end
  self.hold = nil
  hold.relay:OnPointerUp(hold.data)
  hold.relay:OnPointerExit(hold.data)
  local pressing = hold.relay:IsPressing()
  self.say(string.format("scripts: a finger rested on the card's connection icon: its relay heard %s, %d selection update(s), %s; pressing %s after the lift",
    table.concat(hold.heard, ", "), hold.updates, hold.long and "the long press" or "no long press", pressing and "yes" or "no"))
  PointerEventRelay.Remove(hold.icon.transform)
end

-- The showcase holds the preview until it is over; then the player's drags turn the model again.
function CardPreview:AwaitShowcase()
  local preview = Module()
  self.waited = self.waited + 1
  if not preview.IsIdle() and self.waited < self.IdleWait then
    if self.waited % 30 == 0 then preview.SetInteractive(true) end
    return
  end
  preview.SetInteractive(true)
  self.state = "done"
  self.say(string.format("scripts: the card's preview is %s after %d frame(s) of showcase", preview.IsIdle() and "idle" or "still busy",
    self.waited))
end

return CardPreview
