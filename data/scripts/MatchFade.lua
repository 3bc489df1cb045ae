-- The screen goes black as the match starts and clears over a moment while
-- the battle comes in: the fade view is opened with its flag and duration, and
-- closed once the battle's loading has begun.

local MatchFade = { say = function(text) AppLog.Notice(text) end, View = 5, Layer = 6, Seconds = 0.6 }

function MatchFade:Tick(started, loading)
  if self.state == nil and started then
    Views.Open(self.View, self.Layer, true, self.Seconds)
    self.state = "fading"
    self.say(string.format("scripts: the match starts behind a fade of %.1f s", self.Seconds))
  elseif self.state == "fading" and loading then
    -- A flag of false hides what is left of the fade before the view goes.
    Views.Open(self.View, self.Layer, false)
    Views.Close(self.View)
    self.state = "done"
    Log.Info("match fade: cleared for the battle's loading")
    self.say("scripts: the fade is cleared for the battle's loading")
  end
end

return MatchFade
