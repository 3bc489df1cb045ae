-- The lobby's small asks that the scripts send on their own once signed in:
-- the room number request (1002), the two rotating table requests (1012),
-- the numbered query (419) and a report to the lobby (301). Only a run that
-- asks for them (the host's road sets the flag) sends them.

local LobbyAsks = { state = "waiting", Room = 7, Query = 42, ReportId = 9, ReportCodes = { 4, 1 },
  ReportText = "stuck behind the wall" }

function LobbyAsks:Tick(signedIn)
  if self.state ~= "waiting" or not signedIn or not LobbyRequests then return end
  self.state = "done"
  -- Zero leaves the number out; the region always goes with it.
  LobbyRequests.Send1002(0)
  LobbyRequests.Send1002(self.Room)
  LobbyRequests.Send419(0)
  LobbyRequests.Send419(self.Query)
  for _, code in ipairs(self.ReportCodes) do LobbyRequests.Send301(self.ReportId, code, self.ReportText) end
  -- One position walks both tables.
  local before = LobbyRequests.Rotation1012()
  for _, kind in ipairs({ 1, 1, 2, 1, 2, 2, 1 }) do LobbyRequests.Send1012(kind) end
  AppLog.Notice(string.format("scripts: the lobby asks went out: 2 room, 2 query, %d report and 7 table request(s); the table position went from %d to %d",
    #self.ReportCodes, before, LobbyRequests.Rotation1012()))
end

return LobbyAsks
