-- The lobby card's network status: the scripts keep the lobby link's
-- latency (the keep-alives' measure) in the link state, a ping source on the
-- card's connection icon reads it from there every few seconds, and the icon
-- shows each value. Read out once the card goes away for the match.

local NetworkStatus = { say = function(text) AppLog.Notice(text) end, state = nil, LobbyKind = 1, WebKind = 4 }

function NetworkStatus:Open(object)
  LobbyLinkState.SetPing(LobbyLatency.GetLatency())
  self.icon = NetworkQualityIcon.Get(object)
  self.source = PingSource.Get(object)
  self.source.sourceKind = self.LobbyKind
  self.values, self.levels = {}, {}
  self.token = self.source.changed:AddListener(function(ms)
    self.icon:SetPing(ms)
    self.values[#self.values + 1] = ms
    self.levels[#self.levels + 1] = self.icon.level
    self.onWifi = self.icon.onWifi
  end)
  self.source:Refresh()
  -- Beside it, the update server's latency, measured by a web probe of its root address.
  local update = UpdateState and UpdateState.GetRootAddressHost() or ""
  if update ~= "" and object.transform.parent then
    self.web = PingSource.Get(object.transform.parent.gameObject)
    self.web.sourceKind = self.WebKind
    self.webValues = {}
    self.webToken = self.web.changed:AddListener(function(ms) self.webValues[#self.webValues + 1] = ms end)
    self.web.host = update
  end
  self.state = "open"
end

function NetworkStatus:CloseWeb()
  if not self.web then return "" end
  self.web:StopPing()
  self.web.changed:RemoveListener(self.webToken)
  local shown = #self.webValues > 0 and (self.webValues[#self.webValues] .. " ms") or "no answer yet"
  return string.format("; the update server's web probe of %s read %s after %d probe(s)", self.web.host, shown, #self.webValues)
end

-- object: the card's connection icon while the card is open; closing: the card goes this frame.
function NetworkStatus:Tick(object, closing)
  if self.state == "done" or not object or not PingSource or not LobbyLinkState then return end
  if self.state == nil then self:Open(object) end
  LobbyLinkState.SetPing(LobbyLatency.GetLatency())
  if not closing then return end
  local listeners = self.source.changed:Count()
  self.source.changed:RemoveListener(self.token)
  local shown = {}
  for i, ms in ipairs(self.values) do shown[#shown + 1] = string.format("%d ms (level %d)", ms, self.levels[i]) end
  self.say(string.format("scripts: the lobby card's network status showed %d value(s) of the lobby link: %s; %s, its source at %d ms (listeners %d, then %d)%s",
    #self.values, table.concat(shown, ", "), self.onWifi and "on Wi-Fi" or "on a carrier network", self.source.value,
    listeners, self.source.changed:Count(), self:CloseWeb()))
  self.state = "done"
end

return NetworkStatus
