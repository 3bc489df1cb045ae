-- Second boot chunk: the per-frame function and the tables the game calls.

-- The interface layers: dialogs on 10, hidden preloaded prefabs on -100.
local interface = UIRoot and UIRoot.GetInstance()
if interface then
  for _, id in ipairs({-100, 0, 1, 2, 3, 4, 5, 6, 10}) do interface:CreateLayer(id, "Layer" .. id, true, true) end
end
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

-- The session code's callbacks: the game flow's hand-over, named events and view commands.
function OnGameFlow(arg)
  Boot.lastFlowEvent = type(arg) == "table" and arg[1] or arg
end

function OpenView(key, layer, args)
  Boot.lastView = key
end

function Dispatch(name, values)
  Boot.lastDispatch = name
end

function SendViewCommand(key, name, values)
  Boot.lastViewCommand = key
end

AppLog.Notice("scripts: main chunk ran")
