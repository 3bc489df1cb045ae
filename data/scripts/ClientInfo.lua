-- The device values the sign-in report and the battle login carry: the
-- scripts fill the player data's twelve device texts and the two login
-- texts from the SDK's device facts before the sign-in, and read them back.
-- Identifiers of the device or the player (advertising ids, vendor ids)
-- are never put in: the record goes to the lobby as it is.

local ClientInfo = { say = function(text) AppLog.Notice(text) end, filled = false }

-- The record's texts in their order; the last ones keep the default text.
ClientInfo.Facts = {
  "sysinfo_model", "sysinfo_os_version", "sysinfo_app_version_name", "sysinfo_app_version_code",
  "sysinfo_language", "sysinfo_country", "sysinfo_time_zone", "sysinfo_machine", "os",
}

local function Text(value)
  if value == nil then return nil end
  local text = tostring(value)
  return text ~= "" and text or nil
end

function ClientInfo:Fill(sdk)
  if self.filled or not PlayerData or not sdk then return end
  self.filled = true
  local slots = #PlayerData.GetClientInfo()
  for index, name in ipairs(self.Facts) do
    local fn = sdk[name]
    local ok, value = pcall(function() return fn and fn() end)
    local text = ok and Text(value)
    if text and index <= slots then PlayerData.SetClientInfo(index - 1, text) end
  end
  local screen = sdk.sysinfo_screen_size and sdk.sysinfo_screen_size()
  if screen and #self.Facts < slots then
    PlayerData.SetClientInfo(#self.Facts, string.format("%dx%d", screen.width or 0, screen.height or 0))
  end
  -- The login texts: the distribution channel and the network kind.
  PlayerData.SetField("LoginText1", Text(sdk.sysinfo_ds_channel_id and sdk.sysinfo_ds_channel_id()) or "default")
  PlayerData.SetField("LoginText2", "network " .. tostring(sdk.sysinfo_network_type and sdk.sysinfo_network_type() or 0))
  self:Show()
end

-- What the sign-in will send, read back from the player data.
function ClientInfo:Show()
  local texts = PlayerData.GetClientInfo() or {}
  self.say(string.format("scripts: the sign-in carries the device values %s; login texts '%s', '%s', '%s'",
    table.concat(texts, "/"), tostring(PlayerData.GetField("LoginText1")), tostring(PlayerData.GetField("LoginText2")),
    tostring(PlayerData.GetField("LoginText3"))))
end

return ClientInfo
