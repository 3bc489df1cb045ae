-- Second boot chunk: the per-frame function and the tables the game calls.
function Tick()
  Boot.ticks = Boot.ticks + 1
end

-- Application events by name (see the client's script event list).
ScriptEvents = {
  OnAppEvent = function(name)
    Boot.lastEvent = name
    return true
  end,
  OnAppEventB = function(name) return true end,
  OnAppEventWith = function(name, value) return true end,
  OnAppSignal = function() return true end,
}

ScriptNotify = {
  OnNotice = function(name)
    Boot.lastNotice = name
    return true
  end,
  OnNoticeWith = function(name, a, b, c) return true end,
}

AppLog.Notice("scripts: main chunk ran")
