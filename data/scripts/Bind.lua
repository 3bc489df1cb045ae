-- Binding chunk: runs once the lobby state is entered.
NetHandler = {
  OnMessage = function(message)
    Boot.lastMessage = message
  end,
}

AppLog.Notice("scripts: bound in the lobby")

-- The lobby: the hub's scene and flow, the sample sign-in text, then the lobby
-- server the host program configured (none: the lobby is not contacted).
GameApp.SetSceneName(SessionNames.SceneA)
GameApp.SetFlowState(SessionNames.FlowA)
-- The battle start data comes through the battle client's script forward.
if BattleClient.SetScriptForward then BattleClient.SetScriptForward(Match.OnBattleForward) end
if LobbySession.IsConfigured() then
  LoginManager.SetAccount("sample-player")
  LobbySession.Connect()
end

-- The battle: 1.6 s after the server's battle start the client hands it over
-- here, and the scripts start the main game's battle and begin its loading
-- (whose sequence the loading view ticks).
local function OnBattleStart(event, start)
  AppLog.Notice("scripts: " .. event .. " received; starting the battle")
  if not GameMain.BeginBattleLoading() then AppLog.Notice("scripts: the battle did not start") end
end
local ok, err = pcall(BattleClient.SetScriptForward, OnBattleStart)
if not ok then AppLog.Notice("scripts: no battle start hand-over: " .. tostring(err)) end
