-- The player edits the profile card once the player page has shown: a title
-- (its id and text are the player's own, kept with the player's data) and a
-- motto, kept as the player's motto entry with the text it was written
-- beside; the card reads both back.

local ProfileCard = { state = nil, Title = { 2, "Rookie" }, Motto = "Hold the line",
  say = function(text) AppLog.Notice(text) end }

function ProfileCard:Tick(pageShown)
  if self.state or not pageShown then return end
  self.state = "done"
  local before = PlayerData.GetTriple("Motto")
  PlayerData.SetExtraValue(self.Title[1])
  PlayerData.SetExtraText(self.Title[2])
  PlayerData.SetTriple("Motto", self.Motto, PlayerData.GetText9() or "")
  local motto = PlayerData.GetTriple("Motto")
  self.say(string.format("scripts: the profile card takes the title %d '%s' and the motto '%s' (was %s)",
    PlayerData.GetExtraValue(), tostring(PlayerData.GetExtraText()), motto and tostring(motto.Second) or "none",
    before and ("'" .. tostring(before.Second) .. "'") or "none"))
end

return ProfileCard
