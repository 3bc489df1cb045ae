-- The lobby scene's own script: while the lobby is up it follows the debug
-- overlay's switch and its change notice (a developer build's panel flips
-- them; the lobby's debug labels follow) and, as the lobby's data helper, the
-- player data signals the pages raise when they change what the lobby shows;
-- it stops following when the match starts.

local LobbyScene = { say = function(text) AppLog.Notice(text) end, state = nil, flips = 0, notices = 0, signals = {} }

function LobbyScene:OnSignal(name, a, b)
  self.signals[#self.signals + 1] = string.format("%s %s/%s", tostring(name), tostring(a), tostring(b))
end

-- The player's finger on the lobby's view: a drag turns the overview, a tap
-- on the place at the overview's centre takes the camera there, a drag there
-- turns it within the place's range, and the back button, shown once the
-- camera has arrived, returns it to the overview.
function LobbyScene:TouchView()
  local step = self.touch or "turn"
  if step == "done" or not Views.LobbyTouchPanel then return end
  local panel, back = Views.LobbyTouchPanel(), Views.LobbyTouchBack()
  if not panel or not back then return end
  self.touchFrames = (self.touchFrames or 0) + 1
  self.touchSince = self.touchSince or ServerTime.LocalSeconds()
  if step == "turn" then
    if Views.DragWithFinger(panel, 240, 0) then self.touch = "pick" end
  elseif step == "pick" then
    if Views.TapWithFinger(panel) then
      self.touch = "arrive"
      self.touchFrames = 0
      self.touchSince = ServerTime.LocalSeconds()
    end
  elseif step == "arrive" and back.activeSelf then
    local place = panel.transform.parent:Find("Place")
    local label = place and place.gameObject:GetComponent("Text")
    self.place = label and label.text or ""
    -- A long drag at a place turns it only as far as the place allows.
    Views.DragWithFinger(panel, 720, 0)
    self.touch = "leave"
  elseif step == "leave" then
    Views.TapWithFinger(back)
    self.touch = "return"
  elseif step == "return" and not back.activeSelf then
    self.say("scripts: the lobby view turned, went to '" .. self.place .. "' and back to the overview")
    self.touch = "done"
  -- The camera's move takes its time: frames alone say nothing when they run unpaced.
  elseif self.touchFrames > 600 and ServerTime.LocalSeconds() - self.touchSince > 20 then
    AppLog.Error("scripts: the lobby view did not answer the finger (" .. step .. ")")
    self.touch = "done"
  end
end

function LobbyScene:Tick(signedIn, leaving)
  -- The finger may still be on the view while the match is being joined: the scene stays until the battle's.
  if signedIn then self:TouchView() end
  if not DebugOverlay or self.state == "done" then return end
  if self.state == nil and signedIn and not leaving then
    self.switchToken = DebugOverlay.add_EventA(function(on) self.flips = self.flips + 1 self.labels = on end)
    self.noticeToken = DebugOverlay.add_EventB(function() self.notices = self.notices + 1 end)
    self.labels = DebugOverlay.GetEnabled()
    self.onSignal = function(name, a, b) self:OnSignal(name, a, b) end
    PlayerData.AddSignal(self.onSignal)
    self.state = "following"
  elseif self.state == "following" and leaving then
    -- The stage goes with the lobby scene; its team models with it.
    if TeamModelDisplay then TeamModelDisplay.Reset() end
    DebugOverlay.remove_EventA(self.switchToken)
    DebugOverlay.remove_EventB(self.noticeToken)
    PlayerData.RemoveSignal(self.onSignal)
    self.say(string.format("scripts: the lobby scene stops following the debug overlay (labels %s; switched %d time(s), %d notice(s)) and the pages' data signals (%d heard: %s)",
      self.labels and "on" or "off", self.flips, self.notices, #self.signals, table.concat(self.signals, ", ")))
    self.state = "done"
  end
end

return LobbyScene
