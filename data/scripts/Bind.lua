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
if LobbySession.IsConfigured() then
  LoginManager.SetAccount("sample-player")
  LobbySession.Connect()
end


-- The battle start data comes through the battle client's script forward.
local ok, err = pcall(BattleClient.SetScriptForward, Match.OnBattleForward)
if not ok then AppLog.Notice("scripts: no battle start hand-over: " .. tostring(err)) end
