-- Once the host's lobby tour is done (its road sets the flag) the scripts use
-- the rest of the game's script interface once, a step a frame, each
-- reported: the card's region list grown and moved by its normalized
-- position, the views closed but the kept one, the pinned fade shown and
-- cleared, the list view refreshed, an alert whose button the player taps,
-- two removable listeners and broadcasts to them, the
-- layout helpers on an element of their own, the item and badge displays by
-- each kind, the logging module's settings read, and a news
-- carousel whose pages wrap around, with its page dots and page picker, and
-- the last match's summary opened and closed, a tip bubble sized to its text,
-- a news panel filled from its content file beside the season's countdown, an
-- invite code copied on a tap, and two cool-downs that come back from hiding.
-- At its end it gives back what it took.

local ScriptApiTour = { state = "waiting", step = 0, say = function(text) AppLog.Notice(text) end,
  -- A broadcast id of the scripts' own, outside the game's event ranges.
  OwnEvent = 99001, MessageEvent = 99005, Granted = 1, OtherPlayer = 424242,
  VoiceStatus = 3, AlertTitle = "Lobby", AlertText = "The season ends soon", AlertLabel = "OK",
  IconPrefab = "ui/items/IconDisplay",
  LevelKind = 3, StarKind = 4, IconKind = 2, CountDot = 2, BadgePath = "Tour/Badge", MountPath = "Layer0",
  TipPrefab = "ui/lobby/TipBubble", TipWidth = 300, ShortTip = "Tap to play",
  LongTip = "Season rewards are handed out when the season ends: play a match before then to keep your rank",
  DetailView = 7, DetailBackdrop = 41, Detail = { 1, 1, 3, 10, 1 },
  Carousel = "ui/lobby/NewsCarousel", CarouselScroll = -2000, LevelItem = 1003001, StarItem = 1001002, TimeMs = 61250,
  EnergyConstant = 8, EchoKind = 3, EchoHost = "127.0.0.1", EchoLimit = 999,
  -- Cool-downs in real seconds: one that runs out before the next frame, one that outlasts the road.
  ShortCoolDown = 0.001, LongCoolDown = 600, NewsPrefab = "ui/lobby/NewsPanel", NewsWaitFrames = 300,
  -- Pixels the mounted element is nudged off its layer.
  FollowNudge = 123, InvitePrefab = "ui/lobby/InviteCode", InviteText = "KST-4821",
  SeasonPrefab = "ui/lobby/SeasonCountdown", TemplatesPrefab = "ui/lobby/WidgetTemplates",
  StagePrefab = "stages/StageTemplates", PromptPrefab = "ui/lobby/PermissionPrompt", Camera = "android.permission.CAMERA",
  Denied = 0, DeniedKind = 8, CrateModel = "models/crate/Crate", HintLine = 511, HintIcon = "icon_entry", OwnPing = 42, WifiLink = 2, MobileLink = 1, ShareLink = "https://share.kestrel.invalid/invite?code=KST-4821&lang=en" }

local function As(done) return done and "yes" or "no" end

function ScriptApiTour:Tick(signedIn)
  if self.state == "done" or not signedIn or not ScriptApi then return end
  self.step = self.step + 1
  local steps = { self.Regions, self.Views, self.Alert, self.AlertTap, self.Listeners, self.Layout, self.Wait, self.LayoutFollowed, self.Displays, self.Logging,
    self.CarouselOpen, self.Wait, self.CarouselPages, self.Wait, self.CarouselWrapped, self.CarouselPicked,
    self.DetailOpen, self.DetailClose, self.TipBubble, self.NewsOpen, self.InviteCode, self.CoolDownsHidden, self.CoolDownsBack, self.Tables, self.Drafts,
    self.NewsRead, self.Templates, self.PermissionDenied, self.RefusedCalls, self.Toolbox, self.Helpers, self.ModelLoaded }
  local step = steps[self.step]
  if not step then
    self:Finish()
    self.state = "done"
    return
  end
  step(self)
end

-- The lobby card's region list grows by a row at its end; moved by its normalized position to
-- its end and back to its first rows, the rows at each end go and come; then it holds the regions again.
function ScriptApiTour:Regions()
  local refs = LobbyCard and LobbyCard.ui and LobbyCard.ui.refs
  local list = refs and refs.Regions and RecyclingScrollList.Get(refs.Regions)
  if not list then
    self.say("scripts: no region list on the lobby card")
    return
  end
  local before = list.totalCount
  list:AppendItem()
  local grown = list.totalCount
  local rows = string.format("%d to %d", list.firstIndex, list.endIndex - 1)
  list.normalizedPosition = Vector2(0, 1)
  local atEnd = string.format("rows %d to %d live at %.2f", list.firstIndex, list.endIndex - 1, list.verticalNormalizedPosition)
  list.normalizedPosition = Vector2(0, 0)
  self.say(string.format("scripts: the region list grew from %d to %d row(s) (rows %s live); moved to its end %s, back to " ..
    "its first rows %d to %d live at %.2f", before, grown, rows, atEnd, list.firstIndex, list.endIndex - 1,
    list.verticalNormalizedPosition))
  -- The fill function the scripts gave the list is the one it still holds.
  local fill = list.onFillCell
  list:SetTotalCount(before)
  list:Refill()
  self.say("scripts: the region list's fill function reads back as a " .. type(fill))
  self:ListSettings(list)
end

-- The list's settings the screens' prefabs give, each written back as read: its viewport, its movement,
-- its vertical scrollbar with its size, visibility and spacing, its horizontal position; its bounds updated
-- and its content put where it is.
function ScriptApiTour:ListSettings(list)
  local before = string.format("%d to %d", list.firstIndex, list.endIndex - 1)
  local viewport, movement, bar = list.viewport, list.movementType, list.verticalScrollbar
  local visibility, spacing, across = list.verticalScrollbarVisibility, list.verticalScrollbarSpacing,
    list.horizontalNormalizedPosition
  list.viewport = viewport
  list.movementType = movement
  list.verticalScrollbar = bar
  list.verticalScrollbarVisibility = visibility
  list.verticalScrollbarSpacing = spacing
  list.horizontalNormalizedPosition = across
  if bar then bar.size = bar.size end
  list:UpdateBounds(false)
  local at = list.content and list.content.anchoredPosition
  if at then list:SetContentPosition(at) end
  local rows = string.format("%d to %d", list.firstIndex, list.endIndex - 1)
  local kept = list.viewport == viewport and list.movementType == movement and list.verticalScrollbarVisibility == visibility
  self.say(string.format("scripts: the region list's settings written back as read: %s (movement %d, scrollbar %s, visibility %d); " ..
    "its live rows unchanged %s", As(kept), movement, bar and "set" or "none", visibility, As(rows == before)))
end

-- The close of all but the kept view takes the voice status away; the pinned fade shows and clears.
function ScriptApiTour:Views()
  local before = ScriptApi.IsQueriedViewVisible()
  local status = Views.IsVisible(self.VoiceStatus)
  ScriptApi.CloseAllButKept()
  local closed = not Views.IsVisible(self.VoiceStatus)
  ScriptApi.RefreshPinnedView(0.2)
  ScriptApi.ClearPinnedView()
  ScriptApi.RefreshListView({ "12", " 34 " })
  ScriptApi.RefreshListView({})
  self.say(string.format("scripts: all but the kept view closed: the voice status %s, then %s; the queried view was %s",
    status and "up" or "down", closed and "gone" or "still up", before and "up" or "down"))
end

function ScriptApiTour:Alert()
  self.tapped = false
  ScriptApi.ShowAlert(self.AlertTitle, self.AlertText, self.AlertLabel, function() self.tapped = true end)
  self.say("scripts: an alert asks '" .. self.AlertText .. "'")
end

function ScriptApiTour:AlertTap()
  local alert = require("ViewParts").Find("AlertDialogView")
  local button = alert and alert:Find("ButtonLayout/FirstButton")
  local tapped = button and Views.TapWithFinger(button.gameObject)
  self.say(string.format("scripts: the alert's button %s, its action ran: %s", tapped and "tapped" or "not tappable",
    As(self.tapped)))
end

-- A broadcast of the scripts' own id reaches its listener once, and none after the listener is removed.
function ScriptApiTour:Listeners()
  local heard = 0
  local own = function() heard = heard + 1 end
  ScriptApi.AddListener0(self.OwnEvent, own)
  local carried = 0
  local onMessage = function(message) carried = carried + 1 end
  ScriptApi.AddCallback(self.MessageEvent, onMessage)
  ScriptApi.Broadcast(self.OwnEvent)
  ScriptApi.BroadcastObject(self.MessageEvent, nil)
  local removed = ScriptApi.RemoveListener0(self.OwnEvent, own) and ScriptApi.RemoveCallback(self.MessageEvent, onMessage)
  ScriptApi.Broadcast(self.OwnEvent)
  ScriptApi.BroadcastObject(self.MessageEvent, nil)
  local values = { ScriptApi.GetPlayerValueA(), ScriptApi.GetPlayerValueB() }
  local granted = 0
  for _, answer in ipairs(RuntimePermissions.RequestPermissions({ "android.permission.CAMERA" })) do
    if answer == self.Granted then granted = granted + 1 end
  end
  local roll, pick = ScriptApi.RandomFloat(0, 1), ScriptApi.RandomInt(1, 6)
  ScriptApi.RunChunk("ScriptApiTourChunk = (ScriptApiTourChunk or 0) + 1")
  -- An id table of the scripts' own carries its id; an unknown notify function is nil.
  local idTable = LuaCallbacks.MakeIdTable(self.OwnEvent)
  self:StartEcho()
  local noFunction = LuaCallbacks.GetTableFunction("NoSuchTourFunction")
  self.say(string.format("scripts: the own broadcast heard %d time(s), the message one %d, their listeners removed: %s; the player's values %d/%d; " ..
    "a roll in range: %s; own item 1 active: %s; the constant %d; a chunk ran %d time(s); the camera asked for and granted %d; " ..
    "an id table for %s, an unknown notify function %s",
    heard, carried, As(removed), values[1], values[2],
    As(roll >= 0 and roll <= 1 and pick >= 1 and pick <= 6), As(ScriptApi.IsOwnItemActive(1)), ScriptApi.ConstantTwo(),
    ScriptApiTourChunk or 0, granted, idTable and tostring(idTable.id) or "none", noFunction == nil and "nil" or "found"))
  self:AddOnly()
end

-- Listeners that stay for the session (the kinds have no removal) on ids of the scripts' own; the
-- application's no-op event and a voice leave of another player, which no voice state takes; the
-- frame interval and the new-item tracker's script value written back as read.
function ScriptApiTour:AddOnly()
  local kinds = 0
  for i, add in ipairs({ ScriptApi.AddListenerObjectBool, ScriptApi.AddListenerIntInt, ScriptApi.AddListenerHandleInt }) do
    add(self.OwnEvent + 10 + i, function() end)
    kinds = kinds + 1
  end
  ScriptApi.PostEvent1()
  ScriptApi.PostEvent3(tostring(self.OtherPlayer))
  local interval = QualityManager.GetFrameInterval()
  QualityManager.SetFrameInterval(interval)
  local tracker = NewItemTracker.GetInstance()
  local value = tracker.ScriptValue
  tracker.ScriptValue = value + 1
  local raised = tracker.ScriptValue == value + 1
  tracker.ScriptValue = value
  self.say(string.format("scripts: %d add-only listener kind(s) taken; the application's events 1 and 3 posted; the frame " ..
    "interval written back %s; the tracker's script value raised by one %s and put back to %d", kinds,
    As(QualityManager.GetFrameInterval() == interval), As(raised), tracker.ScriptValue))
end

-- An element of the scripts' own under the interface root: mounted, an icon
-- instantiated in it, its image given a sprite, cloned, and all taken away.
function ScriptApiTour:Layout()
  local root = UIRoot and UIRoot.GetInstance()
  if not root then
    self.say("scripts: no interface root for the layout helpers")
    return
  end
  local graphic = ScriptApi.CreateRectChild(root.transform, 0, 0, 0.5, 0.5, 40, 40, 0.5, 0.5, 0, 0, 0)
  local element = graphic.gameObject.transform
  -- The element follows the interface layer it is mounted after.
  GameObjectUtil.GetOrAddComponent(graphic.gameObject, "RectFollower")
  local mounted = ScriptApi.MountInUiPath(self.MountPath, graphic.gameObject:GetComponent("RectTransform"))
  self.holder = self.holder or ResourceHolder.New()
  local icon = ScriptApi.InstantiateRect(self.holder, element, self.IconPrefab)
  local iconPart = icon and icon.transform:Find("Icon")
  local image = iconPart and iconPart.gameObject:GetComponent("Image")
  if image then ScriptApi.SetSpriteByName(self.holder, image, "lobby/news_badge") end
  local copy = ScriptApi.CloneActive(element)
  ScriptApi.SetActive(copy, false)
  local hidden = not copy.gameObject.activeSelf
  -- Two more copies of the icon by the scene helpers, one placed, and one moved under the element.
  local copies = 0
  if icon then
    local placed = GameObjectUtil.InstantiateUnder(icon.gameObject, element, Vector3(0, 0, 0), Vector3(1, 1, 1),
      Quaternion(0, 0, 0, 1))
    local plain = GameObjectUtil.InstantiateUnder(icon.gameObject, copy.gameObject.transform)
    plain.transform:SetParent(element)
    TransformUtil.GetOrAddComponent(plain.transform, "RectFollower")
    copies = element.childCount
  end
  if image then image.enabled = false end
  -- The icon's image takes an atlas image's colour, and a click binder's button on the element runs its
  -- callback on a click.
  if iconPart then GameObjectUtil.GetOrAddComponent(iconPart.gameObject, "AtlasImage") end
  local atlas = iconPart and iconPart.gameObject:GetComponent("AtlasImage")
  if atlas then atlas:SetColor(Color.New(1, 0.5, 0, 1)) end
  local tint = atlas and atlas:GetColor()
  GameObjectUtil.GetOrAddComponent(graphic.gameObject, "Button")
  GameObjectUtil.GetOrAddComponent(graphic.gameObject, "ClickBinder")
  local binder, clicks = graphic.gameObject:GetComponent("ClickBinder"), 0
  if binder then
    binder:SetButton(graphic.gameObject:GetComponent("Button"))
    binder:SetCallback(function() clicks = clicks + 1 end)
    binder:Bind()
    binder:OnClick()
    binder:Unbind()
  end
  local named = graphic.gameObject.name
  local described = tostring(graphic.gameObject):match("^GameObject") ~= nil
  ScriptApi.DestroyObject(copy.gameObject)
  -- The element stays, nudged off its layer for its follower to bring back, and goes two steps on.
  self.follower, self.mounted = graphic.gameObject, mounted
  graphic.gameObject.transform.localPosition = Vector3(self.FollowNudge, 0, 0)
  self.say(string.format("scripts: the layout helpers: mounted %s, an icon in it %s (its image given a sprite %s), its copy hidden %s; %d object(s) " ..
    "under the element named %s (described as a game object %s)",
    As(mounted ~= nil), As(icon ~= nil), As(image ~= nil), As(hidden), copies, named, As(described)))
  self.say(string.format("scripts: the icon's atlas image tinted %s; its click binder's callback ran %d time(s)",
    tint and string.format("%.1f/%.1f/%.1f", tint.r, tint.g, tint.b) or "-", clicks))
end

-- Once its follower has run (it starts the frame after it is added), the element nudged off the interface
-- layer it is mounted after is back on it; then it goes.
function ScriptApiTour:LayoutFollowed()
  if not self.follower then return end
  local x = self.follower.transform.localPosition.x
  ScriptApi.DestroyObject(self.follower)
  if self.mounted then ScriptApi.DestroyObject(self.mounted.gameObject) end
  self.follower, self.mounted = nil, nil
  self.say("scripts: once its follower ran, the element nudged off the layer it is mounted after is back on it: " ..
    As(math.abs(x - self.FollowNudge) > 0.01))
end

-- A level display and a star display by their kinds on an element of their own,
-- a time pair, and a count badge driven by a path of the badge tree.
function ScriptApiTour:Displays()
  local root = UIRoot and UIRoot.GetInstance()
  if not root then return end
  local holder = ScriptApi.CreateRectChild(root.transform, 0, 0, 0.5, 0.5, 120, 120, 0.5, 0.5, 0, 0, 0)
  local parent = holder.gameObject.transform
  local level = ItemDisplay.Create(self.LevelKind, parent, true)
  level:SetId(self.LevelItem)
  local stars = ItemDisplay.Create(self.StarKind, parent, true)
  stars:SetId(self.StarItem)
  stars:PlayCurrentStar()
  stars:PlayNextStar()
  stars:PlayAllStars()
  local icon = ItemDisplay.Create(self.IconKind, parent, true)
  -- A display without stars takes every star call and shows nothing.
  icon:PlayCurrentStar()
  icon:PlayNextStar()
  icon:PlayAllStars()
  icon:SetMode(icon:GetMode() + 1)
  -- The level flag the scripts hide and show again.
  icon.LevelVisible = false
  local levelHidden = not icon.LevelVisible
  icon.LevelVisible = true
  icon:SetTime(self.TimeMs)
  local pair = string.format("%d.%03d", icon.RowId, icon.Level)
  local timeText = ItemDisplay.GetTimeText(self.TimeMs)
  local badges = RedDotTree.GetInstance()
  local badge = RedDotView.Create(self.CountDot, parent)
  badges:GetOrCreate(self.BadgePath)
  badge:SetKey(self.BadgePath)
  badges:SetState(self.BadgePath, true, 3)
  local shown = badge.Count
  badges:Notify(self.BadgePath, true, 1)
  badge:ClearKey()
  badge:AddKey(self.BadgePath)
  badge:ClearKeys()
  badges:RemoveChildren("Tour")
  badges:Remove("Tour")
  -- Displays made bare, without a parent, until a screen gives them one.
  local bare = 0
  for _, kind in ipairs({ ItemIconDisplay, ItemLevelDisplay, ScriptIconSlot, CountLabelSlot }) do
    local made = kind.New()
    if made and made.RowId == 0 then bare = bare + 1 end
    if made then made:Release() end
  end
  for _, d in ipairs({ level, stars, icon, badge }) do d:Release() end
  ScriptApi.DestroyObject(holder.gameObject)
  self.say(string.format("scripts: the level display shows %d level %d, the star display %d level %d; a time pair %s " ..
    "(text '%s'); the count badge shows %d; %d display(s) made bare; the icon's level hidden %s and shown again %s", level.RowId,
    level.Level, stars.RowId, stars.Level, pair, timeText, shown, bare, As(levelHidden), As(icon.LevelVisible)))
end

-- The logging module's level and tag prefixes are read.
function ScriptApiTour:Logging()
  -- The application keeps the tour's table as its third script table while the tour runs.
  ScriptApi.SetAppObject(self)
  -- The heads-up layout's use stays on, as it always is in the lobby.
  ScriptApi.SetBroadcastToggle(true)
  local level, prefixes = Log.level, Log.tagPrefixes
  -- Written back as read: the settings stay as they were.
  Log.level = level
  Log.tagPrefixes = prefixes
  local kept = Log.level == level and #Log.tagPrefixes == #prefixes
  Log.WarningFormat("scripts: tour table {0}", {})
  Log.WarningFormatWithContext(nil, "scripts: tour step {0}", self.step)
  -- The tagged forms take a tag's index and a text; they write nothing in any build.
  Log.WarningTagged(0, "scripts: tour warning by its tag")
  Log.InfoTagged(0, "scripts: tour note by its tag")
  local bytes = ScriptUtil.ReadInt("\0\0\0\1", 0, 4) + ScriptUtil.ReadInt({ 0, 0, 0, 2 }, 0, 4)
  -- Without a format the span reads as nothing.
  local span = ScriptUtil.FormatDaysHours(90061)
  self.say(string.format("scripts: the log level is %d with %d tag prefix(es) (written back unchanged: %s); bytes read %d; a day and an hour " ..
    "without a format '%s' (%s)", level, #prefixes, As(kept), bytes, span, span == ScriptUtil.EmptyText() and "empty" or "not empty"))
end

-- A frame for the interface's late layout step.
function ScriptApiTour:Wait() end

-- The news carousel: three pages side by side from one page left of the
-- origin; scrolled past its first page, the pages wrap around.
function ScriptApiTour:CarouselOpen()
  local root = UIRoot and UIRoot.GetInstance()
  self.holder = self.holder or ResourceHolder.New()
  self.carousel = root and ScriptApi.InstantiateRect(self.holder, root.transform, self.Carousel)
  self.say("scripts: the news carousel " .. (self.carousel and "is up" or "did not load"))
end

function ScriptApiTour:PagesAt()
  local xs = {}
  for i = 0, 2 do
    local page = self.carousel.transform:Find("Viewport/Content/Page" .. i)
    xs[#xs + 1] = page and string.format("%.0f", page.gameObject:GetComponent("RectTransform").anchoredPosition.x) or "-"
  end
  return table.concat(xs, "/")
end

-- The page dots sit on a quarter arc in the order of their names.
function ScriptApiTour:DotsAt()
  local at = {}
  for i = 0, 2 do
    local dot = self.carousel.transform:Find("PageDots/Dot" .. i)
    local p = dot and dot.gameObject:GetComponent("RectTransform").anchoredPosition
    at[#at + 1] = p and string.format("%.0f,%.0f", p.x, p.y) or "-"
  end
  return table.concat(at, " ")
end

function ScriptApiTour:CarouselPages()
  if not self.carousel then return end
  self.pages = self:PagesAt()
  self.dots = self:DotsAt()
  local content = self.carousel.transform:Find("Viewport/Content").gameObject:GetComponent("RectTransform")
  content.anchoredPosition = Vector2(self.CarouselScroll, 0)
end

function ScriptApiTour:CarouselWrapped()
  if not self.carousel then return end
  self.say(string.format("scripts: the news carousel's pages at %s; scrolled to %d they wrap to %s; its page dots at %s",
    self.pages, self.CarouselScroll, self:PagesAt(), self.dots))
  -- Its page picker opens its list over a blocker on the first tap; a tap on its caption, which passes
  -- its clicks to the picker, closes it; the blocker is gone by the next frame.
  local picker = self.carousel.transform:Find("PagePicker")
  local caption = self.carousel.transform:Find("PickerCaption")
  local root = UIRoot.GetInstance().transform
  self.opened = picker and Views.TapWithFinger(picker.gameObject) and TransformUtil.FindDeep(root, "Blocker") ~= nil
  self.closed = caption and Views.TapWithFinger(caption.gameObject)
end

function ScriptApiTour:CarouselPicked()
  if not self.carousel then return end
  local blocker = TransformUtil.FindDeep(UIRoot.GetInstance().transform, "Blocker")
  local video = self.carousel.transform:Find("Viewport/Content/Page1/Video")
  self.say(string.format("scripts: the news carousel's page picker opened over a blocker: %s; closed again by its caption: %s; " ..
    "its video page holds a player and its picture: %s", As(self.opened), As(self.closed and blocker == nil),
    As(video ~= nil and video.gameObject:GetComponent("VideoPlayer") ~= nil and video.gameObject:GetComponent("RawImage") ~= nil)))
  ScriptApi.DestroyObject(self.carousel.gameObject)
end

-- The last match at a glance, as a player opens it from the lobby: the summary over its backdrop; a
-- second open while it shows changes nothing; then both close.
function ScriptApiTour:DetailOpen()
  local record = ScriptApi.DetailRecord.New()
  for i, value in ipairs(self.Detail) do record:Set(i - 1, value) end
  ScriptApi.OpenDetailView(record)
  ScriptApi.OpenDetailView(ScriptApi.DetailRecord.New())
  self.say(string.format("scripts: the match summary shows %s over its backdrop %s",
    As(Views.IsVisible(self.DetailView)), As(Views.IsVisible(self.DetailBackdrop))))
end

function ScriptApiTour:DetailClose()
  Views.Close(self.DetailView)
  Views.Close(self.DetailBackdrop)
  self.say(string.format("scripts: the match summary closed: %s, its backdrop %s",
    As(not Views.IsVisible(self.DetailView)), As(not Views.IsVisible(self.DetailBackdrop))))
end

-- A tip bubble stays on one line for a short tip and holds a long one to its width, set to wrap.
function ScriptApiTour:TipBubble()
  local root = UIRoot and UIRoot.GetInstance()
  local bubble = root and ScriptApi.InstantiateRect(self.holder, root.transform, self.TipPrefab)
  local text = bubble and bubble.transform:Find("Text")
  local sizer = text and text.gameObject:GetComponent("AutoSizeText")
  if not sizer then
    self.say("scripts: the tip bubble did not load")
    return
  end
  local rect = text.gameObject:GetComponent("RectTransform")
  sizer:CaptureHeight()
  sizer:SetText(self.ShortTip, self.TipWidth)
  local short = rect.sizeDelta
  sizer:SetText(self.LongTip, self.TipWidth)
  local long = rect.sizeDelta
  self.say(string.format("scripts: the tip bubble's line is %d high; a short tip %dx%d, a long one %dx%d",
    math.floor(sizer:GetLineHeight()), math.floor(short.x), math.floor(short.y), math.floor(long.x), math.floor(long.y)))
  ScriptApi.DestroyObject(bubble.gameObject)
end

-- A news panel whose content file puts a picture in its first slot and a text in its second: the
-- picture loads over a few frames (the panel waits for it), the text at once; of two loads queued
-- behind it, the cancelled one never runs.
function ScriptApiTour:NewsOpen()
  local root = UIRoot and UIRoot.GetInstance()
  self.news = root and ScriptApi.InstantiateRect(self.holder, root.transform, self.NewsPrefab)
  if not self.news then
    self.say("scripts: the news panel did not load")
    return
  end
  -- The season's countdown beside it: an entity whose remaining time its countdown view shows.
  self.season = ScriptApi.InstantiateRect(self.holder, root.transform, self.SeasonPrefab)
  -- Two more loads queued behind the panel; the second is cancelled before its turn.
  self.queuedLoads = {}
  self.holder:Enqueue(self.TipPrefab, "GameObject", function() self.queuedLoads[#self.queuedLoads + 1] = "tip" end)
  local cancelled = self.holder:Enqueue(self.Carousel, "GameObject",
    function() self.queuedLoads[#self.queuedLoads + 1] = "carousel" end)
  self.holder:Cancel(cancelled)
end

function ScriptApiTour:NewsRead()
  if not self.news then return end
  local picture = self.news.transform:Find("Picture").gameObject:GetComponent("Graphic")
  local caption = self.news.transform:Find("Caption").gameObject:GetComponent("Text")
  -- The picture comes by a request of its own: a busy machine may take a few frames more.
  self.newsWaits = (self.newsWaits or 0) + 1
  local season = self.season and self.season.transform:Find("Label").gameObject:GetComponent("Text")
  local shown = season and season.text or ""
  if (picture:GetColor().a == 0 or #self.queuedLoads == 0 or shown == "") and self.newsWaits < self.NewsWaitFrames then
    self.step = self.step - 1
    return
  end
  self.say(string.format("scripts: the news panel shows its picture: %s; its caption reads '%s'; the loads queued behind it " ..
    "ran: %s", As(picture:GetColor().a > 0), caption.text, table.concat(self.queuedLoads, "/")))
  self.say(string.format("scripts: the season's countdown reads '%s'", shown))
  -- The scripts' own value on the countdown's entity.
  local entity = self.season and self.season.gameObject:GetComponent("EntityBehaviour")
  if entity then ScriptApi.SetEntityFloat(entity, 0.5) end
  self.say("scripts: the countdown's entity takes the scripts' value: " .. As(entity ~= nil))
  ScriptApi.DestroyObject(self.news.gameObject)
  if self.season then ScriptApi.DestroyObject(self.season.gameObject) end
  self.news, self.season = nil, nil
end

-- The player's invite code copies itself on a tap; the scripts hand its copier an event of their own,
-- which hears the code.
function ScriptApiTour:InviteCode()
  local root = UIRoot and UIRoot.GetInstance()
  local code = root and ScriptApi.InstantiateRect(self.holder, root.transform, self.InvitePrefab)
  local copier = code and CopyTextOnClick.Get(code.gameObject)
  if not copier then
    self.say("scripts: the invite code did not load")
    return
  end
  local event, heard = CopyTextOnClick.CopiedEvent.New(), nil
  event:AddListener(function(text) heard = text end)
  copier.Copied = event
  copier:SetText(self.InviteText)
  local tapped = Views.TapWithFinger(code.gameObject)
  self.say(string.format("scripts: the invite code tapped %s copies '%s', heard by the scripts' own event (%d listener(s))",
    As(tapped), tostring(heard), copier.Copied:Count()))
  ScriptApi.DestroyObject(code.gameObject)
end

-- Two cool-downs on elements of the scripts' own are hidden as they start; when they come back, the
-- one that ran out meanwhile finishes at once and the one still running goes on counting.
function ScriptApiTour:CoolDownsHidden()
  local root = UIRoot and UIRoot.GetInstance()
  if not root then
    self.say("scripts: no root for the cool-downs")
    return
  end
  self.coolDowns, self.coolFinished = {}, 0
  for _, seconds in ipairs({ self.ShortCoolDown, self.LongCoolDown }) do
    local element = ScriptApi.CreateRectChild(root.transform, 0, 0, 0.5, 0.5, 10, 10, 0.5, 0.5, 0, 0, 0).gameObject
    local button = CountdownButton.StartOn(element, false, false, false, true, seconds)
    button:SetOnFinished(function() self.coolFinished = self.coolFinished + 1 end)
    element:SetActive(false)
    self.coolDowns[#self.coolDowns + 1] = element
  end
end

function ScriptApiTour:CoolDownsBack()
  if not self.coolDowns then return end
  local states = {}
  for _, element in ipairs(self.coolDowns) do
    element:SetActive(true)
    local button = element:GetComponent("CountdownButton")
    button:CheckFinishedIfCounting()
    states[#states + 1] = button:IsCounting() and "counting" or "finished"
    ScriptApi.DestroyObject(element)
  end
  self.say(string.format("scripts: two cool-downs hidden as they started came back: the short one %s, the long one %s; " ..
    "%d finish callback(s) ran", states[1], states[2], self.coolFinished))
  self.coolDowns = nil
end

-- The room's map picker lists every map of the map table with its name, ambience banks and floor
-- tolerance, and the energy bar reads its full scale and step marks from the constants.
function ScriptApiTour:Tables()
  local maps = ConfigTables and ConfigTables.GetConfigTable54()
  local constants = ConfigTables and ConfigTables.GetConstantTable()
  if not maps or not constants then
    self.say("scripts: no map or constant table")
    return
  end
  local listed = {}
  for _, row in ipairs(maps:Rows()) do
    listed[#listed + 1] = string.format("%s (%d bank(s), tolerance %.1f)", row:Get("asset_name"), #row.sound_banks,
      row.floor_tolerance)
  end
  local energy = constants:GetRow(self.EnergyConstant)
  local marks = energy and energy.values or {}
  self.say(string.format("scripts: the map picker lists %d of %d map(s): %s; an unknown column reads %s; the energy bar is " ..
    "full at %.1f with %d step mark(s)", #listed, maps:Count(), table.concat(listed, ", "), tostring(maps:At(0):Get("no_such")),
    energy and energy:Get("value") or -1, #marks))
end

-- A ping value of the scripts' own and a network quality icon on a second element: the value set reaches
-- the source's listeners, a source without a host starts no ping, and the icon told of a wifi link shows
-- it; the lobby link's own ping is read.
function ScriptApiTour:NetworkIcons()
  local root = UIRoot.GetInstance()
  local element = ScriptApi.CreateRectChild(root.transform, 0, 0, 0.5, 0.5, 10, 10, 0.5, 0.5, 0, 0, 0).gameObject
  local source, heard = PingSource.Get(element), nil
  local token = source.changed:AddListener(function(ms) heard = ms end)
  source:SetValue(self.OwnPing)
  source:StartPing()
  source.changed:RemoveListener(token)
  local icon = NetworkQualityIcon.Get(element)
  icon:SetNetworkType(self.WifiLink)
  local wifi = icon.onWifi
  icon:SetNetworkType(self.MobileLink)
  self.say(string.format("scripts: a ping source set to %d ms tells its listener %s; the icon on wifi %s, then %s; the lobby link's ping %s",
    self.OwnPing, tostring(heard), As(wifi), As(icon.onWifi), LobbyLinkState.GetPing() >= -1 and "read" or "odd"))
  ScriptApi.DestroyObject(element)
end

-- An echo ping of the loopback server from an element of the scripts' own: its answers are
-- read at the tour's last step.
function ScriptApiTour:StartEcho()
  local root = UIRoot and UIRoot.GetInstance()
  if not root or not PingSource then return end
  self.echoElement = ScriptApi.CreateRectChild(root.transform, 0, 0, 0.5, 0.5, 10, 10, 0.5, 0.5, 0, 0, 0).gameObject
  self:NetworkIcons()
  self.echo = PingSource.Get(self.echoElement)
  self.echo.sourceKind = self.EchoKind
  self.echoValues = {}
  self.echoToken = self.echo.changed:AddListener(function(ms) self.echoValues[#self.echoValues + 1] = ms end)
  self.echo.host = self.EchoHost
end

function ScriptApiTour:EndEcho()
  if not self.echo then return "no echo ping" end
  local answered = 0
  for _, ms in ipairs(self.echoValues) do
    if ms >= 0 and ms < self.EchoLimit then answered = answered + 1 end
  end
  self.echo.changed:RemoveListener(self.echoToken)
  ScriptApi.DestroyObject(self.echoElement)
  self.echo, self.echoElement = nil, nil
  return string.format("the echo ping of %s answered %s", self.EchoHost, answered > 0 and "within its limit" or "not at all")
end

-- The scripts' copy of a table row is their own: what they write into it leaves the table as it was.
-- Records they draft for the lobby keep each kind of value through their own bytes, and a battle
-- entry they draft holds its text and drops an optional flag set to nil.
function ScriptApiTour:Drafts()
  local maps = ConfigTables and ConfigTables.GetConfigTable54()
  local tints = ConfigTables and ConfigTables.GetConfigTable15()
  if not maps or not tints or not Lobby or not Battle then
    self.say("scripts: nothing to draft; " .. self:EndEcho())
    return
  end
  local row, tint = maps:At(0), tints:At(0)
  row.floor_tolerance = 9.5
  row.group_areas_a = { 4, 5 }
  row.sound_banks = { "drafted" }
  tint.colour_from = { 0.25 }
  local kept = maps:At(0)
  local rowOwn = kept.floor_tolerance ~= 9.5 and #kept.sound_banks ~= 1 and #tints:At(0).colour_from ~= 1 and
    row.floor_tolerance == 9.5 and #row.group_areas_a == 2 and #tint.colour_from == 1

  local member = Lobby.New("LobbyRecord003")
  member:SetField0(1001)
  member:SetField1({ 7, 8, 9 })
  local flag = Lobby.New("LobbyRecord006")
  flag:SetField2(true)
  local names = Lobby.New("LobbyRecord233")
  names:SetField9({ "a", "b" })
  local blob = Lobby.New("Lobby13Response")
  blob:SetField0("\1\2\3")
  local group = Lobby.New("LobbyRecord079")
  group:SetField6({ Lobby.New("LobbyRecord002"), Lobby.New("LobbyRecord002") })
  local same = 0
  local drafts = { LobbyRecord003 = member, LobbyRecord006 = flag, LobbyRecord233 = names, Lobby13Response = blob,
    LobbyRecord079 = group }
  for kind, m in pairs(drafts) do
    local copy = Lobby[kind].Decode(m:Encode())
    if copy:ToString() == m:ToString() then same = same + 1 end
  end

  local entry = Battle.BattleData11.New()
  entry.Field6 = "drafted"
  entry.Field15 = true
  local flagged = entry.Field15 == true and entry.Field16 == false
  entry.Field15 = nil
  -- A signed number and an entry kind, each read back.
  entry.Field2 = -3
  entry.Field5 = 2
  local numbered = entry.Field2 == -3 and entry.Field5 == 2
  -- A world notice's body takes a list of entries from the scripts.
  local body = Battle.BattleMessage1006Fields.New()
  body.Field6 = { entry, Battle.BattleData11.New() }
  self.say(string.format("scripts: a row copy written: the table's row unchanged %s; %d of 5 drafted record(s) read back the " ..
    "same from their bytes (the member lists %d id(s), the names %s); the battle entry holds '%s', %s (its flags read " ..
    "back: %s, its number and kind: %s); a world notice lists %d entries, the first '%s'; a missing object is null: %s; %d byte(s) " ..
    "read back; %s",
    As(rowOwn), same, #member:GetField1(), table.concat(names:GetField9(), "/"), entry.Field6,
    entry.Field15 == nil and "no optional flag" or "a flag", As(flagged), As(numbered), #body.Field6, body.Field6[1].Field6,
    As(IsNull(nil)), #(Lobby.Lobby13Response.Decode(blob:Encode()):GetField0() or ""), self:EndEcho()))
  -- Its text form shows every field: the text quoted, the pose's numbers and the flags as they are.
  local text = entry:ToString()
  self.say(string.format("scripts: the drafted battle entry reads as %d characters of text, its own text %s",
    #text, text:find('"drafted"', 1, true) and "quoted in it" or "missing from it"))
end

-- The lobby's hidden templates of its widgets and of its stage's scene components, copied: each copied
-- child holds the component of its name, and the copy stays hidden as its template is.
function ScriptApiTour:Templates()
  local root = UIRoot and UIRoot.GetInstance()
  local said = {}
  for _, kind in ipairs({ { "widget", self.TemplatesPrefab }, { "stage", self.StagePrefab } }) do
    local copy = root and ScriptApi.InstantiateRect(self.holder, root.transform, kind[2])
    if copy then
      local children, held = copy.transform.childCount, 0
      for i = 0, children - 1 do
        local child = copy.transform:GetChild(i)
        if child.gameObject:GetComponent(child.gameObject.name) then held = held + 1 end
      end
      said[#said + 1] = string.format("the %s templates: %d of %d child(ren) hold their component, the copy hidden %s", kind[1],
        held, children, As(not copy.gameObject.activeSelf))
      ScriptApi.DestroyObject(copy.gameObject)
    else
      said[#said + 1] = "the " .. kind[1] .. " templates did not load"
    end
  end
  self.say("scripts: copied " .. table.concat(said, "; "))
  -- The stage's crate model, loaded in the background from its bundle, which nothing has opened yet.
  self.crateWaits = 0
  self.crateLoad = self.holder:LoadAsync(self.CrateModel, "ModelAsset")
  self.crateAtOnce = self.crateLoad:IsDone()
end

-- The crate model came from its bundle (a busy machine may take a few frames more).
function ScriptApiTour:ModelLoaded()
  self.crateWaits = self.crateWaits + 1
  local load = self.crateLoad
  if not load:IsDone() and self.crateWaits < self.NewsWaitFrames then
    self.step = self.step - 1
    return
  end
  self.say("scripts: the stage's crate model loaded from its bundle: " .. As(load:IsDone() and load:GetAsset() ~= nil))
  self.say(string.format("scripts: the crate model's bundle opened in the background: the load was still running when asked: %s; the tour's holder keeps it: %s",
    As(not self.crateAtOnce), As(self.holder:Has(self.CrateModel, "ModelAsset"))))
end

-- The device answers the camera's permission with a denial: the missing-permission panel shows its
-- denied kind over the lobby; the player goes to the settings, and the panel is closed. Then the device
-- answers with the grant again.
function ScriptApiTour:PermissionDenied()
  local root = UIRoot and UIRoot.GetInstance()
  local panel = root and ScriptApi.InstantiateRect(self.holder, root.transform, self.PromptPrefab)
  local view = panel and panel.gameObject:GetComponent("PermissionPromptView")
  if not view then
    self.say("scripts: the missing-permission panel did not load")
    return
  end
  local answer = RuntimePermissions.ProcessResult({ self.Camera }, tostring(self.Denied))
  local state = RuntimePermissions.GetCachedPermission(self.Camera, -1)
  local prompt = PermissionPrompt.New()
  prompt:Bind(view)
  local hiddenAtBind = not panel.gameObject.activeSelf
  prompt:Show(state)
  local shown = panel.gameObject.activeSelf
  -- What the panel itself shows: the denied group's message, the asking group put away.
  local denied = panel.transform:Find("Denied/Message")
  local message = denied and denied.gameObject:GetComponent("Text").text or "no message"
  local askHidden = not panel.transform:Find("Ask").gameObject.activeSelf
  prompt:GoToSettings()
  prompt:Close()
  local closed = not panel.gameObject.activeSelf
  -- The prompt counts as finished from its binding on; a denial shown does not undo that.
  local done = prompt:IsDone()
  -- The device's answer again, kept as the denial was.
  RuntimePermissions.ProcessResult({ self.Camera }, tostring(self.Granted))
  self.say(string.format("scripts: the camera's permission answered %s (cached %d): the missing-permission panel hidden when bound %s, " ..
    "shown %s ('%s', its asking group hidden %s), closed after the settings %s; the camera granted again: %s; the prompt finished: %s",
    answer and tostring(answer[1]) or "nothing", state, As(hiddenAtBind), As(shown), message, As(askHidden), As(closed), As(RuntimePermissions.GetCachedPermission(self.Camera, -1) == self.Granted), As(done)))
  ScriptApi.DestroyObject(panel.gameObject)
end

-- Calls the bindings refuse come back to the scripts as errors that name what was wrong: an argument
-- of the wrong type, a call that fits none of a function's forms, member writes of the wrong type, and a
-- value the function itself refuses, and an operation the command runner does not have.
function ScriptApiTour:RefusedCalls()
  local refused = {}
  for _, call in ipairs({
    function() return ScriptApi.RandomInt("one", 6) end,
    function() return HintCenter.ShowScrollTIT(1) end,
    function() local e = Battle.BattleData11.New(); e.Field2 = "two" end,
    function() Log.level = "loud" end,
    function() QualityManager.SetFrameInterval(-1) end,
    function() ScriptCommandRunner.New():Undo() end }) do
    local ok, message = pcall(call)
    refused[#refused + 1] = ok and "accepted" or tostring(message)
  end
  self.say("scripts: refused calls: " .. table.concat(refused, " | "))
end

-- The scripts' toolbox: the interface root's full-screen mask over the lobby and away again; a
-- name-to-object registry that keeps the root and forgets it; the invite link's code and language read
-- from its query (a name it lacks and a relative link read as nothing); the empty hook.
function ScriptApiTour:Toolbox()
  local root = UIRoot and UIRoot.GetInstance()
  if not root then return end
  root:ShowMask(true)
  local mask = TransformUtil.FindDeep(root.transform, "BlackMask")
  local masked = mask ~= nil and mask.gameObject.activeSelf
  root:ShowMask(false)
  local unmasked = mask == nil or not mask.gameObject.activeSelf
  local registry = ObjectRegistry.New()
  registry:Set("root", root.gameObject)
  local kept = registry:Get("root") ~= nil
  registry:Remove("root")
  local forgotten = registry:Get("root") == nil
  local code, lang = CaptureUtil.GetUrlParameter(self.ShareLink, "code"), CaptureUtil.GetUrlParameter(self.ShareLink, "lang")
  local missing = CaptureUtil.GetUrlParameter(self.ShareLink, "room")
  local relative = CaptureUtil.GetUrlParameter("invite?code=KST", "code")
  CaptureUtil.EmptyHook()
  self.say(string.format("scripts: the mask shown %s and taken away %s; the registry kept the root %s and forgot it %s; " ..
    "the invite link's code '%s' and language '%s', a missing name %s, a relative link %s", As(masked), As(unmasked), As(kept),
    As(forgotten), tostring(code), tostring(lang), tostring(missing), tostring(relative)))
end

-- More of the scripts' helpers: a pointer listener found by its path under an element of their own (not
-- pressed), a script graphic made maskable that clips nothing at its centre, a detail record read back,
-- the icon loader's remote link test, a text and no text turned into numbers, a value passed through, the alert
-- queue closed with nothing showing, a message to a closed view that is let go, the summary's backdrop
-- hidden by its id while closed, and the top view's name refreshed.
function ScriptApiTour:Helpers()
  local root = UIRoot and UIRoot.GetInstance()
  if not root then return end
  local graphic = ScriptApi.CreateRectChild(root.transform, 0, 0, 0.5, 0.5, 40, 40, 0.5, 0.5, 0, 0, 0)
  local handle = ScriptApi.CreateRectChild(graphic.gameObject.transform, 0, 0, 0.5, 0.5, 10, 10, 0.5, 0.5, 0, 0, 0)
  handle.gameObject.name = "Handle"
  local listener = PointerEventListener.GetByPath(graphic.gameObject.transform, "Handle")
  graphic.maskable = true
  local clipped = graphic:IsClippedAt(0, 0)
  local record = ScriptApi.DetailRecord.New()
  record:Set(2, self.Detail[3])
  local read = record:Get(2)
  local remote, localPath = IconDisplayLoader.IsRemoteUrl(self.ShareLink), IconDisplayLoader.IsRemoteUrl("icons/badge")
  local number, none = ScriptApi.ToInt("12"), ScriptApi.ToInt(nil)
  local passed = ScriptApi.PassThrough(self.OwnPing)
  local queue = AlertQueue.GetInstance()
  queue:CloseCurrent()
  ViewManager.GetInstance():SendToViewIgnoringMissing(self.DetailView, true, 1)
  Views.Hide(self.DetailBackdrop)
  root:RefreshTopView("AlertDialogView")
  -- A scrolling hint line with its icon and the row's own first text: the lobby has no feed to list it in.
  local scrolled = HintCenter.ShowScrollTIT(self.HintLine, self.HintIcon, "under way", { Color.New(1, 1, 1, 1) })
  self.say(string.format("scripts: a listener found by its path %s, pressed %s; the maskable graphic clips its centre %s; the record " ..
    "reads back %d; a web link remote %s, an icon path %s; '12' reads %s and no text %s; %s passed through; the alert queue " ..
    "holds %d; the closed summary took a message and its backdrop a hide: %s; a scrolling hint line listed %s", As(listener ~= nil),
    As(listener and listener.IsPressed),
    As(clipped), read, As(remote), As(localPath), tostring(number), tostring(none), tostring(passed), queue:Count(),
    As(not Views.IsVisible(self.DetailView) and not Views.IsVisible(self.DetailBackdrop)), As(scrolled)))
  ScriptApi.DestroyObject(graphic.gameObject)
end

-- What the tour took goes back: the application's third script table and what its holder loaded.
function ScriptApiTour:Finish()
  ScriptApi.SetAppObject(nil)
  local held = self.holder and self.holder:Count() or 0
  if self.holder then self.holder:ReleaseAll() end
  self.say(string.format("scripts: the tour ends: the application's table handed back, %d held asset(s) released, %d left",
    held, self.holder and self.holder:Count() or 0))
  self.holder = nil
end

-- A list of records the lobby pushes reaches the scripts as an event of their own.
function ScriptApiTour:OnPushedList(records)
  local first = records and records[1]
  self.say(string.format("scripts: the lobby pushed %d record(s), the first '%s' %d", records and #records or 0,
    first and first:GetField0() or "-", first and first:GetField1() or -1))
end

return ScriptApiTour
