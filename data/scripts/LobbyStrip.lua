-- The lobby's contact strip: a hint area of the scripts' own, made on the
-- interface root and registered for the hints of its type, tells of each
-- contact that joins while the player is in the lobby ("{0} joined your
-- contacts", the name as the hint's argument). It goes when the lobby is left
-- for the battle's loading. Beside each notice the strip shows a card it builds
-- itself (the name, the row's text and the contacts' icon): a built request
-- goes to the hint handler of type 0 whatever its row's type, so the strip
-- keeps a second handler there for the lobby's own requests.

local LobbyStrip = { say = function(text) AppLog.Notice(text) end, Type = 3, Hint = 430, CardHint = 431, CardType = 0, CardIcon = "icon_entry", Slot = 4, Width = 480, Height = 48,
  Hidden = 60, Shown = -60, SlideStep = 0.25, PortraitSprite = "portrait_rook" }

local function Named(graphic, name)
  graphic.gameObject.name = name
  return graphic
end

-- The strip's canvas holds its slots under "Slots", one per hint group, named by the group. It waits
-- above the screen's top edge, a dark band, and slides down when it has something to tell.
function LobbyStrip:Make()
  local root = UIRoot.GetInstance()
  if not root then return false end
  local canvas = Named(ScriptApi.CreateRectChild(root.transform, 0, self.Hidden, 0.5, 1, self.Width, self.Height, 0.5, 1, 0, 0, 0),
    "ContactStrip")
  ScriptApi.ApplyRectPreset(canvas, 0, self.Hidden, 0.5, 1, 0.5, 1, 0, 0, 0, 1, 1, 1, self.Width, self.Height, 0, 0, 0, 0.6)
  local slots = Named(ScriptApi.CreateRectChild(canvas.transform, 0, 0, 0.5, 0.5, self.Width, self.Height, 0.5, 0.5, 0, 0, 0),
    "Slots")
  -- The slots fill the band.
  ScriptApi.SetRectLayout(slots.gameObject:GetComponent("RectTransform"), 0, 0, 1, 1, 0, 0, 0)
  local slot = Named(ScriptApi.CreateRectChild(slots.transform, 0, 0, 0.5, 0.5, self.Width, self.Height, 0.5, 0.5, 0, 0, 0),
    tostring(self.Slot))
  ScriptApi.CopyRect(slot.gameObject:GetComponent("RectTransform"), slots.gameObject:GetComponent("RectTransform"))
  self.canvas, self.slide = canvas, nil
  self.handler = GroupHintHandler.New(canvas.transform)
  HintCenter.RegisterHandler(self.handler, self.Type, false)
  self.cards = GroupHintHandler.New(canvas.transform)
  HintCenter.RegisterHandler(self.cards, self.CardType, false)
  self.cards:SetEnabled(true)
  self.told = {}
  Log.InfoWithContext(canvas.gameObject, "contact strip: made on the interface root")
  return true
end

-- arrived: the names of the contacts that joined, in order; leaving: the lobby is left for the battle.
function LobbyStrip:Tick(signedIn, arrived, leaving)
  if self.state == "done" or not signedIn or not GroupHintHandler then return end
  if not self.state then
    if leaving or not self:Make() then return end
    self.state = "up"
  end
  if leaving then return self:Close() end
  for i = #self.told + 1, #(arrived or {}) do
    local name = arrived[i]
    local shown = HintCenter.Show(self.Hint, nil, HintCenter.NoDuration, true, name)
    self.told[i] = name
    Log.InfoConcat("contact strip", "told of " .. name)
    self.say(string.format("scripts: the contact strip tells that %s joined (%s)", name, shown and "shown" or "not shown"))
    if shown and not self.slide then self.slide = 0 end
    if shown then self:ShowPortrait() end
    self:ShowCard(name)
  end
  self:Slide()
  self.handler:Update()
  self.cards:Update()
end

-- Beside the notice, the interface's portrait frame with the contacts' portrait icon, loaded through the
-- strip's own holder (released with the strip).
function LobbyStrip:ShowPortrait()
  self.holder = self.holder or ResourceHolder.New()
  if self.portrait then ScriptApi.DestroyObject(self.portrait) end
  local portrait = ScriptApi.InstantiateFromPath(self.holder, self.canvas.transform, "ui", "portrait", "portrait")
  ScriptApi.SetRectLayout(portrait:GetComponent("RectTransform"), 0, 0.5, 0, 0.5, 32, 0, 0)
  local icon = ScriptApi.FindChild(portrait, "Icon")
  local image = icon and icon.gameObject:GetComponent("Image")
  if image then ScriptApi.SetSpriteByPath(self.holder, image, "ui", "portraits", self.PortraitSprite) end
  self.portrait = portrait
  self.say(string.format("scripts: the contact strip's portrait frame is up%s (its holder keeps %d asset(s))",
    image and ", its icon set" or ", without an icon", self.holder:Count()))
end

function LobbyStrip:ShowCard(name)
  local card = TITTextEntityData.New()
  card.Id = self.CardHint
  card.Text1 = name
  card.Text2 = "joined your contacts"
  card.IconName = self.CardIcon
  local shown = HintCenter.ShowRequest(card)
  local slot = ScriptApi.FindChild(self.canvas.gameObject, "Slots/" .. self.Slot)
  local text = slot and ScriptApi.FindChild(slot.gameObject, "hint_scroll_icon(Clone)/Text1")
  self.say(string.format("scripts: the contact strip's card for %s is %s%s", name, shown and "shown" or "not shown",
    text and " in the strip's slot" or ", in no slot of the strip"))
end

-- A few frames down from above the top edge into view.
function LobbyStrip:Slide()
  if not self.slide or self.slide >= 1 then return end
  self.slide = self.slide + self.SlideStep
  ScriptApi.LerpRect(self.canvas, self.slide, 0, self.Hidden, 0, self.Shown, 0.5, 1, 0.5, 1, 0.5, 1, 0.5, 1)
  if self.slide >= 1 then
    local at = self.canvas.gameObject:GetComponent("RectTransform").anchoredPosition
    self.say(string.format("scripts: the contact strip has slid into view (at %d, %d)", math.floor(at.x + 0.5), math.floor(at.y + 0.5)))
  end
end

function LobbyStrip:Close()
  local handler = self.handler
  handler:Hide(self.Hint)
  handler:HideGroup(self.Slot)
  handler:Clear()
  handler:SetEnabled(false)
  -- Out of the hint centre before its area goes: no later hint may reach it.
  HintCenter.ReleaseHandler(self.Type)
  -- Its own release takes the card handler out of type 0 only while it is still the one there.
  self.cards:Clear()
  self.cards:SetEnabled(false)
  self.cards:Release()
  local late = HintCenter.Show(self.Hint, nil, HintCenter.NoDuration, true, "nobody")
  ScriptApi.DestroyObject(self.canvas.gameObject)
  if self.holder then self.holder:ReleaseAll() end
  self.state, self.handler, self.cards, self.canvas = "done", nil, nil, nil
  self.say(string.format("scripts: the contact strip is gone with the lobby after %d notice(s); a hint of its kind now %s",
    #self.told, late and "shows elsewhere" or "shows nowhere"))
end

return LobbyStrip
