-- The result card kept as a picture: once the card shows, the player takes a
-- picture of it (its bytes for the share), saves it beside the game's files
-- and to the device's gallery, and the share text goes with it. Once per card.

local ResultShare = { say = function(text) AppLog.Notice(text) end, GalleryName = "kestrel-result.png" }

function ResultShare:Take(card)
  local rect = card:GetComponent("RectTransform")
  if not rect then
    self.say("scripts: the result card has no rectangle to take a picture of")
    return
  end
  local taken = { pending = 3 }
  self.taken = taken
  CaptureUtil.Capture(UIRoot.GetInstance(), rect, function(bytes)
    taken.bytes, taken.png = #bytes, bytes:sub(2, 4) == "PNG"
    taken.pending = taken.pending - 1
  end)
  CaptureUtil.SaveToFile(rect, function(path)
    taken.file = path:match("[^/\\]+$")
    taken.pending = taken.pending - 1
  end)
  CaptureUtil.SaveToGallery(rect, self.GalleryName, function() taken.captured = true end, function(ok)
    taken.gallery = ok
    taken.pending = taken.pending - 1
  end)
end

-- The player taps the card's share button, which copies its text: what it copied is the share's text.
function ResultShare:Copy(button)
  local copier = button and CopyTextOnClick.Get(button)
  local event = copier and copier.Copied
  if not event then return nil end
  local copied
  local token = event:AddListener(function(text) copied = text end)
  Views.TapWithFinger(button)
  event:RemoveListener(token)
  self.listeners = event:Count()
  return copied
end

-- card: the result card's object while it shows (nil otherwise); text: what its share button copies;
-- button: that button.
function ResultShare:Tick(card, text, button)
  if not card then
    self.card = nil
    return
  end
  if card ~= self.card then
    self.card = card
    local copied = self:Copy(button)
    if copied then self.say(string.format("scripts: the result card's share button copied '%s' (%d listener(s) left)", copied, self.listeners)) end
    CaptureUtil.SetSharedText(copied or text or "")
    self:Take(card)
  end
  local taken = self.taken
  if not taken or taken.pending > 0 or taken.reported then return end
  taken.reported = true
  self.say(string.format("scripts: the result card's picture: %d byte(s)%s, saved as %s and to the gallery (%s); the share text '%s'",
    taken.bytes or 0, taken.png and " of PNG" or "", tostring(taken.file), taken.gallery and "saved" or "refused",
    CaptureUtil.GetSharedText()))
end

return ResultShare
