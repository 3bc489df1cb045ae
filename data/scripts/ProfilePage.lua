-- The lobby's profile page, up from the sign-in until the match is assigned:
-- the player's record values, its currencies (the record's wallet group, by number, as
-- the player data and the registry's group entry hold them) and the
-- registry entry's details. While up it follows the player data's changes
-- (the lobby's later pushes) and shows the values again; it stops listening
-- when it closes. Beside it the player's portrait shows the picture that the
-- update server keeps for the player, in the portrait frame; only a run whose
-- update reached that server asks for it.

local ProfilePage = { say = function(text) AppLog.Notice(text) end, state = nil, Wallet = "wallet", Credits = "1",
  refreshes = 0, PicturePath = "/pictures/player-%d.png", ValueKind = 1,
  EntryEvent = 100001, Chart = "ProfileChart", ChartLayer = 2, ChartScale = 10 }

function ProfilePage:ShowPortrait(id)
  local root = UIRoot and UIRoot.GetInstance()
  local update = UpdateState and UpdateState.GetInstance()
  if not (root and update and update.ServerVersion and IconDisplayLoader) then return end
  self.portrait = ScriptApi.CreateRectChild(root.transform, -40, -40, 1, 1, 64, 64, 1, 1, 0, 0, 0)
  self.pictureUrl = "http://" .. UpdateState.GetRootAddressHost() .. string.format(self.PicturePath, id)
  IconDisplayLoader.Instance():Request(0, 0, self.portrait.transform, nil, self.pictureUrl)
end

local function PictureShown(frame)
  local picture = frame and frame.transform:Find("IconDisplay/Picture")
  local image = picture and picture.gameObject:GetComponent("RawImage")
  return image and image.enabled or false
end

-- Once the portrait shows, the page also shows it in a larger frame: the same picture, which the
-- loader now keeps on the disk.
function ProfilePage:EnlargePortrait()
  if not self.portrait or self.enlarged or not PictureShown(self.portrait) then return end
  local root = UIRoot.GetInstance()
  self.enlarged = ScriptApi.CreateRectChild(root.transform, 0, 0, 0.5, 0.5, 256, 256, 0.5, 0.5, 0, 0, 0)
  IconDisplayLoader.Instance():Request(0, 0, self.enlarged.transform, nil, self.pictureUrl)
end

-- What the portrait shows when the page closes; the portrait goes with the page.
function ProfilePage:PortraitText()
  if not self.portrait then return "no portrait (the update did not reach its server)" end
  local text = string.format("the portrait's picture from %s %s", self.pictureUrl,
    PictureShown(self.portrait) and "shown" or "not shown")
  if self.enlarged then
    text = text .. "; its larger frame " .. (PictureShown(self.enlarged) and "shown" or "not shown")
    ScriptApi.DestroyOwner(self.enlarged)
    self.enlarged = nil
  end
  ScriptApi.DestroyOwner(self.portrait)
  self.portrait = nil
  return text
end

-- Below the values, a radar chart of five of them (each out of ChartScale), drawn by the chart's own graphic.
function ProfilePage:ShowChart()
  local root = UIRoot and UIRoot.GetInstance()
  if not (root and RadarChart) then return end
  root:LoadViewPrefab("prefabs", "ui", self.Chart, self.ChartLayer, function(object)
    self.chartObject = object
    self.chart = {}
    object:GetComponent("ScriptEventRelay"):ExportToTable(self.chart, ExportChildTable)
    local chart = RadarChart.Get(self.chart.refs.Chart)
    local values = { PlayerData.GetValue1(), PlayerData.GetValue2(), PlayerData.GetValue4(), PlayerData.GetValue11(),
      PlayerData.GetStoredValueA() }
    for i, value in ipairs(values) do chart:SetValue(i - 1, value / self.ChartScale) end
  end)
end

-- The chart's labels as it shows them; the chart goes with the page.
function ProfilePage:ChartText()
  if not self.chartObject then return "no chart" end
  local refs = self.chart.refs
  local shown = {}
  for i = 0, 4 do shown[#shown + 1] = refs["L" .. i].text end
  ScriptApi.DestroyObject(self.chartObject)
  self.chartObject = nil
  return "its chart read " .. table.concat(shown, "/")
end

local function Pairs(map)
  local out = {}
  for key, value in pairs(map or {}) do out[#out + 1] = string.format("%s: %d", key, value) end
  table.sort(out)
  return out
end

function ProfilePage:Open()
  local id = PlayerData.GetPlayerId()
  local wallet = Pairs(PlayerData.CopyGroup(self.Wallet))
  local group = GroupTableEntry.GetGroup(id, self.Wallet)
  local entry = PlayerEntry.Get(id)
  local detail = entry and entry.Detail
  self.say(string.format(
    "scripts: the profile page shows %s: values %d/%d, value 4 %d, text 9 '%s', value 11 %d, stored values %d/%d; currencies %d (%s; the registry's group '%s' holds %d); the entry's detail %s",
    PlayerData.GetName(), PlayerData.GetValue1(), PlayerData.GetValue2(), PlayerData.GetValue4(), PlayerData.GetText9(), PlayerData.GetValue11(), PlayerData.GetStoredValueA(),
    PlayerData.GetStoredValueB(), #wallet, table.concat(wallet, ", "), group and group.Name or "none", #Pairs(group and group.Values),
    detail and string.format("value 4 %d, value 11 %d", detail.Value4, detail.Value11) or "none"))
  self.listener = function() self:Refresh() end
  PlayerData.AddChanged(self.listener)
  self:ShowPortrait(id)
  self:ShowChart()
  -- Value 11 is not in the record: the page asks the lobby for it and shows
  -- it as the player's registry entry takes it (after the player data).
  self.id = id
  self.onEntry = function() self:EntryChanged() end
  ChangeNotifier.Subscribe(id, self.EntryEvent, self.onEntry)
  if LobbyRequests then LobbyRequests.Send130(self.ValueKind) end
end

function ProfilePage:EntryChanged()
  local entry = PlayerEntry.Get(self.id)
  local value = entry and entry.Detail and entry.Detail.Value11 or 0
  if self.value11 or value == 0 then return end
  self.value11 = value
  self.say(string.format("scripts: the profile page shows the lobby's value 11: %d (the player data's %d)", value,
    PlayerData.GetValue11()))
end

function ProfilePage:Refresh()
  self.refreshes = self.refreshes + 1
  self.say(string.format("scripts: the profile page shows the player's changed values %d/%d", PlayerData.GetValue1(), PlayerData.GetValue2()))
end

function ProfilePage:Close()
  PlayerData.RemoveChanged(self.listener)
  ChangeNotifier.Unsubscribe(self.id, self.EntryEvent, self.onEntry)
  self.say(string.format("scripts: the profile page closes for the match after %d refresh(es) (values %d/%d, credits %d); %s; %s",
    self.refreshes, PlayerData.GetValue1(), PlayerData.GetValue2(), PlayerData.GetGroupValue(self.Wallet, self.Credits),
    self:PortraitText(), self:ChartText()))
  -- The lobby's icons still loading are not needed in the match: they are dropped.
  if IconDisplayLoader then
    local loader = IconDisplayLoader.Instance()
    local pending = loader.pendingCount
    loader:Clear()
    self.say(string.format("scripts: the lobby's icon loads are dropped for the match (%d pending, %d after)", pending,
      loader.pendingCount))
  end
end

function ProfilePage:Tick()
  if not (PlayerData and GroupTableEntry and CurrentObjectHolder) then return end
  if self.state == nil and PlayerData.GetPlayerId() ~= 0 and not PlayerData.IsNameMissing() then
    self.state = "open"
    self:Open()
    return
  end
  if self.state == "open" and not self.enlarged then self:EnlargePortrait() end
  if self.state == "open" and CurrentObjectHolder.HasReport() then
    self.state = "done"
    self:Close()
  elseif self.state == "open" and self.chartObject and BattleSession and BattleSession.IsRunning() then
    -- A battle that comes without the match's report takes the screen: the chart makes way for it.
    self.say("scripts: the profile page's chart makes way for the battle; " .. self:ChartText())
  end
end

return ProfilePage
