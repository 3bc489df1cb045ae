-- The player edits the profile card once the player page has shown: a title
-- (its id and text are the player's own, kept with the player's data) and a
-- motto, kept as the player's motto entry with the text it was written
-- beside; the card reads both back. While up, the card follows the changes
-- of the player's registry entry (to show them again) and lets go of them as
-- the match is assigned.

local ProfileCard = { state = nil, Title = { 2, "Rookie" }, Motto = "Hold the line", EntryChanged = 100001,
  changes = 0, say = function(text) AppLog.Notice(text) end }

function ProfileCard:Open()
  local before = PlayerData.GetTriple("Motto")
  PlayerData.SetExtraValue(self.Title[1])
  PlayerData.SetExtraText(self.Title[2])
  PlayerData.SetTriple("Motto", self.Motto, PlayerData.GetText9() or "")
  local motto = PlayerData.GetTriple("Motto")
  self.say(string.format("scripts: the profile card takes the title %d '%s' and the motto '%s' (was %s)",
    PlayerData.GetExtraValue(), tostring(PlayerData.GetExtraText()), motto and tostring(motto.Second) or "none",
    before and ("'" .. tostring(before.Second) .. "'") or "none"))
  self.id = PlayerData.GetPlayerId()
  self.onChanged = function() self.changes = self.changes + 1 end
  ChangeNotifier.Subscribe(self.id, self.EntryChanged, self.onChanged)
end

function ProfileCard:Close()
  ChangeNotifier.Unsubscribe(self.id, self.EntryChanged, self.onChanged)
  self.say(string.format("scripts: the profile card closes for the match; it followed %d change(s) of the player's entry",
    self.changes))
end

function ProfileCard:Tick(pageShown, assigned)
  if self.state == nil and pageShown then
    self:Open()
    self.state = "open"
  elseif self.state == "open" and assigned then
    self:Close()
    self.state = "done"
  end
end

return ProfileCard
