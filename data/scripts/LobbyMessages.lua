-- A lobby message is lent to its listeners only while they run (the receive
-- pool takes it back), so what the match screen keeps of the match's result
-- is its own copy, decoded from the lent message's bytes; a fresh message
-- takes the result's record for the pages and is cleared once they have it.

local LobbyMessages = { say = function(text) AppLog.Notice(text) end }

function LobbyMessages:KeepResult(message)
  local bytes = message:Encode()
  local copy = Lobby.Lobby1032Request.Decode(bytes)
  local pages = Lobby.New("Lobby1032Request")
  local record = message:GetField0()
  if record and pages then pages:SetField0(record) end
  local held = pages and pages:HasField0()
  if pages then pages:Clear() end
  self.kept = copy
  self.say(string.format("scripts: the match screen keeps its own copy of the lobby's result (%d bytes, its text %s " ..
    "the lent one's; the pages' message %s the record, then cleared: %s)", #bytes,
    copy:ToString() == message:ToString() and "the same as" or "unlike", held and "took" or "did not take",
    (pages and not pages:HasField0()) and "empty" or "not empty"))
  return copy
end

return LobbyMessages
