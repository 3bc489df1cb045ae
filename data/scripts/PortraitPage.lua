-- The player card's portrait page, opened once signed in: the page keeps what
-- it loads in a holder of its own and gives it all back when it closes (once
-- it has shown everything, or when the match starts). Its frame comes at
-- once, its caption is read from the common bundle's text (taken and given
-- back at once); the portrait from the interface bundle loads in the
-- background behind a progress bar; the item slots under it load one a frame, and the one the
-- player scrolled past before it came is dropped. The page's new-item mark
-- goes through the resource manager itself, and the lobby stage's model,
-- loaded by name, stays with the lobby's scene assets.

local PortraitPage = { state = nil, say = function(text) AppLog.Notice(text) end,
  Frame = { "ui/portrait/portrait", "GameObject" },
  Picture = { "ui/portraits/portrait_rook", "Sprite" },
  Caption = { "text/Greeting", "TextAsset" },
  Mark = { "ui/reddot/MarkDot", "GameObject" },
  Stage = { "prefabs/PersistentA", "GameObject" },
  Slots = { "ui/items/IconSlot", "ui/items/IconDisplay", "ui/items/StarDisplay" }, Skipped = 2,
  MaxTicks = 40 }

local function Named(object) return object and object.name or "nothing" end

function PortraitPage:Open()
  local rm = ResourceManager.GetInstance()
  self.holder = ResourceHolder.New()
  self.before = rm:GetCount()
  local frame = self.holder:Get(self.Frame[1], self.Frame[2])
  -- The card's frame again (its second tab): answered from the page's own record.
  local again = self.holder:Get(self.Frame[1], self.Frame[2])
  self.picture = self.holder:LoadAsync(self.Picture[1], self.Picture[2])
  -- The caption's text is all the page needs of its asset: read, then given back.
  local caption = rm:Load(self.Caption[1], self.Caption[2])
  self.captionText = caption and (caption.text:gsub("%s+$", "")) or ""
  rm:Unload(self.Caption[1], self.Caption[2])
  self.slots, self.served, self.queued = {}, {}, {}
  for i, path in ipairs(self.Slots) do
    self.queued[i] = self.holder:Enqueue(path, "GameObject", function(object) self.served[#self.served + 1] = Named(object) end)
  end
  self.holder:Cancel(self.queued[self.Skipped])
  self.mark = { progress = 0 }
  rm:LoadAsync(self.Mark[1], self.Mark[2], function(object) self.mark.object = object; self.mark.done = true end,
    function(progress) self.mark.progress = progress end)
  -- The lobby stage's model: the scene utilities load it by name and keep it with the scene's assets.
  local stage = SceneAssetHolder.Load(self.Stage[1], self.Stage[2])
  self.say(string.format("scripts: the portrait page opens with frame %s (%s the second time), the portrait %s (%.0f%%), %d slot(s) queued (slot %d dropped); the stage model %s; the page holds %d, the resources %d more than before",
    Named(frame), frame == again and "the same" or "another", self.picture:IsDone() and "there" or "loading",
    self.picture:GetProgress() * 100, #self.Slots, self.Skipped, Named(stage), self.holder:Count(), rm:GetCount() - self.before))
  self.ticks = 0
  self.state = "loading"
end

function PortraitPage:Loaded()
  return self.picture:IsDone() and self.mark.done and #self.served >= #self.Slots - 1
end

function PortraitPage:Show()
  local rm = ResourceManager.GetInstance()
  -- The mark came from the manager: the page records it so that its close gives it back.
  if self.mark.object then
    self.holder:Record(self.Mark[1], self.Mark[2], self.mark.object)
    self.mark.recorded = true
  end
  local skipped = self.queued[self.Skipped]
  local listed = {}
  for _, pair in ipairs(rm:CollectLoaded()) do
    if pair[1] == string.lower(self.Picture[1]) then listed[#listed + 1] = pair[1] .. " (" .. pair[2] .. ")" end
  end
  self.say(string.format("scripts: the portrait page's caption reads '%s'", self.captionText))
  self.say(string.format("scripts: the portrait page shows %s from %s, the slots %s (%s %s skipped), the mark %s at %.0f%%; it holds %d (the portrait recorded: %s); the manager lists %s, its loads %s",
    Named(self.picture:GetAsset()), self.picture:GetPath(), table.concat(self.served, ", "), skipped.QueuedPath,
    skipped.QueuedActive and "not" or "was", Named(self.mark.object), self.mark.progress * 100, self.holder:Count(),
    self.holder:Has(self.Picture[1], self.Picture[2]) and "yes" or "no", table.concat(listed, ", "),
    rm:GetTraceLoads() and "traced" or "not traced"))
end

function PortraitPage:Close(why)
  local rm = ResourceManager.GetInstance()
  local held = self.holder:Count()
  self.holder:ReleaseAll()
  -- A mark that never came is still counted by the manager.
  if not self.mark.recorded then rm:Unload(self.Mark[1], self.Mark[2]) end
  -- The released entries go on the manager's next frame pass.
  self.say(string.format("scripts: the portrait page closes (%s) after %d frame(s) and gives back %d asset(s); it holds %d, the lobby's scene assets %d",
    why, self.ticks, held, self.holder:Count(), SceneAssetHolder.GetCount()))
  self.state = "closed"
end

-- The lobby's scene assets go with the lobby as the match starts.
function PortraitPage:LeaveLobby()
  local held = SceneAssetHolder.GetCount()
  SceneAssetHolder.ReleaseAll()
  self.say(string.format("scripts: the lobby's scene assets released for the match (%d held, %d left)", held, SceneAssetHolder.GetCount()))
  self.state = "done"
end

function PortraitPage:Tick(signedIn, started)
  if self.state == nil then
    if signedIn and not started then self:Open() end
  elseif self.state == "loading" then
    self.ticks = self.ticks + 1
    if self:Loaded() then
      self:Show()
      self:Close("all shown")
    elseif started or self.ticks >= self.MaxTicks then
      self:Close(started and "the match starts" or "nothing more came")
    end
  elseif self.state == "closed" and started then
    self:LeaveLobby()
  end
end

return PortraitPage
