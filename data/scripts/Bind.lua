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
  -- The client's version as the sign-in report carries it.
  local version = AppVersion()
  version.Major, version.Minor, version.Patch = 1, 0, 0
  version.Text1 = "sample"
  LoginManager.SetAppVersion(version)
  AppLog.Notice("scripts: the sign-in reports version " .. version:ToDotted())
  -- The version the scripts were written for: the same record unless the build moved on.
  local written = AppVersion()
  written.Major, written.Minor, written.Patch, written.Text1 = 1, 0, 0, "sample"
  AppLog.Notice("scripts: the client is " .. version:Format() .. " (" .. version:ToPrefixedDotted() .. ", " ..
    (version:Equals(written) and "as" or "not") .. " the scripts' " .. written:ToText() .. ")")
  LobbySession.Connect()
end


-- The battle start data comes through the battle client's script forward.
local ok, err = pcall(BattleClient.SetScriptForward, Match.OnBattleForward)
if not ok then AppLog.Notice("scripts: no battle start hand-over: " .. tostring(err)) end

-- The battle's entry list (223) goes to the team registry, which keeps it for the match's pages.
local function KeepEntryList(_, list)
  if not list then return end
  TeamRegistry.KeepEntryList(list)
  AppLog.Notice("scripts: the team registry keeps the battle's entry list of " ..
    TeamRegistry.GetEntryListCount() .. " entries (message " .. list:Id() .. " " .. list:Name() ..
    ", " .. #list:ToString() .. " characters as text)")
end
local kept, why = pcall(BattleClient.SetHandler, 223, KeepEntryList)
if not kept then AppLog.Notice("scripts: no entry list handler: " .. tostring(why)) end

-- A 99 is kept as the two values its conversion gives, the latest one.
local function KeepValues99(_, message)
  if not message then return end
  local values = Battle.Convert99(message)
  Boot.values99 = values
  AppLog.Notice("scripts: kept the values " .. values.Field2 .. " and " .. values.Field4 .. " of message 99")
end
local kept99, why99 = pcall(BattleClient.SetHandler, 99, KeepValues99)
if not kept99 then AppLog.Notice("scripts: no handler of 99: " .. tostring(why99)) end
-- The battle's team entries (2031) go to the team registry, which files each player on its side.
local function TakeTeamEntries(_, entries)
  if not entries then return end
  local taken = TeamRegistry.ApplyBattleEntries(entries)
  if taken < 0 then
    AppLog.Notice("scripts: team entries came with no battle running; not taken")
    return
  end
  AppLog.Notice("scripts: the team registry took " .. taken .. " battle entries (message " .. entries:Id() ..
    "), " .. TeamRegistry.Count() .. " players on its two sides")
end
local took, whyNot = pcall(BattleClient.SetHandler, 2031, TakeTeamEntries)
if not took then AppLog.Notice("scripts: no team entries handler: " .. tostring(whyNot)) end
