-- Binding chunk: runs once the lobby state is entered.
NetHandler = {
  OnMessage = function(message)
    Boot.lastMessage = message
  end,
}

AppLog.Notice("scripts: bound in the lobby")
