-- The match's result card, a screen the scripts make: preloaded (hidden)
-- while the battle runs, taken and put in its layer once the match result
-- pages show the score, filled with the result and the player, and its share
-- button given the text it copies; it hides while another view is on top of
-- the pages and goes when they close.

local ResultCard = { say = function(text) AppLog.Notice(text) end, Prefab = "ResultCardView", Layer = 2,
  PagesName = "MatchResultView" }

function ResultCard:Preload(root)
  root:PreloadView("prefabs", "ui", self.Prefab)
  self.preloaded = true
end

function ResultCard:Open(root)
  local object = root:TakeOrLoadPrefab("prefabs", "ui", self.Prefab)
  if not object then
    self.say("scripts: the result card cannot be made")
    self.state = "done"
    return
  end
  root:AddToLayer(object, self.Layer)
  local ui = {}
  object:GetComponent("ScriptEventRelay"):ExportToTable(ui, ExportChildTable)
  local own, other = TeamRegistry.GetOwnScore(), TeamRegistry.GetOtherScore()
  local won, drawn = TeamRegistry.IsAhead(), own == other
  ui.refs.Title.text = string.format("%s %d:%d", won and "Won" or (drawn and "Drawn" or "Lost"), own, other)
  ui.refs.Player.text = PlayerData.GetName() or ""
  CopyTextOnClick.Get(ui.refs.Share):SetText(string.format("%s %s %d:%d in Kestrel", ui.refs.Player.text,
    won and "won" or (drawn and "drew" or "lost"), own, other))
  self.object, self.state, self.shareText, self.shareButton = object, "open", ui.refs.ShareText.text, ui.refs.Share
  -- The card shows while the result pages are the top view.
  NamedSwitchRegistry.GetInstance():Register(self.PagesName, function(on) self:OnPagesOnTop(on) end)
  self.say(string.format("scripts: the result card shows '%s' for %s (%s), its share button copies '%s'; the top view is %s",
    ui.refs.Title.text, ui.refs.Player.text, self.preloaded and "preloaded" or "loaded now", ui.refs.ShareText.text,
    tostring(root:GetTopViewName())))
  self:TapShare(ui.refs.Share)
end

-- The player taps the share button: its line goes to the clipboard, and the card hears it copied.
function ResultCard:TapShare(button)
  local copy = CopyTextOnClick.Get(button)
  local heard = {}
  local token = copy.Copied:AddListener(function(text) heard[#heard + 1] = text end)
  local tapped = Views.TapWithFinger(button)
  local listening = copy.Copied:Count()
  copy.Copied:RemoveListener(token)
  self.say(string.format("scripts: the player %s the result card's share button: copied %d time(s), the last '%s'; listeners %d, then %d",
    tapped and "tapped" or "could not tap", #heard, heard[#heard] or "", listening, copy.Copied:Count()))
end

function ResultCard:OnPagesOnTop(on)
  if not self.object then return end
  ScriptApi.SetShownByScale(self.object.transform, on)
  self.say("scripts: the result card " .. (on and "shows again: the result pages are on top" or "hides: another view is on top"))
end

-- battle: the running battle's key (a new one each battle); pagesUp: the result pages are visible.
function ResultCard:Tick(battle, pagesUp)
  -- The root only where a step needs it: asking for it made a new handle every frame.
  local waiting = self.state == "waiting" and pagesUp
  local closing = self.state == "open" and not pagesUp
  if not (battle and battle ~= self.battle) and not waiting and not closing then return end
  local root = UIRoot.GetInstance()
  if not root then return end
  if battle and battle ~= self.battle then
    self.battle, self.state = battle, "waiting"
    self:Preload(root)
  end
  if self.state == "waiting" and pagesUp and TeamRegistry.IsLoaded() then
    self:Open(root)
  elseif self.state == "open" and not pagesUp then
    NamedSwitchRegistry.GetInstance():Unregister(self.PagesName)
    ScriptApi.DestroyObject(self.object)
    self.object, self.state, self.preloaded = nil, "done", false
    self.say("scripts: the result card closed with the result pages")
  end
end

return ResultCard
