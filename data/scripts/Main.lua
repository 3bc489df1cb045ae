-- Second boot chunk: the per-frame function and the tables the game calls.

-- The interface layers: dialogs on 10, the heads-up background views on -5 and -4,
-- hidden preloaded prefabs on -100.
local interface = UIRoot and UIRoot.GetInstance()
if interface then
  for _, id in ipairs({-100, -5, -4, 0, 1, 2, 3, 4, 5, 6, 10}) do interface:CreateLayer(id, "Layer" .. id, true, true) end
end
-- The lobby once signed in: a message box greets the player, the voice status
-- sits in the corner, and the player looks at the settings screen (its first
-- page shows, then each of the others) and closes it again, which saves the settings (after about a
-- second at the quality's 60 frames a second: its alert reading a while is done by then). Once the message
-- is gone the player opens the voice panel for a moment.
LobbyScreen = {
  SettingsView = 1, SettingsLayer = 10, SettingsTicks = 60, settingsShown = nil, SettingsPages = 6, PageTicks = 2, SoundPage = 3,
  MatchCloseTicks = 13,
  MessageView = 32, MessageLayer = 10, MessageTicks = 15,
  VoiceView = 3, VoiceLayer = 5, VoicePanel = 15, MicTapTicks = 2,
}

-- On the voice panel, up for a moment, the player taps the microphone's toggle: the voice module
-- asks for the microphone and, given it, switches it.
function LobbyScreen.TapMicToggle()
  local panel = require("ViewParts").Find("VoicePanelView")
  local hit = panel and panel:Find("Voice/Microphone/Hit")
  local tapped = hit and Views.TapWithFinger(hit.gameObject)
  AppLog.Notice("scripts: the voice panel's microphone toggle " .. (tapped and "tapped" or "not tappable") ..
    ", it shows the microphone " .. LobbyScreen.MicShown(panel))
end

function LobbyScreen.MicShown(panel)
  local on = panel and panel:Find("Voice/Microphone/On")
  local image = on and on.gameObject:GetComponent("Image")
  if not image then return "nowhere" end
  return image.enabled and "on" or "off"
end

-- On the general page, the one the settings open on, the player reads the first help line, taps the lean
-- buttons' mode it plays with (leaning while a finger holds the button, the second) and switches tap-to-aim
-- on (a double tap on the fire area raises the sight). Then it binds its Google account to the player from
-- the account section's button.
function LobbyScreen.TapGeneralPage()
  local settings = require("ViewParts").Find("SettingsView")
  local content = settings and settings:Find("Content/Page0/Content")
  if not content then return end
  local help, choice, tapAim = content:Find("HelpA"), content:Find("ChoiceA/Second"), content:Find("FlagC/On")
  local read = help and Views.TapWithFinger(help.gameObject)
  local chose = choice and Views.TapWithFinger(choice.gameObject)
  local tapped = tapAim and Views.TapWithFinger(tapAim.gameObject)
  local function As(done) return done and "tapped" or "not tappable" end
  AppLog.Notice(string.format(
    "scripts: the general settings page: its first help line %s, the lean buttons' hold mode %s, tap-to-aim's on %s",
    As(read), As(chose), As(tapped)))
  local page = settings:Find("Content/Page0")
  local bind = content:Find("Account/Primary/GOOGLE")
  local popupBefore = AccountBinding.PopupShown(page)
  -- The page closes its popup only on the SDK's answer, which the binding reports.
  AccountBinding.page = page
  local bound = bind and bind.gameObject.activeSelf and Views.TapWithFinger(bind.gameObject)
  AppLog.Notice(string.format("scripts: the account section's Google button %s; the accounts popup %s, then %s",
    As(bound), popupBefore, AccountBinding.PopupShown(page)))
end

-- On the sound page the player takes its first volume one step down and one back up with the slider's buttons.
function LobbyScreen.StepSoundSlider()
  local settings = require("ViewParts").Find("SettingsView")
  local slider = settings and settings:Find("Content/Page3/Content/Sound/Sliders/SlotA")
  if not slider then return end
  local label = slider:Find("Value").gameObject:GetComponent("Text")
  local shown = { label.text }
  for _, button in ipairs({ "Minus", "Plus" }) do
    if not Views.TapWithFinger(slider:Find(button).gameObject) then return end
    shown[#shown + 1] = label.text
  end
  AppLog.Notice("scripts: the sound page's first volume shows " .. shown[1] .. ", one step down " .. shown[2] ..
    ", back up " .. shown[3])
end

function LobbyScreen.Tick()
  if not Views then return end
  if LobbyScreen.settingsShown == nil then
    if PlayerData.GetPlayerId() ~= 0 and not Match.assigned then
      Views.Open(LobbyScreen.MessageView, LobbyScreen.MessageLayer, Names.Greeting(), "")
      Views.Open(LobbyScreen.VoiceView, LobbyScreen.VoiceLayer)
      Views.Open(LobbyScreen.SettingsView, LobbyScreen.SettingsLayer)
      LobbyScreen.settingsShown = 0
    end
  elseif LobbyScreen.settingsShown >= 0 then
    LobbyScreen.settingsShown = LobbyScreen.settingsShown + 1
    if LobbyScreen.settingsShown == 1 then LobbyScreen.TapGeneralPage() end
    -- The player goes through the settings' pages in turn, a few frames each.
    local page = LobbyScreen.settingsShown // LobbyScreen.PageTicks
    if LobbyScreen.settingsShown % LobbyScreen.PageTicks == 0 and page < LobbyScreen.SettingsPages then
      if Views.SelectSettingsPage(page) then
        AppLog.Notice("scripts: settings page " .. page .. " shown")
        if page == LobbyScreen.SoundPage then LobbyScreen.StepSoundSlider() end
      end
    end
    if LobbyScreen.settingsShown == LobbyScreen.MessageTicks then
      Views.Close(LobbyScreen.MessageView)
      Views.Open(LobbyScreen.VoicePanel, LobbyScreen.VoiceLayer)
    end
    if LobbyScreen.settingsShown == LobbyScreen.MessageTicks + LobbyScreen.MicTapTicks and
        Views.IsVisible(LobbyScreen.VoicePanel) then
      LobbyScreen.TapMicToggle()
    end
    -- A match found while the screen is up: the player first finishes what it is
    -- in the middle of (the pages, the layout editor's edits), however early the
    -- match arrives.
    if LobbyScreen.settingsShown >= LobbyScreen.SettingsTicks or
        (Match.assigned and LobbyScreen.settingsShown >= LobbyScreen.MatchCloseTicks) then
      if Views.IsVisible(LobbyScreen.MessageView) then Views.Close(LobbyScreen.MessageView) end
      if Views.IsVisible(LobbyScreen.VoicePanel) then
        if LobbyScreen.settingsShown > LobbyScreen.MessageTicks + LobbyScreen.MicTapTicks then
          AppLog.Notice("scripts: the voice panel closes showing the microphone " ..
            LobbyScreen.MicShown(require("ViewParts").Find("VoicePanelView")))
        end
        Views.Close(LobbyScreen.VoicePanel)
        -- What the player left the voice panel's two toggles at goes to the lobby.
        ScriptApi.SendVoiceToggles()
        -- The voice status's indicator follows the toggles the player left.
        ViewManager.GetInstance():RefreshView("VoiceStatusView")
        AppLog.Notice("scripts: the voice panel closed; its toggles went to the lobby")
      end
      Views.Close(LobbyScreen.SettingsView)
      LobbyScreen.settingsShown = -1
    end
  elseif not LobbyScreen.detailTapped and Views.IsVisible(LobbyScreen.VoiceView) then
    -- Then the player taps the voice status's detail button: its detail view opens over the lobby.
    local status = require("ViewParts").Find("VoiceStatusView")
    local button = status and status:Find("DetailButton")
    if not button then return end
    LobbyScreen.detailTapped = true
    local tapped = Views.TapWithFinger(button.gameObject)
    AppLog.Notice("scripts: the voice status's detail button " .. (tapped and "tapped" or "not tappable"))
  end
end

-- From the settings screen's operation page the player opens the heads-up
-- layout editor with the chosen mode's button (the page shows only that one)
-- for a moment and leaves it unchanged (the editor's own leave: nothing to save).
LayoutEditor = { View = 0, LeaveAt = 12, state = nil,
  ModeButtons = { "Content/Page1/Modes/OpenA", "Content/Page1/Modes/OpenB", "Content/Page1/Modes/OpenC" } }

-- A tap on the operation page's shown mode button; false while the page is not up.
function LayoutEditor.TapModeButton()
  local settings = require("ViewParts").Find("SettingsView")
  for _, path in ipairs(LayoutEditor.ModeButtons) do
    local button = settings and settings:Find(path)
    if button and Views.TapWithFinger(button.gameObject) then return true end
  end
  return false
end

function LayoutEditor.Tick()
  if not Views or LayoutEditor.state == "done" then return end
  local shown = LobbyScreen.settingsShown
  if LayoutEditor.state == nil and shown and shown >= 0 and shown < LayoutEditor.LeaveAt and
      Views.IsVisible(LobbyScreen.SettingsView) then
    if LayoutEditor.TapModeButton() and Views.IsVisible(LayoutEditor.View) then LayoutEditor.state = "open" end
  elseif LayoutEditor.state == "open" and shown and shown >= 0 and shown < LayoutEditor.LeaveAt then
    LayoutEdits.Tick()
  elseif LayoutEditor.state == "open" and (not shown or shown < 0 or shown >= LayoutEditor.LeaveAt) then
    if Views.LeaveLayoutEditor() then AppLog.Notice("scripts: the layout editor left with nothing unsaved") end
    Views.Close(LayoutEditor.View)
    LayoutEditor.state = "done"
  end
end

-- While the editor is up the player moves the health bar: presses it (which
-- selects it), nudges it right with the arrow, drags it down, lowers its
-- opacity with the slider and saves, one act a frame.
LayoutEdits = { step = 0, Widget = "Mock/HealthBar", Lifted = "DragLayer/HealthBar" }

function LayoutEdits.Tick()
  LayoutEdits.step = LayoutEdits.step + 1
  local step, done = LayoutEdits.step, true
  if step == 1 then done = Views.PressInLayoutEditor(LayoutEdits.Widget)
  elseif step == 2 then done = Views.PressInLayoutEditor("EditPanel/Right")
  elseif step == 3 then done = Views.DragInLayoutEditor(LayoutEdits.Lifted, 0, -20)
  elseif step == 4 then done = Views.SlideInLayoutEditor("EditPanel/AlphaSlider", 0.75)
  elseif step == 5 then
    AppLog.Notice("scripts: the layout editor holds " .. Views.LayoutEditorSelection())
    done = Views.PressInLayoutEditor("SaveButton")
    AppLog.Notice("scripts: the layout editor saved: " .. Views.LayoutEditorSelection())
  end
  if not done then AppLog.Notice("scripts: the layout editor's step " .. step .. " found nothing to act on") end
end

-- Player text passes the word filter before it shows: the scripts keep a
-- filter of their own (its Init reads the word list) and the greeting shows
-- the player's name as the filter masks it.
Names = { filter = nil }

function Names.Filter()
  if Names.filter == nil and WordFilter then
    local filter = WordFilter.New()
    local init = filter:Init()
    while init:MoveNext() do end
    Names.filter = filter
  end
  return Names.filter
end

function Names.Greeting()
  -- A name as the server keeps it may carry spaces around it.
  local name = ScriptApi.StripText(PlayerData.GetName())
  local filter = Names.Filter()
  if filter == nil or ScriptApi.IsNullOrEmpty(name) then return "Welcome back" end
  local shown = filter:Replace(name)
  if filter:Contains(name) then
    AppLog.Notice("scripts: the word filter masks the player's name as '" .. shown .. "'")
  else
    AppLog.Notice("scripts: the word filter passes the player's name '" .. shown .. "'")
  end
  return "Welcome back, " .. shown
end

-- Any other player-made text (a party's name) as the word filter lets it show.
function Names.Shown(text)
  local filter = Names.Filter()
  if filter == nil or ScriptApi.IsNullOrEmpty(text) then return text end
  return filter:Replace(text)
end

-- The lobby screen's activities and reward track: asked for once signed in,
-- shown once they arrive.
Activities = { requested = false, shown = false, trackShown = false }

function Activities.Tick()
  if not ActivityManager then return end
  if not Activities.requested then
    if PlayerData.GetPlayerId() ~= 0 then
      ActivityManager.Subscribe()  -- the entries' block asks for them
      RewardTrackManager.Subscribe()
      -- The track's page draws itself again each time a state from the lobby is applied.
      RewardTrackManager.SetOnStateApplied(function() Activities.trackApplied = (Activities.trackApplied or 0) + 1 end)
      RewardTrackManager.RequestState()
      Activities.requested = true
    end
  elseif not Activities.shown and ActivityManager.IsLoaded() then
    Activities.shown = true
    AppLog.Notice("scripts: the lobby lists " .. #ActivityManager.GetSortedActivities() .. " activities")
  end
  if Activities.requested and not Activities.trackShown and RewardTrackManager.IsReady() then
    Activities.trackShown = true
    AppLog.Notice(string.format("scripts: the reward track's state arrived (progress %.2f)", RewardTrackManager.GetProgressFraction()))
  end
end

-- The player's heads-up layout: its file is named after the player, so it is
-- loaded once signed in, before the battle's widgets and the layout editor read it.
HudLayouts = { loaded = false }

function HudLayouts.Tick()
  if HudLayouts.loaded or not LayoutFiles or PlayerData.GetPlayerId() == 0 then return end
  HudLayouts.loaded = true
  LayoutFiles.LoadCurrent()
  AppLog.Notice(string.format("scripts: the heads-up layout of scheme %d is loaded (%s)", HudLayoutStore.GetScheme(),
    HudLayoutStore.HasCustomLayout() and "a custom layout" or "the default layout"))
end

-- The battle's status widget and scoreboard: shown while a battle session
-- runs, closed after it (a round's result closes the scoreboard on its own).
-- The scoreboard takes its players once, so it waits for the battle's start,
-- which sets the player list.
BattleHud = { StatusView = 6, ScoreView = 2, HudLayer = 3, shown = false, scored = false }

function BattleHud.Tick()
  if not Views or not BattleSession then return end
  local running = BattleSession.IsRunning()
  if running and not BattleHud.shown then
    Views.Open(BattleHud.StatusView, BattleHud.HudLayer)
    BattleHud.shown = true
  elseif not running and BattleHud.shown then
    Views.Close(BattleHud.StatusView)
    if Views.IsVisible(BattleHud.ScoreView) then Views.Close(BattleHud.ScoreView) end
    BattleHud.shown = false
    BattleHud.scored = false
  end
  if running and not BattleHud.scored and BattleSession.IsStarted() then
    Views.Open(BattleHud.ScoreView, BattleHud.HudLayer)
    BattleHud.scored = true
  end
end

-- After the match: the summary the result brings goes, with its backdrop,
-- once the player has moved on to the match result pages.
Results = { SummaryView = 7, BackdropView = 41, PagesView = 31, EndView = 27 }

-- The result pages are up: their view is shown and is not the battle's look at the rosters (the same view
-- as the in-battle scoreboard), and the player has left the battle's end screen (the result showcase
-- opens the pages beneath it a second after the result; its continue opens them again).
function Results.PagesUp()
  return Views.IsVisible(Results.PagesView) and not Views.IsVisible(Results.EndView)
    and not require("BattleViews"):LooksAtRosters()
end

function Results.Tick()
  if not Views or not Views.IsVisible(Results.SummaryView) then return end
  if Results.PagesUp() then
    Views.Close(Results.SummaryView)
    Views.Close(Results.BackdropView)
  end
end

-- With the match result pages the battle's result screen comes up beside them
-- with the lobby's result (it closes what the battle left open, the pages
-- stay); the scripts read it once its reward lines are in, and it goes with
-- the pages.
ResultScreen = { Layer = 5, Frames = 45, View = 29, state = nil }

function ResultScreen.Tick(pagesUp)
  if not BattleResultScreen then return end
  local state = ResultScreen.state
  if state == nil and pagesUp then
    if not BattleResultScreen.Open(ResultScreen.Layer) then return end
    ResultScreen.state, ResultScreen.frames = "open", 0
    AppLog.Notice("scripts: the battle result screen shows " .. BattleResultScreen.Describe())
  elseif state == "open" and pagesUp then
    ResultScreen.frames = ResultScreen.frames + 1
    if ResultScreen.frames == ResultScreen.Frames then
      AppLog.Notice("scripts: the battle result screen after " .. ResultScreen.frames .. " frames: " ..
        BattleResultScreen.Describe())
    end
  elseif state == "open" then
    if Views.IsVisible(ResultScreen.View) then Views.Close(ResultScreen.View) end
    ResultScreen.state = nil
  end
end

-- The lobby's entries: once signed in the player asks for them, and once the
-- timed entry's counts are in, its goals and the group entry are read out.
Entries = { asked = false, shown = false, Timed = 10, Grouped = 20, Member = 12, CountedItem = 7 }

function Entries.Tick()
  if not ActivityManager or Entries.shown then return end
  if not Entries.asked then
    if PlayerData.GetPlayerId() ~= 0 then
      ActivityManager.RequestAll()
      Entries.asked = true
    end
    return
  end
  if not ActivityManager.IsLoaded() then return end
  local timed = ActivityManager.FindActivity(Entries.Timed)
  if not timed or (timed:GetItemCount(Entries.CountedItem) or 0) == 0 then return end
  local goals = {}
  for _, task in ipairs(timed.Tasks) do
    goals[#goals + 1] = task.Id .. " (limit " .. task.Limit .. (task:CanRedeem() and ", can be completed)" or ")")
  end
  local grouped = ActivityManager.FindActivity(Entries.Grouped)
  AppLog.Notice("scripts: entry " .. timed.Id .. " ends at " .. timed.EndTime .. ", its goals " ..
    table.concat(goals, ", ") .. "; entry " .. Entries.Grouped .. " puts member " .. Entries.Member ..
    " in group " .. (grouped and grouped:GetGroupOf(Entries.Member) or 0))
  Entries.shown = true
end

-- The player tries cosmetics on in the lobby: two parts, a second part of the
-- first kind, then a set (which replaces them) and a part again.
Wardrobe = { tried = false, Pieces = { 102, 202, 103, 301, 202 } }

function Wardrobe.Tick()
  if Wardrobe.tried or not CharacterSkins or PlayerData.GetPlayerId() == 0 then return end
  Wardrobe.tried = true
  local skins = CharacterSkins.New()
  local worn = {}
  for _, id in ipairs(Wardrobe.Pieces) do
    skins:AddItem(id)
    worn[#worn + 1] = table.concat(skins.ItemIds, "+")
  end
  AppLog.Notice("scripts: cosmetics worn in turn: " .. table.concat(worn, ", "))
  -- What the wardrobe holds is what the player owns: the appearance board counts it.
  if OwnedItemIds then OwnedItemIds.Set(Wardrobe.Owned) end
  Wardrobe.Paint()
  Wardrobe.AskSkins()
end

-- Then the player puts the rifle's paint on each of its characters that
-- carries the rifle: the skin manager lists every match through the scripts'
-- record function and sends the assignment to the lobby.
Wardrobe.RiflePaint = 10011
-- The wardrobe's pieces with the rifle's paint and the loadout's paint.
Wardrobe.Owned = { 102, 103, 202, 301, 10011, 9001 }

function Wardrobe.Paint()
  if not SkinLoadoutManager then return end
  SkinLoadouts.records = {}
  SkinLoadoutManager.SendSkinToMatching(Wardrobe.RiflePaint, PlayerData.GetCharacterIds())
  AppLog.Notice(string.format("scripts: the rifle paint %d goes to %d character slot(s) (%s)", Wardrobe.RiflePaint,
    #SkinLoadouts.records, table.concat(SkinLoadouts.records, ", ")))
  Wardrobe.KeepPairs()
end

-- The loadout paint covers every item of a character's loadout: the wardrobe's list (the skin
-- manager asks the scripts' list provider for it) names the characters that wear it. The player
-- puts it on along with the lobby's own asks.
Wardrobe.LoadoutPaint = 9001

function Wardrobe.PaintLoadouts()
  local characters = SkinLoadoutManager.GetScriptList()
  if not characters then return end
  SkinLoadouts.records = {}
  SkinLoadoutManager.SendSkinToAll(Wardrobe.LoadoutPaint, characters)
  AppLog.Notice(string.format("scripts: the loadout paint %d goes to %d loadout item(s) (%s)", Wardrobe.LoadoutPaint,
    #SkinLoadouts.records, table.concat(SkinLoadouts.records, ", ")))
end

-- The wardrobe keeps which paint each of the player's characters wears: the pairs go to the lobby,
-- and once it has answered, the skin manager holds the pairs the lobby kept.
function Wardrobe.KeepPairs()
  local characters, paints = {}, {}
  for _, id in ipairs(PlayerData.GetCharacterIds() or {}) do
    characters[#characters + 1], paints[#paints + 1] = id, Wardrobe.RiflePaint
  end
  SkinLoadoutManager.SendPairs(characters, paints, function()
    local kept = {}
    for _, pair in ipairs(SkinLoadoutManager.GetPairs() or {}) do kept[#kept + 1] = pair.First .. ":" .. pair.Second end
    AppLog.Notice(string.format("scripts: the lobby keeps the wardrobe's %d pair(s) (%s)", #kept, table.concat(kept, ", ")))
  end)
end

-- The wardrobe's character tab asks the lobby what each character wears (119);
-- the answer goes into the player's skins entry, and the player puts the gold
-- cosmetic on the first character listed there (it replaces the one of its kind).
Wardrobe.CharacterItem = 103

function Wardrobe.AskSkins()
  if not (LobbyRequests and CharacterSkinsEntry) then return end
  LobbyRequests.Send119()
end

function Wardrobe.OnSkins(message)
  local me = PlayerData.GetPlayerId()
  local records = message:GetField1() or {}
  for _, record in ipairs(records) do CharacterSkinsEntry.Update(me, record) end
  local first = records[1]
  if not first then
    AppLog.Notice("scripts: the wardrobe's character tab: the lobby lists no character's skins")
    return
  end
  local character = first:GetField0()
  local before = CharacterSkinsEntry.GetSkins(me, character)
  local worn = table.concat(before and before.ItemIds or {}, "+")
  local groups = before and #before.Groups or 0
  CharacterSkinsEntry.AddItemFor(me, character, Wardrobe.CharacterItem)
  local entry = CharacterSkinsEntry.Get(me)
  local after = entry and entry:TryGet(character)
  AppLog.Notice(string.format("scripts: the wardrobe's character tab: character %d wears %s (%d item group(s)); with cosmetic %d on: %s",
    character, worn ~= "" and worn or "nothing", groups, Wardrobe.CharacterItem,
    table.concat(after and after.ItemIds or {}, "+")))
end

-- The skin manager's script functions (fetched by name when the callbacks are bound).
SkinLoadouts = {
  records = {},
  On119 = function(message) Wardrobe.OnSkins(message) end,
  On121 = function(message) end,
  On154 = function(message) end,
  -- One entry of an assignment: the character, the item it paints, the skin and the entry's kind.
  OnRecord156 = function(character, item, skin, kind)
    SkinLoadouts.records[#SkinLoadouts.records + 1] = string.format("%d:%d", character, item)
  end,
  -- The characters that wear the loadout paint: the player's first.
  ListProvider = function()
    local ids = PlayerData.GetCharacterIds() or {}
    return { ids[1] }
  end,
}

-- The lobby's red dots: the entry list the server sends is read through its
-- members, and once the entries are built every goal that can be completed
-- marks its dot under "Lobby.Entries" (the entries button listens there and
-- shows the count). The entry's deadline is shown as its date and time left.
Marks = { listening = false, listed = nil, marked = false, Root = "Lobby.Entries", EntryListTag = 1097 }

function Marks.OnEntryList(message)
  local ids = {}
  for _, record in ipairs(message:GetField0() or {}) do ids[#ids + 1] = record:GetField0() end
  Marks.listed = ids
end

function Marks.OnButton(marked, count)
  if Marks.button and Marks.button[1] == marked and Marks.button[2] == count then return end
  Marks.button = { marked, count }
  AppLog.Notice("scripts: red dot " .. Marks.Root .. (marked and " shown, " or " hidden, ") .. count .. " to complete")
end

function Marks.Tick()
  if Marks.marked or not RedDotTree or not ScriptApi then return end
  if not Marks.listening then
    if PlayerData.GetPlayerId() == 0 then return end
    RedDotTree.GetInstance():AddListener(Marks.Root, Marks.OnButton)
    ScriptApi.AddListenerObject(Marks.EntryListTag, Marks.OnEntryList)
    Marks.listening = true
    return
  end
  -- The goals' dots wait for the entries' counts, which come after the list.
  if not Marks.listed or not Entries.shown then return end
  local tree = RedDotTree.GetInstance()
  -- The list stands for every goal there is: goals of entries it no longer
  -- holds lose their dots.
  tree:RemoveChildren(Marks.Root)
  local texts = {}
  for _, id in ipairs(Marks.listed) do
    local entry = ActivityManager.FindActivity(id)
    if entry and entry.Tasks then
      for _, task in ipairs(entry.Tasks) do
        local path = Marks.Root .. "." .. id .. "." .. task.Id
        tree:GetOrCreate(path)
        tree:SetState(path, task:CanRedeem(), task:CanRedeem() and 1 or 0)
      end
      local left = entry.EndTime - ScriptUtil.NowUnixSeconds()
      local shown = ScriptUtil.FormatLargestUnit(left, "{0} days left", "{0} hours left", "{0} minutes left")
      texts[#texts + 1] = "entry " .. id .. " until " .. ScriptUtil.FormatUnixSeconds(entry.EndTime, "yyyy-MM-dd HH:mm") ..
        " (" .. (shown ~= "" and shown or "ended") .. ")"
    end
  end
  AppLog.Notice("scripts: the server lists entries " .. table.concat(Marks.listed, ", ") .. "; " .. table.concat(texts, ", ") ..
    "; " .. Marks.Root .. " holds " .. tree:GetCount(Marks.Root))
  Marks.marked = true
end

-- The rank rows the result pages' rank change asks for, by tier: the stars
-- of a tier and the points its bar holds.
Ranks = { [1] = { stars = 5, points = 100 }, [2] = { stars = 5, points = 150 } }
-- The rewards the result pages' roll can win: the text of each one's name; a
-- level's reward (the level table's script rewards) has its kind and count.
RewardItems = { [5700] = { name = 5700 }, [900] = { name = 900, kind = 2, count = 3 } }

-- The interface's row query: (table name, row, field); nil for what the
-- sample has no row of, so the caller keeps its fallback.
function InvokeQuery(target, row, field)
  if target == "Ranks" and Ranks[row] then return Ranks[row][field] end
  if target == "Items" and RewardItems[row] then return RewardItems[row][field] end
  -- A time of a minute or more reads as the minutes' text.
  if target == "TimeText" then return type(row) == "number" and row >= 60 and 600 or nil end
  return nil
end

-- The player tries the first sensitivity group's first preset once the
-- sensitivity page is up, then goes back to the defaults.
Sensitivity = { tried = false, Group = 0, Preset = 1 }

function Sensitivity.Tick()
  if Sensitivity.tried or not Views or not Views.ChooseSensitivityMode then return end
  local preset = Views.ChooseSensitivityMode(Sensitivity.Group, Sensitivity.Preset)
  if preset < 0 then return end
  Sensitivity.tried = true
  local default = Views.ChooseSensitivityMode(Sensitivity.Group, 0)
  AppLog.Notice(string.format("scripts: sensitivity group %d on preset %d puts its first slider at %d, the defaults at %d",
    Sensitivity.Group, Sensitivity.Preset, math.floor(preset), math.floor(default)))
end

-- The player looks at its contacts once signed in: the lobby sends the list in
-- pages, the contact list keeps it and counts the new entries of each kind on
-- its badges, and the screen shows the names the pages brought.
Contacts = { asked = false, replaced = false, lastPage = false, shown = false, names = {}, ids = {}, ListTag = 505 }

function Contacts.OnPage(page)
  for _, record in ipairs(page:GetField0() or {}) do
    Contacts.names[#Contacts.names + 1] = record:GetField1()
    Contacts.ids[#Contacts.ids + 1] = record:GetField0()
  end
  -- A page without the mark is the last one too.
  if not page:HasField1() or page:GetField1() then Contacts.lastPage = true end
end

-- While the screen is up it follows the list's single changes (a contact added,
-- removed or changed, the ids the lobby marks); it lets go of the list and of
-- the lobby's messages when the player leaves the lobby for the match.
function Contacts.Hook()
  Contacts.changes = { added = 0, removed = 0, changed = 0, marked = 0, cleared = 0 }
  local function Count(kind) return function() Contacts.changes[kind] = Contacts.changes[kind] + 1 end end
  -- A new entry is named as the list holds it; a removed one is gone from the list by then.
  Contacts.arrived = {}
  -- The player asking stays in the player cache while the request stands (notices
  -- about a player take its name from there), and leaves it when it is taken back.
  ContactList.SetOnEntryAdded(function(id)
    Count("added")()
    local entry = ContactList.Find(id)
    local name = entry and entry:GetField1() or tostring(id)
    Contacts.arrived[#Contacts.arrived + 1] = name
    if PlayerInfoCache and PlayerInfo and not PlayerInfoCache.TryGet(id) then
      local info = PlayerInfo.New(id)
      info.Name = name
      PlayerInfoCache.Add(info)
      PlayerInfoCache.SetValueC(id, entry and entry:GetField3() or 0, "")
      Contacts.cached = (Contacts.cached or 0) + 1
    end
  end)
  ContactList.SetOnEntryRemoved(function(id)
    Count("removed")()
    if PlayerInfoCache and PlayerInfoCache.Remove(id) then Contacts.uncached = (Contacts.uncached or 0) + 1 end
  end)
  ContactList.SetOnEntryChanged(Count("changed"))
  ContactList.SetOnIdsMarked(Count("marked"))
  ContactList.SetOnEntriesRemoved(Count("cleared"))
end

function Contacts.Close()
  Contacts.closed = true
  for _, set in ipairs({ ContactList.SetOnListReplaced, ContactList.SetOnEntryAdded, ContactList.SetOnEntryRemoved,
      ContactList.SetOnEntryChanged, ContactList.SetOnIdsMarked, ContactList.SetOnEntriesRemoved }) do
    set(nil)
  end
  local listeners = ScriptApi.RemoveListenerObject(Contacts.ListTag, Contacts.OnPage)
  if Rankings.asked then
    listeners = ScriptApi.RemoveListenerObject(Rankings.BoardTag, Rankings.OnBoard) and
      ScriptApi.RemoveListenerObject(Rankings.ListedTag, Rankings.OnListed) and listeners
  end
  local c = Contacts.changes
  -- The player list's marks go with the screen.
  local first = Contacts.ids and Contacts.ids[1]
  local wasMarked = first ~= nil and MarkedPlayerSet.Contains(first)
  MarkedPlayerSet.Clear()
  AppLog.Notice(string.format("scripts: the contacts screen closes for the match with %d contacts (%d marked); it followed %d addition(s) (%s), %d removal(s), %d change(s), %d marking(s), %d clearing(s); its lobby listeners %s; the player cache took %d asking player(s) and let %d go (%d id(s) held); the player list's mark on %s %s",
    ContactList.Count(), #(ContactList.GetMarkedIds() or {}), c.added, table.concat(Contacts.arrived, ", "), c.removed,
    c.changed, c.marked, c.cleared, listeners and "removed" or "not all found", Contacts.cached or 0, Contacts.uncached or 0,
    #(PlayerInfoCache.GetIds() or {}), tostring(first),
    wasMarked and (MarkedPlayerSet.Contains(first) and "kept" or "cleared") or "was not set"))
end

function Contacts.Tick()
  if HintCenter and UIRoot then
    -- The strip stays through the match's countdown: the lobby is left when the battle loads, and a contact
    -- that joins a moment after the assignment is still told.
    require("LobbyStrip"):Tick(PlayerData.GetPlayerId() ~= 0, Contacts.arrived, Match.battleStarted)
  end
  if Contacts.closed or not ContactList or not LobbyRequests or PlayerData.GetPlayerId() == 0 then return end
  if Contacts.shown then
    if Match.assigned or Match.battleStarted then Contacts.Close() end
    return
  end
  if not Contacts.asked then
    Contacts.asked = true
    Contacts.Hook()
    ContactList.SetOnListReplaced(function() Contacts.replaced = true end)
    ScriptApi.AddListenerObject(Contacts.ListTag, Contacts.OnPage)
    LobbyRequests.Send504()
    return
  end
  -- Both the list's own handler and the screen's have heard the last page.
  if not Contacts.replaced or not Contacts.lastPage then return end
  Contacts.shown = true
  local badges = RedDotTree.GetInstance()
  AppLog.Notice(string.format("scripts: the contacts screen lists %d contacts (%s); new: %d of kind 1, %d of kind 2",
    ContactList.Count(), table.concat(Contacts.names, ", "), badges:GetCount(ContactList.BadgeKind1),
    badges:GetCount(ContactList.BadgeKind2)))
end

-- From the contacts the player opens the rankings: the board's first places
-- with the player's own place, then the player and its contacts ranked among
-- themselves (the lobby gives their entries, the client sorts them).
Rankings = { asked = false, shown = {}, Type = 1, SubId = 0, Places = 5, BoardTag = 107, ListedTag = 132,
  AppearanceType = 4, Season = 1 }

-- The player's standing on the board goes into its counter table of the season
-- (the player summaries read its numbers 1, 2, 23 and 101); the screen's footer
-- reads it back through the player data.
function Rankings.KeepSeason(own)
  local me = PlayerData.GetPlayerId()
  local entry = CounterTablesEntry.Reset(me, Rankings.Season)
  local name = entry.CurrentName
  for _, pair in ipairs({ { 1, own.rank }, { 2, own.score }, { 23, own.value1 }, { 101, own.value2 } }) do
    entry:SetValue(name, tostring(pair[1]), pair[2])
  end
  local current = CounterTablesEntry.GetCurrentTable(me)
  local kept = 0
  for _ in pairs(PlayerData.CopyGroup(name) or {}) do kept = kept + 1 end
  AppLog.Notice(string.format("scripts: the rankings screen keeps the season's standing in %s: place %d, score %d, values %d/%d (%d number(s); the player data reads score %d)",
    name, current and current:Get(1, 0) or -1, current and current:GetByText("2", 0) or -1,
    current and current:Get(23, 0) or -1, current and current:Get(101, 0) or -1, kept, PlayerData.GetGroupValue(name, "2")))
end

function Rankings.OnBoard(reply) RankingService.StoreKind1Reply(reply) end
function Rankings.OnListed(reply) RankingService.StoreKind2Reply(reply) end

function Rankings.OnPage(kind, type, subId)
  local page = RankingStore.Get(kind, type, subId)
  if not page or Rankings.shown[kind .. ":" .. type] then return end
  Rankings.shown[kind .. ":" .. type] = true
  local rows = {}
  for i = 1, page:GetCount() do
    local entry = page.entries[i]
    rows[#rows + 1] = entry.rank .. ". " .. entry.name .. " " .. entry.score
  end
  local own = page.own
  if type == Rankings.AppearanceType then
    -- The appearance tab: the player off the board sees its own count (appearance, items, loadout).
    AppLog.Notice(string.format("scripts: the rankings screen's appearance board: %s; the player %s with %d cosmetic(s) (%d appearance, %d item, %d loadout)",
      table.concat(rows, ", "), (own and own.rank >= 0) and ("is " .. own.rank) or "is not ranked",
      own and own.score or 0, own and own.value1 or 0, own and own.value2 or 0, own and own.value3 or 0))
    return
  end
  AppLog.Notice("scripts: the rankings screen shows " ..
    (kind == RankingKinds.First and "the board's first places" or "the player among its contacts") .. ": " ..
    table.concat(rows, ", ") .. "; the player " ..
    ((own and own.rank >= 0) and ("is " .. own.rank .. " with " .. own.score) or "is not ranked"))
  if kind == RankingKinds.First and own and own.rank >= 0 and CounterTablesEntry then Rankings.KeepSeason(own) end
end

function Rankings.Tick()
  if Rankings.asked or not Contacts.shown or not RankingStore then return end
  Rankings.asked = true
  ScriptApi.AddListenerObject(Rankings.BoardTag, Rankings.OnBoard)
  ScriptApi.AddListenerObject(Rankings.ListedTag, Rankings.OnListed)
  RankingStore.AddChangedListener(Rankings.OnPage)
  LobbyRequests.Send107(Rankings.Type, Rankings.SubId, 0, Rankings.Places)
  local listed = { PlayerData.GetPlayerId() }
  for _, id in ipairs(Contacts.ids) do listed[#listed + 1] = id end
  LobbyRequests.Send132(Rankings.Type, Rankings.SubId, listed)
  -- The screen's second tab: the appearance board.
  LobbyRequests.Send107(Rankings.AppearanceType, 0, 0, Rankings.Places)
end

-- Once signed in the player sends request 115 with a callback: the client keeps
-- the callback until the lobby answers with code 0, then calls it once.
Request115 = { sent = false, answered = 0, A = 1, B = 2, C = 3, D = 0 }

function Request115.OnAnswer(code)
  Request115.answered = Request115.answered + 1
  AppLog.Notice(string.format("scripts: the lobby answered request 115 with code %d; its kept callback ran %d time(s)",
    code, Request115.answered))
end

function Request115.Tick()
  if Request115.sent or not LobbyRequests or PlayerData.GetPlayerId() == 0 then return end
  Request115.sent = true
  LobbyRequests.Send115(Request115.A, Request115.B, Request115.C, Request115.D, Request115.OnAnswer)
end

-- The lobby's player card, a screen the scripts make themselves: its prefab
-- goes into an interface layer and its relay hands over the named parts. The
-- card shows the player's name, id and record values (again whenever they
-- change), the lobby clock and the connection's quality from the lobby's
-- latency, the player's first character in its model preview, and the battle
-- regions in a scrolling list, to whose last row the player scrolls once. It goes when the match is assigned (or a battle starts).
LobbyCard = { Prefab = "LobbyCardView", Layer = 1, RowHeight = 40, PreviewView = 1, ClockTimer = "LobbyCard.Clock", state = nil, ui = nil, object = nil,
  MatchWaitTicks = 30 }

-- The child-table function of a relay's export (the lobby card, the equip
-- screen, the result card): a table under a key, made once.
function ExportChildTable(parent, key)
  local child = parent[key]
  if child == nil then
    child = {}
    parent[key] = child
  end
  return child
end

function LobbyCard.OnLoaded(object)
  LobbyCard.object = object
  LobbyCard.ui = {}
  local relay = object:GetComponent("ScriptEventRelay")
  relay:ExportToTable(LobbyCard.ui, ExportChildTable)
  -- What the card holds goes with its object (the relay's destroy message).
  relay:SetHandlers(LobbyCard.Prefab, nil, nil, nil, nil, LobbyCard.OnGone)
  LobbyCard.state = "open"
  local size = UIRoot.GetInstance():GetRootSize()
  AppLog.Notice(string.format("scripts: the lobby card is made on an interface root of %dx%d, taps held meanwhile by %s",
    math.floor(size.x), math.floor(size.y), UIRoot.GetInstance():GetTopViewName() or "nothing"))
  require("LobbyCardLayout"):Arrange(object)
  PlayerData.AddChanged(LobbyCard.ShowPlayer)
  LobbyCard.StartClock()
  LobbyCard.ShowPlayer()
  LobbyCard.ShowCharacter()
end

-- The player's first character stands in the card's preview, turned by drags on its area.
function LobbyCard.ShowCharacter()
  local ids = PlayerData.GetCharacterIds() or {}
  local id = ids[1]
  if not id or not ModelPreviewModule then
    AppLog.Notice("scripts: the lobby card's preview stays empty (no character)")
    return
  end
  ModelPreviewModule.OpenCharacter(id, LobbyCard.ui.refs.Preview, 0, 0, 0, LobbyCard.PreviewView, 0)
  -- The preview's model is drawn at the preview's quality while it shows; the preset's comes back as it goes.
  if QualityManager then QualityManager.ApplyPreviewQuality() end
  LobbyCard.previewOpen = true
  AppLog.Notice(string.format("scripts: the lobby card's preview shows character %d (skin %d, view %d)",
    ModelPreviewModule.GetCharacterId(), ModelPreviewModule.GetSkinId(), ModelPreviewModule.GetCurrentViewType()))
end

function LobbyCard.ShowPlayer()
  if not LobbyCard.ui then return end  -- closed, its object not yet gone
  local refs = LobbyCard.ui.refs
  refs.Name.text = PlayerData.GetName() or ""
  refs.Details.text = string.format("player %d, values %d/%d/%d", PlayerData.GetPlayerId(), PlayerData.GetValue1(),
    PlayerData.GetValue2(), PlayerData.GetValue4())
  local icon = NetworkQualityIcon.Get(refs.Connection)
  icon:SetPing(LobbyLatency.GetLatency())
  AppLog.Notice(string.format("scripts: the lobby card shows %s (%s), the lobby clock %s, latency %d ms (quality %d)",
    refs.Name.text, refs.Details.text, refs.Clock.text, LobbyLatency.GetLatency(), icon.level))
  -- Beside the icon the card's ping label, which its own source and watcher feed.
  AppLog.Notice(string.format("scripts: the lobby card's ping label reads '%s'", refs.PingText.text))
end

-- The clock shows the lobby server's time: a server timer runs to the next
-- whole minute, redrawing it each second, and is started again once it fires.
function LobbyCard.ShowClock()
  if not LobbyCard.ui then return end
  LobbyCard.ui.refs.Clock.text = ScriptUtil.FormatUnixSeconds(ServerTime.GetTimestamp(), "yyyy-MM-dd HH:mm")
end

function LobbyCard.StartClock()
  LobbyCard.clockDue = false
  ServerTime.AddTimer(LobbyCard.ClockTimer, 60 - ServerTime.GetTimestamp() % 60, 1,
    function() LobbyCard.clockDue = true end, LobbyCard.ShowClock)
  LobbyCard.ShowClock()
end

-- One row per region: its id and report text, the selected one marked.
function LobbyCard.RegionText(id)
  local region = RegionList.GetRegion(id)
  if not region then return "" end
  return string.format("%s%d %s", id == RegionList.GetStoredInt() and "* " or "", id, region.ReportText)
end

function LobbyCard.FillRegion(index, cell)
  local id = LobbyCard.regionIds[index + 1]
  cell.name = id and LobbyCard.RegionText(id) or ""
  cell.sizeDelta = Vector2(300, LobbyCard.RowHeight)
  LobbyCard.fills = LobbyCard.fills + 1
end

function LobbyCard.ShowRegions()
  LobbyCard.regionIds, LobbyCard.fills = RegionList.GetIds(), 0
  local list = RecyclingScrollList.Get(LobbyCard.ui.refs.Regions)
  list.onFillCell = LobbyCard.FillRegion
  list:SetTotalCount(#LobbyCard.regionIds)
  list:Refill()
  local shown = list.endIndex - list.firstIndex
  list:JumpToIndex(#LobbyCard.regionIds - 1)
  local texts = {}
  for _, id in ipairs(LobbyCard.regionIds) do texts[#texts + 1] = LobbyCard.RegionText(id) end
  AppLog.Notice(string.format("scripts: the region list holds %d regions (%s), %d in view; scrolled to the last, rows %d to %d live",
    #LobbyCard.regionIds, table.concat(texts, ", "), shown, list.firstIndex, list.endIndex - 1))
  LobbyCard.listed = true
end

-- The frame after the list shows its last region the player drags it back
-- to the first with a finger (a row and a half down); the clamped list stops
-- at its start, the first row comes alive, and the list says where it stands.
function LobbyCard.DragRegions()
  LobbyCard.dragged = true
  local list = RecyclingScrollList.Get(LobbyCard.ui.refs.Regions)
  local before = list.verticalNormalizedPosition
  if not Views.DragWithFinger(LobbyCard.ui.refs.Regions, 0, -LobbyCard.RowHeight * 1.5) then return end
  AppLog.Notice(string.format("scripts: the region list dragged toward the first: rows %d to %d live, position %.2f (was %.2f)",
    list.firstIndex, list.endIndex - 1, list.verticalNormalizedPosition, before))
end

-- The frame after, the rows are filled again where the list stands (the
-- stored region's mark may have moved meanwhile), then the list goes back to
-- its end from there and stays stuck to it.
function LobbyCard.RefreshRegions()
  LobbyCard.refreshed = true
  local list = RecyclingScrollList.Get(LobbyCard.ui.refs.Regions)
  LobbyCard.fills = 0
  local before = list.verticalNormalizedPosition
  list:RefillKeepingPosition()
  local kept, keptFills = list.verticalNormalizedPosition, LobbyCard.fills
  list:RefillFromEnd()
  list:StickToEnd()
  AppLog.Notice(string.format("scripts: the region list refilled at position %.2f (was %.2f; %d row(s) filled), then from its end: rows %d to %d live, at its end %s",
    kept, before, keptFills, list.firstIndex, list.endIndex - 1, list:IsAtEnd() and "yes" or "no"))
end

-- The frame after, the player flicks the list back toward its first row: it
-- glides on by itself (the card hears its position change) until the player's
-- tap stops it the frame after.
LobbyCard.FlickSpeed = 800

function LobbyCard.FlickRegions()
  local list = RecyclingScrollList.Get(LobbyCard.ui.refs.Regions)
  local flick = { heard = 0, from = list.verticalNormalizedPosition }
  flick.token = list.onValueChanged:AddListener(function(position)
    flick.heard = flick.heard + 1
    flick.last = position.y
  end)
  list.velocity = Vector2(0, -LobbyCard.FlickSpeed)
  LobbyCard.flick = flick
end

function LobbyCard.StopRegions()
  local list = RecyclingScrollList.Get(LobbyCard.ui.refs.Regions)
  local flick = LobbyCard.flick
  local speed = math.abs(list.velocity.y)
  list:StopMovement()
  local listening = list.onValueChanged:Count()
  list.onValueChanged:RemoveListener(flick.token)
  flick.stopped = true
  AppLog.Notice(string.format("scripts: the region list flicked from %.2f glided to %.2f (%d position change(s) heard, the last at %s); the tap stopped it at speed %.0f (now %.0f); listeners %d, then %d",
    flick.from, list.verticalNormalizedPosition, flick.heard, flick.last and string.format("%.2f", flick.last) or "none",
    speed, math.abs(list.velocity.y), listening, list.onValueChanged:Count()))
  -- Then the player pulls the list's scrollbar, which followed the glide, back to the last row: the list follows it.
  local bar = list.verticalScrollbar
  if bar then
    local stood, handle = bar.value, bar.size
    bar.value = 1
    AppLog.Notice(string.format("scripts: the region list's scrollbar stood at %.2f (handle %.2f); pulled to the last row, the list stands at %.2f",
      stood, handle, list.verticalNormalizedPosition))
  end
end

function LobbyCard.Close()
  ScriptApi.DestroyObject(LobbyCard.object)
  LobbyCard.state, LobbyCard.ui, LobbyCard.object = "closed", nil, nil
end

function LobbyCard.OnGone(name)
  require("CardPreview"):OnGone()
  PlayerData.RemoveChanged(LobbyCard.ShowPlayer)
  ServerTime.StopTimer(LobbyCard.ClockTimer)
  if LobbyCard.previewOpen then
    ModelPreviewModule.CloseAll(true)
    if QualityManager then QualityManager.RestorePresetQuality() end
  end
  LobbyCard.previewOpen = false
  AppLog.Notice("scripts: the lobby card closed (" .. tostring(name) .. " destroyed)")
end

function LobbyCard.Tick()
  if LobbyCard.state == "closed" or not UIRoot or PlayerData.GetPlayerId() == 0 then return end
  if LobbyCard.state == nil then
    local root = UIRoot.GetInstance()
    if not root or Match.assigned or Match.battleStarted then return end
    LobbyCard.state = "opening"
    -- Taps wait while the card is made: the root's input blocker is up meanwhile.
    root:ShowBlocker(true)
    root:LoadViewPrefab("prefabs", "ui", LobbyCard.Prefab, LobbyCard.Layer, LobbyCard.OnLoaded)
    root:ShowBlocker(false)
    -- A prefab that cannot be made is logged by the root; the card stays away.
    if LobbyCard.state == "opening" then LobbyCard.state = "closed" end
  elseif LobbyCard.state == "open" then
    if LobbyCard.flick and not LobbyCard.flick.stopped then LobbyCard.StopRegions() end
    if LobbyCard.refreshed and not LobbyCard.flick then LobbyCard.FlickRegions() end
    if LobbyCard.dragged and not LobbyCard.refreshed then LobbyCard.RefreshRegions() end
    if LobbyCard.listed and not LobbyCard.dragged then LobbyCard.DragRegions() end
    if not LobbyCard.listed and RegionList.GetCount() > 0 then LobbyCard.ShowRegions() end
    if LobbyCard.clockDue then LobbyCard.StartClock() end
    -- The card's preview is the player's while the equip screen, which shows its items there, is not up.
    require("CardPreview"):Tick(LobbyCard.previewOpen and (Loadout.state == nil or Loadout.state == "closed"), LobbyCard.PreviewView,
      LobbyCard.ui and LobbyCard.ui.refs)
    -- A match found early: the player first finishes with the region list it is
    -- looking at and its hands on the preview (the lobby's regions may never come: then after a second).
    local leaving = Match.battleStarted
    if Match.assigned and not leaving then
      LobbyCard.waitedForMatch = (LobbyCard.waitedForMatch or 0) + 1
      leaving = (LobbyCard.flick and LobbyCard.flick.stopped and require("CardPreview"):Finished()) or
        LobbyCard.waitedForMatch > LobbyCard.MatchWaitTicks
    end
    require("NetworkStatus"):Tick(LobbyCard.ui and LobbyCard.ui.refs.Connection, leaving)
    if leaving then LobbyCard.Close() end
  end
end

-- The match flow as the lobby's match screen reads it: the flow and scene the
-- assignment finds; the match's result (lobby push 1032) goes into the team
-- registry, whose score the match result pages show.
MatchScreen = { assignedShown = false, resultShown = false, listening = false, ResultTag = 1032, ClaimableTag = 1093 }

-- A reward the match unlocked (1093): the activities' badge shows it once the
-- manager has taken it.
function MatchScreen.OnClaimable(message)
  MatchScreen.unlocked = { activity = math.tointeger(message:GetField0()), reward = math.tointeger(message:GetField1()) }
end

function MatchScreen.OnResult(message)
  require("LobbyMessages"):KeepResult(message)
  local record = message:GetField0()
  if record then TeamRegistry.LoadResult(record) end
  -- The registry holds the room's last message for the views after the match (its own copy of the lent one).
  TeamRegistry.SetLastRoomMessage(message)
end

function MatchScreen.Tick()
  if not MatchScreen.listening and ScriptApi then
    ScriptApi.AddListenerObject(MatchScreen.ResultTag, MatchScreen.OnResult)
    ScriptApi.AddListenerObject(MatchScreen.ClaimableTag, MatchScreen.OnClaimable)
    MatchScreen.listening = true
  end
  local unlocked = MatchScreen.unlocked
  if unlocked and ActivityManager then
    MatchScreen.unlocked = nil
    local reward = ActivityManager.FindReward(unlocked.activity, unlocked.reward)
    AppLog.Notice(string.format("scripts: the match unlocked activity %d's reward %d (state %d); badges: others %s",
      unlocked.activity, unlocked.reward, reward and reward.State or 0,
      ActivityManager.GetOthersClaimable() and "to claim" or "nothing to claim"))
  end
  if not MatchScreen.assignedShown and Match.assigned then
    MatchScreen.assignedShown = true
    AppLog.Notice(string.format("scripts: the match screen finds flow %s in scene %s, the lobby session %s",
      tostring(GameApp.GetFlowState()), tostring(GameApp.GetSceneName()),
      GameFlow.IsSessionReady() and "ready" or "not ready"))
  end
  -- The result comes after a lobby match, or after a battle joined straight from the sign-in.
  if not MatchScreen.resultShown and Views and Results.PagesUp()
      and TeamRegistry.IsLoaded() then
    MatchScreen.resultShown = true
    AppLog.Notice(string.format("scripts: the match result shows the score %d:%d (%s)", TeamRegistry.GetOwnScore(),
      TeamRegistry.GetOtherScore(), TeamRegistry.IsAhead() and "won" or "not won"))
  end
end

-- The lobby's equip screen (its own module): loaded here, so that the item
-- configuration it brings is there when the scripts are bound.
Loadout = require("Loadout")

-- The modules the per-frame function ticks, each looked up once: `require`
-- every frame was a good part of an idle frame's cost.
local Modules = setmetatable({}, { __index = function(loaded, name)
  local module = require(name)
  loaded[name] = module
  return module
end })

-- What has finished for the run is no longer ticked: an idle lobby frame
-- otherwise runs every finished step's checks for nothing. A step is finished
-- once its own state says it will do nothing more (none of these states goes back).
local finished = {}

function Tick()
  Boot.ticks = Boot.ticks + 1
  if Match and not finished.LobbyScreen then
    LobbyScreen.Tick()
    finished.LobbyScreen = LobbyScreen.settingsShown == -1 and LobbyScreen.detailTapped
  end
  if Match and not finished.Sensitivity then
    Sensitivity.Tick()
    finished.Sensitivity = Sensitivity.tried
  end
  if not finished.Entries then
    Entries.Tick()
    finished.Entries = Entries.shown
  end
  if not finished.Wardrobe then
    Wardrobe.Tick()
    finished.Wardrobe = Wardrobe.tried
  end
  if Match and not finished.HudLayouts then
    HudLayouts.Tick()
    finished.HudLayouts = HudLayouts.loaded
  end
  if Match and not finished.LayoutEditor then
    LayoutEditor.Tick()
    finished.LayoutEditor = LayoutEditor.state == "done"
  end
  if not finished.Marks then
    Marks.Tick()
    finished.Marks = Marks.marked
  end
  if Match and not finished.Activities then
    Activities.Tick()
    finished.Activities = Activities.requested and Activities.shown and Activities.trackShown
  end
  if Match and not finished.Contacts then
    Contacts.Tick()
    finished.Contacts = Contacts.closed and (not HintCenter or require("LobbyStrip").state == "done")
  end
  if Match and not finished.Rankings then
    Rankings.Tick()
    finished.Rankings = Rankings.asked
  end
  if Match and not finished.Request115 then
    Request115.Tick()
    finished.Request115 = Request115.sent
  end
  if Match and not finished.LobbyCard then
    LobbyCard.Tick()
    finished.LobbyCard = LobbyCard.state == "closed"
  end
  if Match and not finished.MatchScreen then
    MatchScreen.Tick()
    finished.MatchScreen = MatchScreen.listening and MatchScreen.assignedShown and MatchScreen.resultShown and
      MatchScreen.unlocked == nil
  end
  if Match and not finished.Loadout then
    Loadout.Tick()
    finished.Loadout = Loadout.state == "closed"
  end
  if ScriptApi and not finished.GameEvents then
    Modules.GameEvents:Tick(Results.PagesUp())
    finished.GameEvents = Modules.GameEvents.state == "done"
  end
  if GameFlow then require("SessionReturn"):Tick() end
  VoiceChat.Tick()
  BattleHud.Tick()
  Results.Tick()
  ResultActions:Tick()
  if Views then ResultScreen.Tick(Results.PagesUp()) end
  -- The lobby's pages, the battle's hints and the match's preparation, in modules of their own.
  if Match and Views and HintCenter and BattleSession then
    local hints = Modules.BattleHints
    hints:Tick(BattleSession.IsRunning(), Views.IsVisible(hints.EndView), Match.loading, BattleStart.side, BattleStart.sides)
    if ScriptGraphic then require("NoticeMark"):Tick(BattleSession.IsRunning() and Views.IsVisible(hints.NoticeView)) end
    Modules.ObjectiveMarker:Tick(BattleSession.IsRunning() and Views.IsVisible(hints.NoticeView))
    -- Only a battle that asks for the scripts' hooks (the host's road sets the flag).
    if BattleHooksAsked then Modules.BattleHooks:Tick(BattleSession.IsStarted()) end
  end
  if Match and Views then
    -- None of the settings' pages below opens or closes the settings screen.
    local settingsOpen = Views.IsVisible(LobbyScreen.SettingsView)
    local signedIn = PlayerData.GetPlayerId() ~= 0
    if not finished.LobbyPages then
      local pages = Modules.LobbyPages
      pages:Tick(settingsOpen)
      finished.LobbyPages = pages:Finished()
    end
    if not finished.LobbyExtras then
      local extras = Modules.LobbyExtras
      extras:Tick(settingsOpen)
      finished.LobbyExtras = extras:Finished()
    end
    if not finished.SettingsLayout then
      Modules.SettingsLayout:Tick(settingsOpen)
      finished.SettingsLayout = Modules.SettingsLayout.state == "done"
    end
    if AlertQueue and ScriptApi and not finished.LobbyNotices then
      Modules.LobbyNotices:Tick(settingsOpen)
      finished.LobbyNotices = Modules.LobbyNotices.state == "done"
    end
    if not finished.ProfilePage then
      Modules.ProfilePage:Tick()
      finished.ProfilePage = Modules.ProfilePage.state == "done"
    end
    if not finished.ActivitiesPage then
      Modules.ActivitiesPage:Tick()
      finished.ActivitiesPage = Modules.ActivitiesPage.state == "done"
    end
    if ActivityManager and BattleScriptModule and not finished.ActivityNotices then
      Modules.ActivityNotices:Tick(Modules.ActivitiesPage.state == "done")
      finished.ActivityNotices = Modules.ActivityNotices.state == "done"
    end
    if not finished.ActivityGoals then
      Modules.ActivityGoals:Tick(ActivityManager and ActivityManager.IsLoaded(), Match.started or Match.battleStarted)
      finished.ActivityGoals = Modules.ActivityGoals.state == "done"
    end
    -- Only a run that asks for the scripts' own lobby requests (the host's road sets the flag).
    if LobbyAsksWanted and not finished.LobbyAsks then
      Modules.LobbyAsks:Tick(signedIn)
      finished.LobbyAsks = Modules.LobbyAsks.state == "done"
    end
    if ScriptApiTourWanted and not finished.ScriptApiTour then
      Modules.ScriptApiTour:Tick(signedIn)
      finished.ScriptApiTour = Modules.ScriptApiTour.state == "done"
    end
    -- Then, on the same run, the pages' list-wide buttons (refresh, clear all, dismiss all).
    if ScriptApiTourWanted and finished.ScriptApiTour and not finished.PageActions then
      Modules.PageActions:Tick()
      finished.PageActions = Modules.PageActions.state == "done"
    end
    -- Only a run that asks for the scene flow's round (the host's road sets the flag), and only once the
    -- lobby's own steps that hold its scene's objects are done: leaving the scene ends what they hold.
    if SceneTourWanted and not finished.SceneTour then
      Modules.SceneTour:Tick(signedIn and Modules.LobbyScene.touch == "done" and finished.Wardrobe and finished.Loadout)
      finished.SceneTour = Modules.SceneTour.state == "done"
    end
    if not finished.LobbyScene then
      Modules.LobbyScene:Tick(signedIn, Match.started or Match.battleStarted)
      finished.LobbyScene = Modules.LobbyScene.state == "done" and Modules.LobbyScene.touch == "done"
    end
    if RuntimePermissions and not finished.Permissions then
      local permissions = Modules.Permissions
      permissions:Tick(signedIn, Match.assigned)
      finished.Permissions = permissions.asked and permissions.microphone
    end
    Modules.MatchPrep:Tick(Match, Results.PagesUp(), Match.loading)
    if not finished.MatchFade then
      Modules.MatchFade:Tick(Match.started, Match.loading)
      finished.MatchFade = Modules.MatchFade.state == "done"
    end
    if CurrentObjectHolder and MarkedPlayerSet and PlayerTeamIndex then Modules.MatchRoom:Tick(Match, Match.loading, Results.PagesUp()) end
    if CurrentObjectHolder and Views then Modules.RoomMatch:Tick(Match, Match.loading) end
    if UIRoot then Modules.ResultCard:Tick(Match.loading, Results.PagesUp()) end
    if UIRoot and CaptureUtil then Modules.ResultShare:Tick(Modules.ResultCard.object, Modules.ResultCard.shareText, Modules.ResultCard.shareButton) end
    if UIRoot and not finished.DailySupply then
      Modules.DailySupply:Tick(signedIn)
      finished.DailySupply = Modules.DailySupply.state == "done"
    end
    if UIRoot then Modules.CharacterPick:Tick(Views.IsVisible(Modules.CharacterPick.ViewId)) end
    if UIRoot and ViewManager then Modules.BattleViews:Tick(BattleSession and BattleSession.IsRunning()) end
    if BattleReplay then Modules.ReplayViews:Tick(BattleSession and BattleSession.IsRunning()) end
    if not finished.PlainInfo then
      Modules.PlainInfo:Tick(LobbyScreen.settingsShown == -1, Match.assigned)
      finished.PlainInfo = Modules.PlainInfo.state == "done"
    end
    if ConfirmRoster and PlayerInfoCache and ScriptApi then Modules.PartyConfirm:Tick(signedIn) end
    if ContactList and LobbyRequests and RedDotTree and not finished.ContactActions then
      Modules.ContactActions:Tick(rawget(_G, "Contacts"))
      finished.ContactActions = Modules.ContactActions.state == "done"
    end
    if PendingReplyList and PartyRequests and ScriptApi and not finished.Invites then
      Modules.Invites:Tick(signedIn)
      finished.Invites = Modules.Invites.state == "done"
    end
    if not finished.ProfileCard then
      Modules.ProfileCard:Tick(Modules.LobbyPages.Player.shown, Match.assigned)
      finished.ProfileCard = Modules.ProfileCard.state == "done"
    end
    if PlayerFlagTable and LobbyRequests and not finished.LobbyGuide then
      Modules.LobbyGuide:Tick(signedIn)
      finished.LobbyGuide = Modules.LobbyGuide.state == "done"
    end
    if ResourceHolder and not finished.PortraitPage then
      Modules.PortraitPage:Tick(signedIn, Match.started or Match.battleStarted)
      finished.PortraitPage = Modules.PortraitPage.state == "done"
    end
  end
  -- A battle connection lost after the login comes back through the game flow's link recovery
  -- (only it connects channel 2 again within a match): the login goes out again on the new connection.
  if Match and Match.loginSent and not Match.loginPending then
    if not ConnectionHolder.IsBattleChannelConnected() then
      Match.linkLost = true
    elseif Match.linkLost and ConnectionHolder.GetStage() == 1 then
      Match.linkLost = false
      Match.loginPending = true
      AppLog.Notice("scripts: the battle connection is back; logging in again")
    end
  end
  if Match and Match.loginPending and ConnectionHolder.IsBattleChannelConnected() then
    Match.loginPending = false
    Match.loginSent = true
    local ok, err = pcall(ScriptApi.SendBattleLogin, PlayerData.GetPlayerId(), "")
    if ok then
      AppLog.Notice("scripts: battle login sent to " .. Match.battleServer)
    else
      AppLog.Error("scripts: the battle login failed: " .. tostring(err))
    end
  end
  -- A new battle starts with the default unit control layouts (no key kept from another battle).
  if Match and Match.battleStarted and not Match.layoutsCleared and BattleSession.IsRunning() then
    Match.layoutsCleared = true
    BattleSession.SetLayoutId(-1)
    BattleSession.SetSideTwoLayoutId(-1)
    AppLog.Notice("scripts: the battle's unit control layouts cleared")
  end
  -- Native SDK results wait until pulled; a few per frame at most.
  local sdk = rawget(_G, "_vantelsdk")
  if sdk then
    for _ = 1, 8 do
      if not sdk.tick() then break end
    end
    SdkJourneyTick(sdk)
  end
end

-- What the flow has reached, for the SDK's role data and analytics marks.
-- One table, filled again each frame: a new one a frame was garbage for the collector.
local journeyState, journeyResult = {}, {}

function SdkJourneyTick(sdk)
  local journey = Modules.SdkJourney
  if not journey.attached then return end
  local state = journeyState
  state.initResult = VantelSdk.initResult ~= nil
  state.playerId = PlayerData and PlayerData.GetPlayerId() or 0
  state.assigned = Match and Match.assigned
  state.started = Match and Match.started
  state.battleStarted = Match and Match.battleStarted
  -- The session stays until the battle is left; its end view shows the end.
  state.battleRunning = BattleSession and BattleSession.IsRunning() and
    not (Views and Views.IsVisible(Modules.BattleHints.EndView))
  state.side = BattleStart.side
  state.result = nil
  if MatchScreen.resultShown and TeamRegistry then
    journeyResult.own, journeyResult.other = TeamRegistry.GetOwnScore(), TeamRegistry.GetOtherScore()
    state.result = journeyResult
  end
  journey:Tick(sdk, state)
  Modules.SdkAdapters:Tick(sdk, state)
  Modules.SdkServices:Tick(sdk)
end

-- The SDK's script table. The native bridge calls OnAttached once the SDK
-- module is registered and reads the device record for the sign-in report.
VantelSdk = {
  initResult = nil,
  DeviceRecord = function(self)
    local sdk = rawget(_G, "_vantelsdk")
    if not sdk then return "" end
    return require("SdkServices"):DeviceRecord(sdk)
  end,
  DeviceRecord2 = function(self) return "" end,
  OnNativeCall = function(arg) return arg end,
  OnAttached = function(self, sdk)
    require("SdkJourney"):Attach(sdk)
    -- The device facts are there as soon as the module is: the sign-in, which
    -- need not wait for the SDK's start, carries them.
    require("ClientInfo"):Fill(sdk)
    sdk.register_cb("TRISDK_EVENT", function(id, name, code, data)
      if id == 5 then
        self.initResult = { name = name, code = code, data = data }
        print(string.format("sdk: init result %s %d", name, math.tointeger(code) or -1))
        self:Tour(sdk)
      elseif id == 1 or id == 3 then
        print(string.format("sdk: %s answer from %s: %s", id == 1 and "sign-in" or "purchase", name, tostring(math.tointeger(code) or code)))
        if id == 1 then require("AccountBinding").Answer(name, code) end
      else
        require("SdkAdapters"):OnEvent(id, name, code, data)
      end
    end)
    sdk.register_cb("ASYNC_CALL", function(cid, data, ...)
      if require("SdkServices"):Answer(cid, data, ...) then return end
      print(string.format("sdk: answer %d: %s", math.tointeger(cid) or -1, tostring(data)))
    end)
    sdk.trisdk_init()
  end,
  -- One call of each adapter once the SDK has started: a sign-in, a
  -- purchase, a share, a reminder and each adapter's report or query.
  Tour = function(self, sdk)
    if self.toured then return end
    self.toured = true
    sdk.trisdk_login("GOOGLE", "{}")
    print("sdk: sign-in asked of GOOGLE, current user " .. tostring(sdk.trisdk_sync_call("GOOGLE", "SYNC_GET_CURRENT_USER", "{}", "")))
    sdk.trisdk_pay("OFFICIALPAY", "sample-order-1", '{"product_id":"sample.product","ext_info":{"currency":"USD","prd_name":"Sample"}}')
    print("sdk: purchase of sample.product asked of OFFICIALPAY")
    sdk.trisdk_async_call(1, "FB", "ASYNC_SHARE_TO_PLATFORM",
      '{"platform":"facebook_share_timeline","title":"Kestrel","message":"A sample share","content_url":"https://example.com/kestrel"}', "")
    print("sdk: share asked of FB, supported " .. tostring(sdk.trisdk_sync_call("FB", "SYNC_IS_PLATFORM_SUPPORT", '{"platform":"facebook_share_timeline"}', "")))
    local reminder = sdk.ADD_LOCAL_NOTIFICATION('{"title":"Kestrel","content":"A sample reminder","calendar":{"mode":"delay","hour":1}}')
    print("sdk: reminder scheduled " .. tostring(reminder))
    sdk.trisdk_cast("CRASH_SDK", "CAST_ADD_HEADER_INFO", '{"key":"sample","value":"road"}', "")
    -- A script error the scripts caught themselves goes to the crash reports as a custom log.
    sdk.trisdk_cast("CRASH_SDK", "CAST_CREATE_CUSTOM_LOG", '{"logType":"lua","logLevel":"Warning","errMsg":"sample: a caught script error","stackTrace":"stack traceback:\\n\\t[C]: in ?","stackHash":"5A7E"}', "")
    sdk.trisdk_cast("APPSFLYER", "CAST_COMMIT_EVENT", '{"event_name":"sample_start","params":{}}', "")
    sdk.trisdk_cast("FIREBASE", "CAST_COMMIT_EVENT", '{"event_name":"sample_start","params":{}}', "")
    sdk.trisdk_cast("BIZDATA", "CAST_COMMIT_EVENT", '{"event_name":"sample_start","params":{}}', "")
    sdk.trisdk_cast("HELPSHIFT", "CAST_LOGIN_SUCCESS", '{"uid":"1001"}', "")
    sdk.trisdk_cast("AGORA", "CAST_SET_PARAMETERS", '{"params":"{}"}', "")
    print("sdk: ad status " .. tostring(sdk.trisdk_sync_call("GOOGLEADS", "ADS_STATUS", '{"id":"sample-ad"}', "")))
    print("sdk: reports cast to CRASH_SDK, APPSFLYER, FIREBASE, BIZDATA, HELPSHIFT and AGORA")
    require("SdkServices"):Run(sdk)
    require("SdkAdapters"):Started(sdk)
    -- The sign-in carries the device values, filled from the facts the SDK gives.
    require("ClientInfo"):Fill(sdk)
  end,
}

-- The testers' repeat-call panel calls this with its running count as text.
LogHooks = {
  calls = 0,
  OnLogCount = function(count)
    LogHooks.calls = LogHooks.calls + 1
    LogHooks.last = count
  end,
}

-- Application events by name (see the client's script event list).
ScriptEvents = {
  OnAppEvent = function(name)
    Boot.lastEvent = name
    return true
  end,
  OnAppEventB = function(name) return true end,
  OnAppEventWith = function(name, value) return true end,
  OnAppSignal = function() return true end,
}

ScriptNotify = {
  OnNotice = function(name)
    Boot.lastNotice = name
    AppLog.Notice(string.format("scripts: the app's notice %s", tostring(name)))
    return true
  end,
  -- The lobby's notice (its title, kind and text) is told once.
  OnNoticeWith = function(name, a, b, c)
    if name == "LobbyNotice" and not Boot.lobbyNotice then
      Boot.lobbyNotice = a
      AppLog.Notice(string.format("scripts: the lobby's notice '%s' (kind %s): %s", tostring(a), tostring(b), tostring(c)))
    end
    return true
  end,
  -- The chosen language's texts come from the client; the scripts only count the changes.
  OnLanguageChanged = function()
    Boot.languageChanges = (Boot.languageChanges or 0) + 1
  end,
}

-- The local reminders' four functions: each reminder goes to the device
-- through the SDK's local notifications. Scheduling returns the reminder's id
-- (the scheduler keeps it across runs to cancel it); the device's own id for
-- it is kept here. Without the SDK the request is only kept.
local function JsonText(text)
  return '"' .. (tostring(text):gsub('[%c"\\]', function(c) return string.format("\\u%04x", c:byte()) end)) .. '"'
end

Notifications = {
  requests = {},
  device = {},   -- reminder id -> the device's notify id
  nextId = 1,
  cancelled = 0,
  Schedule = function(title, body, delay, _, options)
    local seconds = ((delay[1] * 24 + delay[2]) * 60 + delay[3]) * 60 + delay[4]
    Notifications.requests[#Notifications.requests + 1] = { title = title, body = body, delay = seconds,
      sound = options and options.Sound }
    local sdk = rawget(_G, "_vantelsdk")
    if not sdk or not sdk.ADD_LOCAL_NOTIFICATION then return nil end
    -- The device fires it after the calendar's parts (days, hours, minutes, seconds); without them, at once.
    local added = sdk.ADD_LOCAL_NOTIFICATION(string.format(
      '{"title":%s,"content":%s,"calendar":{"mode":"delay","day":%.17g,"hour":%.17g,"minute":%.17g,"second":%.17g}}',
      JsonText(title), JsonText(body), delay[1], delay[2], delay[3], delay[4]))
    local notifyId = added and tostring(added):match('"notify_id"%s*:%s*"([^"]*)"')
    if not notifyId then return nil end
    local id = Notifications.nextId
    Notifications.nextId = id + 1
    Notifications.device[id] = notifyId
    return id
  end,
  Cancel = function(id)
    local notifyId = Notifications.device[id]
    local sdk = rawget(_G, "_vantelsdk")
    if not notifyId or not sdk or not sdk.REMOVE_LOCAL_NOTIFICATION then return end
    sdk.REMOVE_LOCAL_NOTIFICATION(string.format('{"notify_id":%s}', JsonText(notifyId)))
    Notifications.device[id] = nil
    Notifications.cancelled = Notifications.cancelled + 1
  end,
  ClearAll = function()
    for id in pairs(Notifications.device) do Notifications.Cancel(id) end
    Notifications.requests = {}
  end,
  Refresh = function() end,
  Count = function()
    local n = 0
    for _ in pairs(Notifications.device) do n = n + 1 end
    return n
  end,
}

-- The session code's callbacks: the game flow's hand-over, named events and view commands.
function OnGameFlow(arg)
  Boot.lastFlowEvent = type(arg) == "table" and arg[1] or arg
end

-- The guide's other keys: a player who holds one of them has been through the guide another way.
function GetStringList()
  return { "Guide", "GuideSkipped" }
end

-- The game application's script function: views by key, and the session
-- events as one array (the event's name, then its values).
function OpenView(key, layer, args)
  if type(key) == "table" then
    Match.OnEvent(key[1], key)
    return
  end
  Boot.lastView = key
  if key == "REWARD_NOTICE" then
    -- The lobby's notice of rewards granted: its kind, then each item with its amount.
    local items = {}
    for _, record in ipairs(args or {}) do
      -- The lobby's values as it sent them: a value that is not a whole number is named, not refused.
      items[#items + 1] = string.format("%s x%s", tostring(math.tointeger(record:GetField0()) or record:GetField0()),
        tostring(math.tointeger(record:GetField1()) or record:GetField1()))
    end
    AppLog.Notice(string.format("scripts: the lobby's reward notice of kind %d: %s", layer, table.concat(items, ", ")))
    return
  end
  if key == 406 then
    -- The battle's result notice, some seconds after the result while the battle is still shown.
    AppLog.Notice("scripts: the battle's result notice came")
    return
  end
  if require("SessionReturn"):OnFlowCall(key) then return end
  if key == "PlayerActionView" then ResultActions:OpenActionView(layer) end
end

-- The match result pages' player actions and kept lists (their functions are global).
ResultActions = require("ResultActions")
-- The settings' account types and their binding (global functions too).
AccountBinding = require("AccountBinding")

-- The match flow: the assignment opens the match preparation (which opens its
-- step views and roster itself), the match start closes what the match opened
-- and moves the flow to the battle (the battle itself begins from the battle
-- client's hand-over).
Match = { assigned = false, started = false, events = {} }

-- The lobby's match request (1100): the scripts keep its six values in the
-- snapshot, which the match preparation reads once the match is assigned.
MatchRequests = { Tag = 1100, kept = 0 }

function MatchRequests.Text() return table.concat(MatchRequestSnapshot.Values() or {}, "/") end

function MatchRequests.OnPush(message)
  MatchRequestSnapshot.CopyFrom(message)
  MatchRequests.kept = MatchRequests.kept + 1
  AppLog.Notice("scripts: the lobby's match request is kept: " .. MatchRequests.Text())
end

if ScriptApi and MatchRequestSnapshot then ScriptApi.AddListenerObject(MatchRequests.Tag, MatchRequests.OnPush) end

-- The lobby's three values (1052), which no part of the client handles: the scripts keep them in their own record.
LobbyValues = { Tag = 1052 }

function LobbyValues.OnPush(message)
  local values = Lobby1052Values()
  values:Fill(message)
  LobbyValues.kept = values
  AppLog.Notice(string.format("scripts: the lobby's three values are kept: %d/%d/%d", values.Value0, values.Value1, values.Value2))
end

if ScriptApi and Lobby1052Values then ScriptApi.AddListenerObject(LobbyValues.Tag, LobbyValues.OnPush) end
-- View ids: the match preparation and the views it opens.
Match.PrepView = 44
Match.PrepLayer = 5
Match.OpenedViews = { 46, 8, 43, 42, 45, 47, 44 }

function Match.OnEvent(name, values)
  Match.events[#Match.events + 1] = name
  if name == "LadderMessage" then
    -- The lobby's answer on the ladder: the step reached, the progress and the claimed mask.
    local ladder = values[2] or {}
    AppLog.Notice(string.format("scripts: the ladder stands at step %s with progress %s (claimed mask %s)",
      tostring(ladder[1]), tostring(ladder[2]), tostring(ladder[3])))
  elseif name == "MatchAssigned" then
    Match.assigned = true
    -- The device tells the player a match is found.
    ScriptApi.Vibrate()
    if Views and not Views.IsVisible(Match.PrepView) then Views.Open(Match.PrepView, Match.PrepLayer) end
    if MatchRequests.kept > 0 and not MatchRequests.read then
      MatchRequests.read = true
      AppLog.Notice("scripts: the match preparation reads the kept match request: " .. MatchRequests.Text())
    end
  elseif name == "LEVEL_REWARD" then
    -- The level reward's popup: it shows the pieces won and, once the player closes it, the
    -- experience page goes on to the rank change.
    local count, closed, level = values[2], values[3], values[4]
    AppLog.Notice("scripts: the level reward popup shows " .. tostring(count) .. " piece(s) for level " .. tostring(level))
    if type(closed) == "function" then closed() end
  elseif name == "Lobby142" then
    require("ScriptApiTour"):OnPushedList(values[2])
  elseif name == "MatchStart" then
    Match.started = true
    Match.payload = values[2]
    if Views then
      for _, id in ipairs(Match.OpenedViews) do Views.Close(id) end
    end
    ScriptApi.SetFlowState(SessionNames.FlowD)
    Match.ConnectBattle(values[2])
  end
end

-- The match start's text names the battle server as "host:port"; none leaves
-- the battle to whoever connects channel 2 (the host's --battle road). The
-- login goes out once the channel is connected (Tick).
function Match.ConnectBattle(payload)
  local address = payload and payload.Data and payload.Data.Field3
  if type(address) ~= "string" or address == "" then return end
  local host, port = string.match(address, "^(.+):(%d+)$")
  port = port and math.tointeger(tonumber(port))
  if not host or not port or port < 1 or port > 65535 then
    AppLog.Error("scripts: the match start names no usable battle server: '" .. address .. "'")
    return
  end
  local ok, err = pcall(ConnectionHolder.ConnectBattle, host, port)
  if not ok then
    AppLog.Error("scripts: cannot connect to the battle server " .. address .. ": " .. tostring(err))
    return
  end
  Match.battleServer = address
  Match.loginPending = true
  Match.loginSent = false
  Match.linkLost = false
end

-- The battle client's script forward: the battle start data, 1.6 s after the
-- battle start message. The scripts start the main game's battle and begin its
-- loading, whose sequence the loading view ticks.
function Match.OnBattleForward(name, data)
  -- The server's answer to a login again after a lost connection: the battle it names is the one running.
  if Match.battleStarted and BattleSession and BattleSession.IsRunning() then
    AppLog.Notice("scripts: " .. tostring(name) .. " received again; the running battle goes on")
    BattleStart.Read(data)
    return
  end
  AppLog.Notice("scripts: " .. tostring(name) .. " received; starting the battle")
  BattleStart.Read(data)
  Match.loading = GameMain.BeginBattleLoading()
  Match.battleStarted = Match.loading ~= nil
  if Match.loading then require("LoadingProgress"):Follow(Match.loading) end
  Match.layoutsCleared = false
  if not Match.battleStarted then AppLog.Notice("scripts: the battle did not start") end
end

-- The battle start's two player lists, read through the message's members:
-- the battle's heads-up shows each side's size and which side the local player is on.
BattleStart = {}

function BattleStart.Read(start)
  local data = start and start.Data
  if not data then return end
  local me, sides, mine = PlayerData.GetPlayerId(), {}, 0
  for side, list in ipairs({ data.Field6 or {}, data.Field7 or {} }) do
    sides[side] = #list
    for _, player in ipairs(list) do
      if player.Field1 == me then mine = side end
    end
  end
  AppLog.Notice("scripts: the battle starts with sides of " .. sides[1] .. " and " .. sides[2] ..
    " players; the local player " .. me .. (mine > 0 and (" is on side " .. mine) or " is on neither side"))
  BattleStart.side, BattleStart.sides = mine, sides
  BattleStart.Roster(data)
end

-- The heads-up's roster names each side's players with the kind of entry the start gives each.
function BattleStart.Roster(data)
  local named = {}
  for side, list in ipairs({ data.Field6 or {}, data.Field7 or {} }) do
    local names = {}
    for _, player in ipairs(list) do
      -- Names go on the markers: cleaned of the marker markup.
      local name = tostring(player.Field6)
      names[#names + 1] = string.format("%s (kind %s)", MarkerTextCleaner and MarkerTextCleaner.Clean(name) or name,
        tostring(player.Field5))
    end
    named[side] = string.format("side %d: %s", side, #names > 0 and table.concat(names, ", ") or "nobody")
  end
  AppLog.Notice("scripts: the battle start's roster (kind " .. tostring(data.Field1) .. "): " .. table.concat(named, "; "))
end

function Dispatch(name, values)
  Boot.lastDispatch = name
  -- The party panel follows the party's event (started and ended by the lobby).
  if name == "PartyActiveChanged" and PartySlots then require("LobbyExtras").Party:OnActiveChanged() end
  if name == "PartySlotChanged" and PartySlots then require("LobbyExtras").Party:OnSlotChanged(values and math.tointeger(values[1])) end
  -- The party's match confirmation follows the confirm roster.
  if (name == "RosterConfirmed" or name == "RosterClearing") and ConfirmRoster then require("PartyConfirm"):On(name, values) end
end

-- The game's events that come with a table of their values: the match preparation's mode button (107) asks
-- about the mode being prepared; the others carry nothing the scripts follow.
function NotifyWithTable(event)
  if event.id == 107 then Modules.MatchPrep:OnModeAsked(event.modeId) end
end

function SendViewCommand(key, name, values)
  Boot.lastViewCommand = key
end

AppLog.Notice("scripts: main chunk ran")

-- Voice chat: the voice bridge calls these; they drive the voice SDK.
VoiceChat = {
  running = false,
  OnSpeaker = function(on)
    VoiceChat.speaker = on
    VoiceSdk.SetSpeaker(on)
    require("SdkAdapters"):Voice("speaker", on)
  end,
  OnMicrophone = function(on)
    VoiceChat.microphone = on
    VoiceSdk.SetMicrophone(on)
    require("SdkAdapters"):Voice("microphone", on)
  end,
  -- Also called every second while the player is in the voice channel.
  OnJoin = function()
    if not VoiceChat.running then
      VoiceChat.running = true
      VoiceSdk.StartSession()
      require("SdkAdapters"):Voice("join")
    end
  end,
  OnLeave = function()
    if VoiceChat.running then
      VoiceChat.running = false
      VoiceSdk.StopSession()
      require("SdkAdapters"):Voice("leave")
    end
  end,
  OnVolumeA = function(value) VoiceChat.volumeA = value end,
  OnVolumeB = function(value) VoiceChat.volumeB = value end,
  OnMemberFlag = function(id, muted)
    VoiceSdk.SetPlayerMuted(math.tointeger(tonumber(id)), muted)
    require("SdkAdapters"):Voice("mute", muted, id)
  end,
  OnSend = function(object) VoiceChat.sent = object end,
  OnShutdown = function() VoiceChat.OnLeave() end,
  -- The voice SDK's answer to a join or a leave comes a frame later; the
  -- scripts then tell the application's event queue (and the lobby) that the
  -- local player is in the channel or out of it.
  reported = false,
  Tick = function()
    if not ScriptApi or VoiceChat.running == VoiceChat.reported then return end
    VoiceChat.reported = VoiceChat.running
    if VoiceChat.running then
      ScriptApi.PostEvent2(tostring(PlayerData.GetPlayerId()))
    else
      ScriptApi.ResetEvent3()
    end
  end,
}

-- Timed prompts: the prompt queue notifies, and asks every five minutes for
-- the code of the selected prompt's text (nil: no new code).
PromptQueue = {
  notices = 0,
  OnPromptSelected = function() end,
  OnPromptNotify = function() PromptQueue.notices = PromptQueue.notices + 1 end,
  PollPromptCode = function(text) end,
}
