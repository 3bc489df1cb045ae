-- First boot chunk: the context arrives through BootInit before the main
-- chunk runs.
Boot = { context = nil, ticks = 0 }

function BootInit(context)
  Boot.context = context
  -- The game's delayed calls count from here.
  DelayedCall.Init()
  AppLog.Notice("scripts: boot chunk ran, context received")
end
