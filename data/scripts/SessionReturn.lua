-- Where the game flow sends the player when the lobby session is lost with no
-- way to take it up in place: to the sign-in, or to the entry screen. The
-- session machine signs in again by itself; once the session is back, the
-- player is in the lobby again.

local SessionReturn = { say = function(text) AppLog.Notice(text) end }

local function Where()
  return "flow " .. tostring(GameApp.GetFlowState()) .. ", " .. (GameFlow.IsDialogShown() and "a" or "no") ..
    " connection dialog up, " .. GameFlow.GetReconnectCount() .. " drop(s) counted"
end

-- The game application's script function with one of the game flow's names: true when it was one.
function SessionReturn:OnFlowCall(name)
  if name == SessionNames.ArgB then
    GameApp.SetFlowState(SessionNames.FlowB)
    self.state = "sign-in"
  elseif name == SessionNames.ArgC then
    GameApp.SetFlowState(SessionNames.FlowH)
    self.state = "entry screen"
    -- A verbose build's trace of why the entry screen came back (release builds write nothing).
    if PlayerData.IsNameMissing() then
      Log.WarningFormat("entry screen: player {0} has no name yet ({1} drop(s) counted)", PlayerData.GetPlayerId(),
        GameFlow.GetReconnectCount())
      Log.WarningConcat("entry screen", "the lobby waits for the account's name")
      Log.Warning("entry screen: the player signs in again once the session is up")
    end
  elseif name == SessionNames.ArgA then
    -- The session came back while the lobby was up: it goes on where it was.
    self.say("scripts: the lobby goes on after the reconnect (" .. Where() .. ")")
    return true
  else
    return false
  end
  self.say("scripts: back to the " .. self.state .. " (" .. name .. "): " .. Where())
  return true
end

function SessionReturn:Tick()
  if self.state == nil or not GameFlow.IsSessionReady() then return end
  GameApp.SetFlowState(SessionNames.FlowA)
  -- Arriving in the lobby, the page asks the flow whether the session is still being set up: a match the
  -- player was in may still be running, and the player waits for its end.
  GameFlow.CheckSessionWait()
  self.say("scripts: signed in again from the " .. self.state .. "; back in the lobby (" .. Where() .. ")")
  self.state = nil
end

return SessionReturn
