-- The lobby's small asks that the scripts send on their own once signed in:
-- the room number request (1002), the two rotating table requests (1012),
-- the numbered query (419), a report to the lobby (301), the sign-in's own
-- text (112) and value (109) and the event switches (144), and keeps what it asked with the player's entries. Only a run that
-- asks for them (the host's road sets the flag) sends them.

local LobbyAsks = { state = "waiting", Room = 7, Query = 42, ReportId = 9, ReportCodes = { 4, 1 },
  ReportText = "stuck behind the wall", QueryKey = "LobbyAsksQuery", Group = "LobbyAsks",
  SignInText = "lobby-tour", SignInValue = 3, NamedValue = "RewardTrackOption" }

function LobbyAsks:Tick(signedIn)
  if self.state ~= "waiting" or not signedIn or not LobbyRequests then return end
  self.state = "done"
  self:Keep(PlayerData.GetPlayerId())
  -- Zero leaves the number out; the region always goes with it.
  LobbyRequests.Send1002(0)
  LobbyRequests.Send1002(self.Room)
  LobbyRequests.Send419(0)
  LobbyRequests.Send419(self.Query)
  for _, code in ipairs(self.ReportCodes) do LobbyRequests.Send301(self.ReportId, code, self.ReportText) end
  -- One position walks both tables.
  local before = LobbyRequests.Rotation1012()
  for _, kind in ipairs({ 1, 1, 2, 1, 2, 2, 1 }) do LobbyRequests.Send1012(kind) end
  self:CountLadder()
  self:SignInAsks()
  if Wardrobe and Wardrobe.PaintLoadouts and SkinLoadoutManager then Wardrobe.PaintLoadouts() end
  AppLog.Notice(string.format("scripts: the lobby asks went out: 2 room, 2 query, %d report and 7 table request(s); the table position went from %d to %d",
    #self.ReportCodes, before, LobbyRequests.Rotation1012()))
end

-- The ladder's badge counted again on the player's ask: the steps the player's progress reached, not yet
-- claimed, whose configuration lists rewards and extras.
function LobbyAsks:CountLadder()
  if not LadderRewardTracker or not RedDotTree then return end
  local ladder = LadderRewardTracker.GetInstance()
  -- The ladder's standing on the lobby comes back to the scripts through the tracker.
  LobbyRequests.Send118(1)
  ladder:Refresh()
  AppLog.Notice(string.format("scripts: the ladder's badge counts %d step(s) to claim",
    RedDotTree.GetInstance():GetCount(LadderRewardTracker.LadderRoot)))
end

-- The sign-in's small sends: a text, and a value that goes only when it differs from the player's
-- current one (0 here, so the first is held back); the sign-in's named value is taken once.
function LobbyAsks:SignInAsks()
  if not LoginManager then return end
  LoginManager.Send112(self.SignInText)
  LoginManager.Send109(0)
  LoginManager.Send109(self.SignInValue)
  -- Which of the scripts' events the lobby wants to hear of; its answer sets the switches.
  if LobbyRequests then LobbyRequests.Send144() end
  local taken, again = LoginManager.TakeValue(self.NamedValue), LoginManager.TakeValue(self.NamedValue)
  AppLog.Notice(string.format("scripts: the sign-in's asks: text '%s' and value %d sent (0 held back); its named value %s taken: %s, then %s; the guide key allowed: %s",
    self.SignInText, self.SignInValue, self.NamedValue, tostring(taken), tostring(again), tostring(LoginManager.CheckKey("Guide"))))
end

-- What was asked stays with the player's entries in the data registry: the
-- query under a key of its own, the room in a group of its own; read back
-- through the entries as the player page reads them.
function LobbyAsks:Keep(id)
  KeyValueEntry.Update(id, self.QueryKey, self.Query)
  GroupTableEntry.Update(id, self.Group, "Room", self.Room)
  local keyed, group, entry = KeyValueEntry.Get(id), GroupTableEntry.GetGroup(id, self.Group), PlayerEntry.Get(id)
  AppLog.Notice(string.format("scripts: the lobby asks are kept for player %d: query %d, room %d; the entry's values %d/%d/%d",
    entry and entry.PlayerId or -1, keyed and keyed:TryGet(self.QueryKey) or -1, group and group:Get("Room") or -1,
    entry and entry.Value1 or -1, entry and entry.Value2 or -1, entry and entry.Value13 or -1))
end

return LobbyAsks
