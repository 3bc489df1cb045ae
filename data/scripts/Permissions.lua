-- The device permissions the game needs, asked once the player is signed in:
-- the microphone (the match's voice channel) and the photo library (the
-- result card's picture). The answers are kept as the cache's digits, and the
-- microphone is checked and asked again on its own before the voice channel.

local Permissions = { say = function(text) AppLog.Notice(text) end,
  Microphone = "android.permission.RECORD_AUDIO", Photos = "android.permission.WRITE_EXTERNAL_STORAGE" }

local function Digits(states)
  local text = ""
  for _, s in ipairs(states) do text = text .. tostring(math.tointeger(s) or s) end
  return text
end

function Permissions:Ask()
  local names = { self.Microphone, self.Photos }
  local before = RuntimePermissions.GetCachedPermissions(names)
  local checked = Digits(RuntimePermissions.CheckPermissions(names))
  RuntimePermissions.RequestPermissionsAsync(names, function(asked, states)
    self.answer = RuntimePermissions.ProcessResult(asked, Digits(states))
  end)
  local kept = RuntimePermissions.GetCachedPermissions(names)
  self.say(string.format("scripts: the start-up asks for the microphone and the photo library: cached %s before, checked %s, answered %s (kept as %s)",
    before, checked, self.answer and Digits(self.answer) or "nothing", kept))
end

function Permissions:AskMicrophone()
  local checked = RuntimePermissions.CheckPermission(self.Microphone)
  local asked = RuntimePermissions.RequestPermission(self.Microphone)
  local answered
  RuntimePermissions.RequestPermissionAsync(self.Microphone, function(_, state) answered = state end)
  self.say(string.format("scripts: before the voice channel the microphone checks %d, asks %d, answers %s; cached %d",
    checked, asked, tostring(answered), RuntimePermissions.GetCachedPermission(self.Microphone, 2)))
end

-- signedIn: the player is signed in; assigned: a match was assigned (its voice channel follows).
function Permissions:Tick(signedIn, assigned)
  if signedIn and not self.asked then
    self.asked = true
    self:Ask()
  end
  if assigned and not self.microphone then
    self.microphone = true
    self:AskMicrophone()
  end
end

return Permissions
