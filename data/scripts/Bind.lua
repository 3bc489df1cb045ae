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

