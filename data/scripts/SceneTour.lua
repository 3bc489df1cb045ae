-- The scene flow's round that the scripts take the player on once signed in,
-- on a run that asks for it (the host's road sets the flag): the lobby hands
-- the screen to the idle state, the practice ground is reached through the
-- transition (its cover, its scene and its wait), and the lobby comes back
-- through the transition again. Each arrival is reported once.

local SceneTour = { state = "waiting", Idle = 6, Battle = 5, Lobby = 3, Transition = 1, WaitFrames = 600,
  PracticeSeconds = 30, PracticePass = 9001 }

local function Say(text) AppLog.Notice("scripts: scene tour: " .. text) end

function SceneTour:Tick(signedIn)
  if self.state == "done" or not signedIn or not SceneFlow then return end
  local current = SceneFlow.Current()
  if self.state == "waiting" then
    if not SceneFlow.IsLobby() then return end
    self.state, self.frames = "idle", 0
    SceneFlow.SwitchTo(self.Idle)
    Say("the lobby handed over to the idle state (" .. SceneFlow.Current() .. ")")
  elseif self.state == "idle" then
    self.state = "to battle"
    -- From the idle state the battle scene is reached through the transition.
    SceneFlow.SwitchTo(self.Battle, function() end)
    Say("on the way to the practice ground (state " .. SceneFlow.Current() .. ")")
  elseif self.state == "to battle" then
    if current == self.Transition then return self:Wait("the practice ground") end
    self.state = "battle"
    self:Arrive(current)
  elseif self.state == "battle" then
    if not self.started then return self:Wait("the practice ground's start") end
    self.state = "to lobby"
    ScriptApi.ClearPinnedView()
    ScriptApi.SwitchSceneState3()
    Say("on the way back to the lobby (state " .. SceneFlow.Current() .. ")")
  elseif self.state == "to lobby" then
    if current == self.Transition then return self:Wait("the lobby") end
    self.state = "done"
    -- The lobby scene came again: its name goes back with the flow.
    ScriptApi.SetSceneName(SessionNames.SceneA)
    Say("back in the lobby (state " .. current .. ", the lobby " .. (SceneFlow.IsLobby() and "is" or "is not") ..
      " current, scene " .. tostring(GameApp.GetSceneName()) .. ")")
  end
end

-- The practice ground has no teams of a match; its timer is pinned and an alert starts it.
function SceneTour:Arrive(current)
  ScriptApi.ResetTeamRegistry()
  ScriptApi.RefreshPinnedView(self.PracticeSeconds)
  self.frames = 0
  ScriptApi.ShowAlert("Practice ground", "The targets are up", "Start", function()
    self.started = true
    Say("the player started the practice")
  end)
  Say(string.format("at the practice ground (state %d): values %d/%d, the practice pass %s, the queried view %s",
    current, ScriptApi.GetPlayerValueA(), ScriptApi.GetPlayerValueB(),
    ScriptApi.IsOwnItemActive(self.PracticePass) and "active" or "not active",
    ScriptApi.IsQueriedViewVisible() and "shown" or "not shown"))
end

-- A transition that never ends must not hold the run.
function SceneTour:Wait(where)
  self.frames = self.frames + 1
  if self.frames < self.WaitFrames then return end
  self.state = "done"
  Say("the transition to " .. where .. " never ended")
end

return SceneTour
