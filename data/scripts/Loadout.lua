-- The lobby's equip screen, as the player uses it before a match: a screen the
-- scripts make from its prefab, with the character's slot, the list of items
-- (each row shows the item's icons), the items tab whose red dot counts the
-- items the server newly gave, and the item preview.
--
-- The player opens it, asks for the server's new items, scrolls through the
-- list, picks the shotgun into the character's first slot (the loadout goes to
-- the server, which confirms it) and looks at it in the preview. Every new
-- item scrolled into view counts as seen, so the dot clears once the last one
-- was looked at. The screen goes when the player is done or the match starts.

local Loadout = {
  Prefab = "LoadoutView", Layer = 2, Character = 1, Picked = 1004, TrackedItem = 1004, PickedLevel = 2, Previewed = 10010,
  RowHeight = 40, ScrollSpeed = 2000, PreviewView = 1, WaitForList = 30, SavedAfter = 3, CloseAfter = 4,
  LoadoutCell = { x = 160, y = 80 },
  -- The row's scrollbar: hidden while the row fits, its view then taking the bar's room.
  RowBar = { visibility = 2, spacing = 4 },
  -- The attachment the player looks at closer (the muzzle's row of the attachments' table) and the zoom it asks for.
  AttachmentRow = 3510, AttachmentView = 2, AttachmentFrames = 20, Muzzle = 3602, AnswerSeconds = 0.25,
  NewPath = "Items.New.All", TabPath = "Items.New.Type1", GadgetPath = "Items.New.Type3",
  -- Display kinds: the plain icon display for the rows, the star display for the slot, the icon slot
  -- the attachment's button holds and the number slot beside the item's page;
  -- red dots: the plain mark (loaded under the tab), the count on the marker the tab holds, the flag mark.
  RowDisplay = 2, SlotDisplay = 4, IconSlot = 0, CountSlot = 1, MarkDot = 1, CountDot = 2, FlagDot = 3,
  state = nil, frames = 0, seen = {}, rows = {}, made = 0,
}

-- The scripts' item configuration: the catalogue the new-item marks follow
-- (its keys are what the server's list names), the items' types and whether a
-- new one is marked, and what the displays show of each.
ScriptConfig = ScriptConfig or {}
ScriptConfig.ItemCatalogue = {
  [1] = { ItemId = 1001 }, [2] = { ItemId = 1003 }, [3] = { ItemId = 1004 },
  [4] = { ItemId = 31 }, [5] = { ItemId = 1030 }, [6] = { ItemId = 1031 },
}
ScriptConfig.ItemTypes = {
  [1001] = { Type = 1, ShowNew = 1 }, [1003] = { Type = 1, ShowNew = 1 }, [1004] = { Type = 1, ShowNew = 1 },
  [31] = { Type = 2, ShowNew = 0 }, [1030] = { Type = 3, ShowNew = 1 }, [1031] = { Type = 3, ShowNew = 1 },
}
ScriptConfig.ItemConfig = {
  [1001] = { Name = 55001, Icon = "weapons/rifle_wide", StarCount = 5 },
  [1003] = { Name = 55003, Icon = "weapons/rifle_wide", NumericLevel = 1 },
  [1004] = { Name = 55004, Icon = "weapons/rifle_wide", SubIcon = "weapons/grenade_wide", StarCount = 5 },
  [31] = { Name = 55031, Icon = "weapons/grenade_wide" },
  -- The rifle's muzzle, which the attachment's button shows on the rifle's icon.
  [3510] = { Icon = "weapons/rifle_wide" },
  [1030] = { Name = 55030, Icon = "weapons/grenade_wide" },
  [1031] = { Name = 55031, Icon = "weapons/grenade_wide" },
  -- The ladder's first step (the ladder reads its steps from the same table): its rewards and extras.
  [0] = { StepRewards = { 11001 }, StepExtras = { 50370 } },
}

-- The game reads the configuration through these two functions (a table by
-- name; a row's field). Scripts that define their own keep them.
if not GetResultTable then
  function GetResultTable(name) return ScriptConfig[name] end
end
if not QueryValue then
  function QueryValue(name, row, field)
    local rows = ScriptConfig[name]
    local entry = rows and rows[row]
    if entry == nil then return nil end
    return entry[field]
  end
end

function Loadout.Ids()
  local ids = {}
  for key = 1, #ScriptConfig.ItemCatalogue do ids[#ids + 1] = ScriptConfig.ItemCatalogue[key].ItemId end
  return ids
end

function Loadout.Name(id)
  local name = ItemDisplay.GetItemName(id * 1000)
  return name ~= "" and name or tostring(id)
end

-- A row's cell keeps its display: made once per cell, shown again for each item it holds.
function Loadout.FillRow(index, cell)
  local id = Loadout.ids[index + 1]
  cell.sizeDelta = Vector2(300, Loadout.RowHeight)
  if cell.transform.childCount == 0 then
    Loadout.made = Loadout.made + 1
    cell.name = "Row" .. Loadout.made
    Loadout.rows[cell.name] = ItemDisplay.Create(Loadout.RowDisplay, cell.transform, true)
  end
  local display = Loadout.rows[cell.name]
  if display and id then display:SetId(id * 1000) end
  -- A new item the player scrolls to is one it has seen.
  if id and Loadout.tracker:IsActive(id) and not Loadout.tracker:IsSeen(id) then
    Loadout.seen[#Loadout.seen + 1] = Loadout.Name(id)
    Loadout.tracker:MarkSeen(id)
  end
end

function Loadout.OnNewCount(marked, count)
  if Loadout.state ~= "open" then return end
  if marked and not Loadout.dotShown then
    Loadout.dotShown = count
    AppLog.Notice(string.format("scripts: the equip screen's red dot shows %d new items (its count reads %s, the marker %s)",
      count, Loadout.ui.refs.NewCount.text, Loadout.ui.refs.NewDot.activeSelf and "shown" or "hidden"))
  elseif not marked and Loadout.dotShown and not Loadout.dotCleared then
    Loadout.dotCleared = true
    -- With the count gone the tab's mark no longer waits on it.
    Loadout.tabDot:RemoveKey(Loadout.NewPath)
    AppLog.Notice(string.format("scripts: the equip screen's red dot cleared once the new items were seen (%s); the marker %s",
      table.concat(Loadout.seen, ", "), Loadout.ui.refs.NewDot.activeSelf and "still shows" or "is hidden"))
  end
end

function Loadout.OnLoaded(object)
  Loadout.object = object
  Loadout.ui = {}
  local relay = object:GetComponent("ScriptEventRelay")
  relay:ExportToTable(Loadout.ui, ExportChildTable)
  relay:SetHandlers(Loadout.Prefab, nil, nil, nil, nil, Loadout.OnGone)
  local refs = Loadout.ui.refs
  Loadout.state = "open"
  Loadout.tabDot = RedDotView.Create(Loadout.MarkDot, refs.Tab.transform)
  Loadout.tabDot:SetKey(Loadout.TabPath)
  -- The tab's plain mark gives way while the count marker it holds shows the
  -- new items: the two would say the same thing twice.
  Loadout.tabDot:AddKey(Loadout.NewPath)
  Loadout.dot = RedDotView.CreateOn(Loadout.CountDot, refs.NewDot.transform)
  Loadout.dot:SetKey(Loadout.NewPath)
  RedDotTree.GetInstance():AddListener(Loadout.NewPath, Loadout.OnNewCount)
  -- The gadgets tab flags its new items; the attachment's button carries the
  -- scripts' own mark until the player has looked at the attachment.
  Loadout.gadgetDot = RedDotView.Create(Loadout.FlagDot, refs.Gadgets.transform)
  Loadout.gadgetDot:SetKey(Loadout.GadgetPath)
  Loadout.attachmentDot = RedDotView.Create(Loadout.FlagDot, refs.Attachment.transform)
  Loadout.attachmentDot:SetValue(true, 1)
  -- The number beside the item's page shows once there is a page.
  refs.Carried:SetActive(false)
  Loadout.ids = Loadout.Ids()
  Loadout.list = RecyclingScrollList.Get(refs.Items)
  Loadout.list.onFillCell = Loadout.FillRow
  Loadout.list:SetTotalCount(#Loadout.ids)
  Loadout.list:Refill()
  -- The server's new items: its list (114) marks them.
  Loadout.tracker:RequestList()
  -- The loadouts the server keeps for the player's characters (1121 answers).
  LoadoutManager.RequestAll()
end

-- Before it changes the slot, the player turns the rifle the slot holds in the
-- item preview (the lobby card's character makes way for it).
function Loadout.Preview()
  -- The item list steps aside (by scale, keeping its rows) while the preview shows.
  ScriptApi.SetShownByScale(Loadout.ui.refs.Items.transform, false)
  ModelPreviewModule.OpenItem(Loadout.Previewed, Loadout.ui.refs.ItemPreview, nil, Loadout.PreviewView, 0)
  Loadout.previewOpen = true
  AppLog.Notice(string.format("scripts: the equip screen's preview shows item %d (view %d, preview kind %d); the item list is set aside (scale %g)",
    Loadout.Previewed, ModelPreviewModule.GetCurrentViewType(), ModelPreviewModule.GetCurrentKind(),
    Loadout.ui.refs.Items.transform.localScale.x))
end

-- Beside the rifle the player looks at one of its attachments, the muzzle, on
-- its own and zooms in on it; the rifle stays open behind it.
function Loadout.LookAtAttachment()
  local refs = Loadout.ui.refs
  ModelPreviewModule.OpenConfigModel(Loadout.AttachmentRow, refs.ItemPreview, Loadout.PreviewView, 0)
  ModelPreviewModule.SetViewType(Loadout.AttachmentView)
  -- The button now shows what it opened, and its mark has done its work.
  Loadout.attachmentIcon = ItemDisplay.CreateOn(Loadout.IconSlot, refs.AttachmentFrame.transform)
  Loadout.attachmentIcon:SetId(Loadout.AttachmentRow * 1000)
  Loadout.attachmentDot:SetValue(false, 0)
end

-- Whether a mark loaded under a tab or button shows.
function Loadout.MarkShown(parent, name)
  for i = 0, parent.childCount - 1 do
    local child = parent:GetChild(i)
    if string.find(child.name, name, 1, true) == 1 then return child.gameObject.activeSelf and "shown" or "hidden" end
  end
  return "not loaded"
end

function Loadout.ShowAttachment()
  local refs = Loadout.ui.refs
  local function Shown(name)
    local image = refs.AttachmentFrame.transform:Find(name).gameObject:GetComponent("Image")
    return image.enabled and "shown" or "hidden"
  end
  AppLog.Notice(string.format("scripts: the equip screen's preview shows attachment %d beside the item (view %d, preview kind %d, %s); " ..
    "its button's icon %s, its sub-icon %s, its mark %s",
    Loadout.AttachmentRow, ModelPreviewModule.GetCurrentViewType(), ModelPreviewModule.GetCurrentKind(),
    ModelPreviewModule.IsIdle() and "idle" or "moving", Shown("Icon"), Shown("SubIcon"),
    Loadout.MarkShown(refs.Attachment.transform, "FlagDot")))
end

-- The player picks the shotgun into the first slot: the slot shows it with
-- its level's stars, and the loadout goes to the server.
function Loadout.Pick()
  local refs = Loadout.ui.refs
  ScriptApi.SetShownByScale(refs.Items.transform, true)
  LoadoutManager.Equip(Loadout.Character, Loadout.Picked)
  Loadout.slot = ItemDisplay.Create(Loadout.SlotDisplay, refs.Slot.transform, true)
  Loadout.slot:SetPair(Loadout.Picked, Loadout.PickedLevel)
  Loadout.slot:PlayCurrentStar()
  Loadout.slot:PlayNextStar()
  -- Below the slot, the item's own view: its icon, name and level.
  refs.SlotInfo:SetId(Loadout.Picked * 1000 + Loadout.PickedLevel)
end

function Loadout.ShowSaved()
  local loadout = LoadoutManager.GetOrCreate(Loadout.Character)
  -- The server kept the pick: every star of the slot's level plays once.
  Loadout.slot:PlayAllStars()
  local slot = Loadout.ui.refs.Slot.transform
  local stars = slot.childCount > 0 and slot:GetChild(0):Find("Stars") or nil
  local shown = 0
  if stars then
    for i = 0, stars.childCount - 1 do
      if stars:GetChild(i).gameObject.activeSelf then shown = shown + 1 end
    end
  end
  AppLog.Notice(string.format("scripts: the equip screen put %s (level %d, %d stars shown) into character %d's first slot; the saved loadout holds %s",
    Loadout.Name(Loadout.slot.RowId), Loadout.slot.Level, shown, Loadout.Character,
    loadout and string.format("%d, %d, %d, %d", loadout.SlotOne, loadout.SlotTwo, loadout.SlotThree, loadout.SlotFour) or "nothing"))
  if loadout then Loadout.ShowUsers(loadout) end
end

-- Below the item's page, a row the player scrolls sideways: one cell for each
-- of its loadouts, those the page's filter found (they carry the item) marked.
function Loadout.ShowLoadouts()
  local carries = {}
  for _, other in ipairs(LoadoutManager.GetFiltered() or {}) do carries[tostring(other.CharacterId)] = true end
  local loadouts = LoadoutManager.GetSorted() or {}
  local cells = {}
  local list = RecyclingScrollList.Get(Loadout.ui.refs.Loadouts)
  list.onFillCell = function(index, cell)
    local other = loadouts[index + 1]
    if not other then return end
    local id = tostring(other.CharacterId)
    cell.sizeDelta = Vector2(Loadout.LoadoutCell.x, Loadout.LoadoutCell.y)
    cell.name = "Character" .. id .. (carries[id] and " (carries it)" or "")
    cells[index + 1] = cell.name
  end
  -- The row's scrollbar below it: shown only while the row overflows, the
  -- row's view giving it room (the row's layout as it fills places them).
  list.horizontalScrollbar = Loadout.ui.refs.LoadoutsBar
  list.horizontalScrollbarVisibility = Loadout.RowBar.visibility
  list.horizontalScrollbarSpacing = Loadout.RowBar.spacing
  list:SetTotalCount(#loadouts)
  list:Refill()
  local shown = list.endIndex - list.firstIndex
  list:JumpToIndex(#loadouts - 1)
  AppLog.Notice(string.format("scripts: the equip screen's row of loadouts holds %d (%s), %d in view; scrolled to the last, cells %d to %d live, at %.2f across",
    #loadouts, table.concat(cells, ", "), shown, list.firstIndex, list.endIndex - 1, list.horizontalNormalizedPosition))
end

-- Above the list, the kinds of item as tabs, one on at a time: the screen
-- turns the weapons' tab on (its underline moves under it), then the player
-- taps the gadgets' tab, whose badge blinks for the new scout drone.
function Loadout.PickKinds()
  local kinds = Loadout.ui.refs.Kinds.transform
  local selector = ToggleIndexSelector.Get(kinds.gameObject)
  local heard = {}
  local token = selector.Selected:AddListener(function(index) heard[#heard + 1] = tostring(index) end)
  selector:Select(1)
  local underline = kinds:Find("Underline").localPosition.x
  local tapped = Views.TapWithFinger(kinds:Find("Gadgets").gameObject)
  selector.Selected:RemoveListener(token)
  AppLog.Notice(string.format("scripts: the equip screen's kind tabs: the weapons' tab turned on (its underline at %g), the player %s the gadgets' tab; selected %d (heard %s), the underline back at %g, the gadgets' badge at scale %g",
    underline, tapped and "tapped" or "found no", selector.SelectedIndex, #heard > 0 and table.concat(heard, ", ") or "nothing",
    kinds:Find("Underline").localPosition.x, kinds:Find("Gadgets/New").localScale.x))
end

-- The frame after, the player drags the row's scrollbar back to the first
-- cell: the row follows it.
function Loadout.DragRowBar()
  local list = RecyclingScrollList.Get(Loadout.ui.refs.Loadouts)
  local bar = list.horizontalScrollbar
  local view = list.viewport
  local stood, handle, shown = bar.value, bar.size, bar.gameObject.activeSelf
  bar.value = 0
  AppLog.Notice(string.format("scripts: the row of loadouts' scrollbar (%s, visibility %d, spacing %g; the upright one's %d, %g) stood at %.2f (handle %.2f), the row's view %g in height; dragged to the first, the row stands at %.2f, cells %d to %d live",
    shown and "shown" or "hidden", list.horizontalScrollbarVisibility, list.horizontalScrollbarSpacing,
    list.verticalScrollbarVisibility, list.verticalScrollbarSpacing, stood, handle, view.sizeDelta.y,
    list.horizontalNormalizedPosition, list.firstIndex, list.endIndex - 1))
end

-- The item's page beside the slot: its variant in this loadout (and the one an
-- item starts with), and which of the player's characters carry it.
function Loadout.ShowUsers(loadout)
  local users = {}
  for _, other in ipairs(LoadoutManager.FilterByItem(Loadout.Picked) or {}) do users[#users + 1] = tostring(other.CharacterId) end
  Loadout.ShowLoadouts()
  -- Beside the page, the number of loadouts that carry the item.
  Loadout.ui.refs.Carried:SetActive(true)
  Loadout.carried = Loadout.carried or ItemDisplay.Create(Loadout.CountSlot, Loadout.ui.refs.Carried.transform, true)
  Loadout.carried:SetValuePair(Loadout.Picked, #users)
  AppLog.Notice(string.format("scripts: the equip screen's item page: %s %s in this loadout, variant %d (an item starts with %d), the first slot's variant %d; carried by character(s) %s of %d loadout(s)",
    Loadout.Name(Loadout.Picked), loadout:Uses(Loadout.Picked) and "used" or "not used", loadout:GetVariant(Loadout.Picked),
    LoadoutManager.DefaultVariant(Loadout.Picked), loadout:GetSlotOneVariant(),
    #users > 0 and table.concat(users, ", ") or "none", #(LoadoutManager.GetSorted() or {})))
end

-- The first slot's variant as the server's answer (1123) left it.
function Loadout.ShowVariant(what)
  local loadout = LoadoutManager.GetOrCreate(Loadout.Character)
  AppLog.Notice(string.format("scripts: the equip screen %s the muzzle: character %d's first slot holds %s with variant %d",
    what, Loadout.Character, Loadout.Name(loadout.SlotOne), loadout:GetSlotOneVariant()))
end

function Loadout.ShowInfo()
  local refs = Loadout.ui.refs
  local icon = refs.SlotInfo.transform:Find("Icon")
  local slot = refs.Carried.transform.childCount > 0 and refs.Carried.transform:GetChild(0):Find("Count") or nil
  AppLog.Notice(string.format("scripts: below the slot the item's view reads '%s', '%s' (its icon slot %s); beside it %s loadout(s) carry it",
    refs.SlotName.text, refs.SlotLevel.text, icon and icon.childCount > 0 and "loaded" or "empty",
    slot and slot.gameObject:GetComponent("Text").text or "no"))
  -- Every new gadget was scrolled past by now: the gadgets tab's flag is down.
  local tree = RedDotTree.GetInstance()
  AppLog.Notice(string.format("scripts: the gadgets tab's flag is %s (%s %s)", Loadout.MarkShown(refs.Gadgets.transform, "FlagDot"),
    Loadout.gadgetDot.Key, tree:Find(Loadout.GadgetPath) and (tree:IsMarked(Loadout.GadgetPath) and "marked" or "clear") or "unknown"))
end

-- Below the slot, the item's notes in a scroll view the player moves through:
-- to the fourth line, back to the top, to the last line and to the end. Each
-- move lands at the end of its frame or in the next one, so the screen reads
-- where the notes stand a couple of frames later.
Loadout.NoteMoves = {
  { step = "notes", move = function(view) ScriptUtil.ScrollToItem(view, view.transform:Find("Viewport/Content/Line3"), 0) end },
  { step = "notes line", move = function(view) ScriptUtil.SetScrollPositionNextFrame(view, Vector2(0, 1)) end },
  { step = "notes top", move = function(view) ScriptUtil.ScrollToChildNextFrame(view, view.transform:Find("Viewport/Content/Line4").gameObject, 0) end },
  { step = "notes child", move = function(view) ScriptUtil.ScrollToPosition(view, 0) end },
}

function Loadout.ScrollNotes()
  local view = Loadout.ui.refs.Notes
  local content = view.transform:Find("Viewport/Content").gameObject:GetComponent("RectTransform")
  -- Each opening of the screen reads its own stops.
  if Loadout.step == Loadout.NoteMoves[1].step or not Loadout.noteStops then Loadout.noteStops = {} end
  for i, move in ipairs(Loadout.NoteMoves) do
    if move.step == Loadout.step then
      if i > 1 then Loadout.noteStops[#Loadout.noteStops + 1] = string.format("%g", content.anchoredPosition.y) end
      move.move(view)
      Loadout.step = Loadout.NoteMoves[i + 1] and Loadout.NoteMoves[i + 1].step or "notes end"
      Loadout.due = Loadout.frames + 2
      return
    end
  end
  Loadout.noteStops[#Loadout.noteStops + 1] = string.format("%g", content.anchoredPosition.y)
  AppLog.Notice(string.format("scripts: the equip screen's notes scrolled to the fourth line, the top, the last line and the end: their content stood at %s",
    table.concat(Loadout.noteStops, ", ")))
  Loadout.step = "notes read"
end

function Loadout.Close()
  -- The preview lets go of the screen's drag area before it goes; the lobby
  -- card's character comes back into it.
  if Loadout.previewOpen then
    ModelPreviewModule.CloseAll(false)
    if LobbyCard and LobbyCard.state == "open" then LobbyCard.ShowCharacter() end
  end
  Loadout.previewOpen = false
  ScriptApi.DestroyObject(Loadout.object)
  Loadout.state = "closed"
end

function Loadout.OnGone(name)
  RedDotTree.GetInstance():RemoveListener(Loadout.NewPath, Loadout.OnNewCount)
  if Loadout.dot then Loadout.dot:Release() end
  if Loadout.tabDot then Loadout.tabDot:Release() end
  if Loadout.slot then Loadout.slot:Release() end
  for _, name in ipairs({ "gadgetDot", "attachmentDot", "attachmentIcon", "carried" }) do
    if Loadout[name] then Loadout[name]:Release() end
    Loadout[name] = nil
  end
  for _, display in pairs(Loadout.rows) do display:Release() end
  Loadout.rows = {}
  Loadout.ui, Loadout.object = nil, nil
  AppLog.Notice("scripts: the equip screen closed (" .. tostring(name) .. " destroyed)")
end

function Loadout.Tick()
  if Loadout.state == "closed" or not UIRoot or not NewItemTracker or PlayerData.GetPlayerId() == 0 then return end
  if Loadout.state == nil then
    local root = UIRoot.GetInstance()
    if not root or Match.started or Match.battleStarted then return end
    Loadout.tracker = NewItemTracker.GetInstance()
    -- The catalogue comes from the scripts, which are bound by now.
    Loadout.tracker:LoadCatalogue()
    Loadout.tracker:RefreshAll()
    -- The first listed item's counts and marks as the screen's cells read them.
    local first = Loadout.TrackedItem
    AppLog.Notice(string.format("scripts: the equip screen's tracker: item %d holds %d (and %d), pushed %s, active %s",
      first, Loadout.tracker:GetPrimaryValue(first), Loadout.tracker:GetSecondaryValue(first),
      Loadout.tracker:IsPushed(first) and "yes" or "no", Loadout.tracker:IsActive(first) and "yes" or "no"))
    Loadout.state = "opening"
    root:LoadViewPrefab("prefabs", "ui", Loadout.Prefab, Loadout.Layer, Loadout.OnLoaded)
    if Loadout.state == "opening" then Loadout.state = "closed" end
    return
  end
  if Loadout.state ~= "open" then return end
  Loadout.frames = Loadout.frames + 1
  -- The player's steps follow what the screen shows, a frame apart; the
  -- match's start takes the screen away whatever step it is at.
  if Match.started or Match.battleStarted then
    Loadout.Close()
  elseif Loadout.step == nil then
    -- Once the new items are marked (or they were all seen on an earlier run),
    -- down the list towards the shotgun.
    if Loadout.dotShown or Loadout.frames >= Loadout.WaitForList then
      -- The tab's own dot (loaded under it) marks the new items of its kind.
      local tab = Loadout.ui.refs.Tab.transform
      local mark = nil
      for i = 0, tab.childCount - 1 do
        local child = tab:GetChild(i)
        if string.find(child.name, "MarkDot", 1, true) == 1 then mark = child end
      end
      AppLog.Notice(string.format("scripts: the items tab's dot for %s is %s (%d new of its kind, %s)",
        Loadout.tabDot.Key, mark and (mark.gameObject.activeSelf and "shown" or "hidden") or "not loaded", Loadout.tabDot.Count,
        Loadout.tabDot.Marked and "giving way to the count" or "nothing new"))
      AppLog.Notice(string.format("scripts: the gadgets tab's flag for %s is %s (%d new), the attachment's mark %s",
        Loadout.gadgetDot.Key, Loadout.MarkShown(Loadout.ui.refs.Gadgets.transform, "FlagDot"), Loadout.gadgetDot.Count,
        Loadout.MarkShown(Loadout.ui.refs.Attachment.transform, "FlagDot")))
      Loadout.list:ScrollToIndex(2, Loadout.ScrollSpeed)
      Loadout.step = "preview"
    end
  elseif Loadout.step == "preview" then
    Loadout.Preview()
    Loadout.step = "attachment"
  elseif Loadout.step == "attachment" then
    Loadout.LookAtAttachment()
    Loadout.step, Loadout.due = "attachment shown", Loadout.frames + Loadout.AttachmentFrames
  elseif Loadout.step == "attachment shown" and Loadout.frames >= Loadout.due then
    Loadout.ShowAttachment()
    Loadout.step = "pick"
  elseif Loadout.step == "pick" then
    Loadout.Pick()
    Loadout.step = "scroll"
  elseif Loadout.step == "scroll" then
    Loadout.list:ScrollToIndex(#Loadout.ids - 1, Loadout.ScrollSpeed)
    Loadout.step, Loadout.due = "saved", Loadout.frames + Loadout.SavedAfter
  elseif Loadout.step == "saved" and Loadout.frames >= Loadout.due then
    Loadout.ShowSaved()
    Loadout.ShowInfo()
    Loadout.step = "row bar"
  elseif Loadout.step == "row bar" then
    Loadout.DragRowBar()
    Loadout.step = "kinds"
  elseif Loadout.step == "kinds" then
    Loadout.PickKinds()
    Loadout.step = "fit"
  elseif Loadout.step == "fit" then
    -- The muzzle the player looked at goes onto the first slot's item.
    LoadoutManager.Equip(Loadout.Character, Loadout.Muzzle)
    -- The page reads the slot back a moment later, once the server had time to answer.
    Loadout.step = "fitting"
    DelayedCall.Run(function() if Loadout.step == "fitting" then Loadout.step = "fitted" end end, Loadout.AnswerSeconds)
  elseif Loadout.step == "fitted" then
    Loadout.ShowVariant("fitted")
    -- The page's default button takes it off again.
    LoadoutManager.ResetSlotOneVariant(Loadout.Character)
    Loadout.step, Loadout.due = "taken off", Loadout.frames + Loadout.SavedAfter
  elseif Loadout.step == "taken off" and Loadout.frames >= Loadout.due then
    Loadout.ShowVariant("took off")
    Loadout.step = "notes"
  elseif Loadout.step and string.find(Loadout.step, "notes", 1, true) == 1 then
    if Loadout.frames >= (Loadout.due or 0) then Loadout.ScrollNotes() end
    if Loadout.step == "notes read" then Loadout.step, Loadout.due = "done", Loadout.frames + Loadout.CloseAfter end
  elseif Loadout.step == "done" and Loadout.frames >= Loadout.due then
    Loadout.Close()
  end
end

return Loadout
