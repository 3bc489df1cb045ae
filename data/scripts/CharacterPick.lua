-- The character selection as the player goes through it: once the pick
-- panel lists its characters, the player taps the slot of the character it
-- holds (the one the panel marks as chosen), which asks the lobby for that
-- character again. The panel is read once per match.

local CharacterPick = { say = function(text) AppLog.Notice(text) end, ViewId = 8, ViewName = "CharacterSelectView" }

local function FindNamed(t, name, depth)
  if t.gameObject.name == name then return t end
  if depth == 0 then return nil end
  for i = 0, t.childCount - 1 do
    local found = FindNamed(t:GetChild(i), name, depth - 1)
    if found then return found end
  end
  return nil
end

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

function CharacterPick:Tick(visible)
  if not visible then
    self.done = false
    return
  end
  if self.done then return end
  local root = UIRoot.GetInstance()
  local view = root and FindNamed(root.transform, self.ViewName, 3)
  local panel = view and view:Find("PickPanel")
  local slots = panel and panel.gameObject.activeSelf and panel:Find("Slots")
  if not slots then return end
  local shown, chosen = ChosenSlot(slots)
  if not chosen then return end
  self.done = true
  local tapped = Views.TapWithFinger(chosen.gameObject)
  self.say(string.format("scripts: the character pick lists %d slot(s); the player taps its own choice's slot (%s)", shown,
    tapped and "asked the lobby for it" or "not tappable"))
end

return CharacterPick
