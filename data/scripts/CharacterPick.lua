-- The character selection as the player goes through it: once the pick
-- panel lists its characters, the player taps the slot of the character it
-- holds (the one the panel marks as chosen), which asks the lobby for that
-- character again. The panel is read once per match.

local CharacterPick = { say = function(text) AppLog.Notice(text) end, ViewId = 8, ViewName = "CharacterSelectView" }

-- The slots the panel shows and the one marked as the player's own choice.
local function ChosenSlot(slots)
  local shown, chosen = 0, nil
  for i = 0, slots.childCount - 1 do
    local slot = slots:GetChild(i)
    if slot.gameObject.activeSelf then
      shown = shown + 1
      local mark = slot:Find("Chosen")
      local image = mark and mark.gameObject:GetComponent("Image")
      if image and image.enabled and not chosen then chosen = slot end
    end
  end
  return shown, chosen
end

-- The lobby tells every member of the match about the pick (1021): the
-- player's entry with its new character, which the match report then shows.
CharacterPick.EntryTag = 1021

function CharacterPick:OnEntry(message)
  if message:GetField0() == PlayerData.GetPlayerId() then self.confirmed = math.tointeger(message:GetField1()) end
end

function CharacterPick:ShowConfirmed()
  local report = CurrentObjectHolder and CurrentObjectHolder.GetReport()
  local entry = report and report:FindEntry(PlayerData.GetPlayerId())
  -- The character's own row names it and the items it goes in with.
  local row = ConfigTables and ConfigTables.GetCharacterTable():GetRow(self.confirmed)
  local named = row and string.format(" (%s, carrying %s)", row.name, table.concat(row.loadout_list_1, ", ")) or " (no row)"
  self.say(string.format("scripts: the lobby confirmed the pick: character %d%s; the match report's own entry shows %s",
    self.confirmed, named, entry and tostring(entry.Value) or "nothing"))
  self.confirmed = nil
end

function CharacterPick:Tick(visible)
  if self.confirmed then self:ShowConfirmed() end
  if not visible then
    self.done = false
    return
  end
  if self.done then return end
  local view = require("ViewParts").Find(self.ViewName)
  local panel = view and view:Find("PickPanel")
  local slots = panel and panel.gameObject.activeSelf and panel:Find("Slots")
  if not slots then return end
  local shown, chosen = ChosenSlot(slots)
  if not chosen then return end
  self.done = true
  if not self.listening then
    self.listening = true
    ScriptApi.AddListenerObject(self.EntryTag, function(m) self:OnEntry(m) end)
  end
  local tapped = Views.TapWithFinger(chosen.gameObject)
  self.say(string.format("scripts: the character pick lists %d slot(s); the player taps its own choice's slot (%s)", shown,
    tapped and "asked the lobby for it" or "not tappable"))
end

return CharacterPick
