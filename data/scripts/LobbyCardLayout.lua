-- The lobby card's own layout, done by the scripts once its prefab is in the
-- layer: its parts are found by name and path, the clock goes under the
-- details, the preview is turned to face the player, a fresh-news badge is
-- copied from the connection icon, and the whole card goes onto the
-- interface's layer. One line says what the card holds afterwards.

local LobbyCardLayout = {
  InterfaceLayer = 5,
  ClockGap = 4,
  BadgeName = "NewsBadge",
  say = function(text) AppLog.Notice(text) end,
}

local function Names(transform)
  local names = {}
  for i = 0, transform.childCount - 1 do names[#names + 1] = transform:GetChild(i).gameObject.name end
  return table.concat(names, ", ")
end

local Count = require("Tables").Count

-- The clock sits a small gap below the details, as wide as they are.
function LobbyCardLayout:PlaceClock(root)
  local details = ComponentUtil.GetRequiredChild(root, "Details")
  local clock = ComponentUtil.GetRequiredChild(root, "Clock")
  if not details or not clock then return "no clock" end
  local at, size = details.anchoredPosition, details.sizeDelta
  clock.anchoredPosition = Vector2(at.x, at.y - size.y - self.ClockGap)
  clock.sizeDelta = Vector2(size.x, clock.sizeDelta.y)
  local placed = clock.anchoredPosition
  return string.format("clock at %d/%d", math.floor(placed.x), math.floor(placed.y))
end

-- The preview stands square to the card, at its own scale, however its
-- prefab left it (a turned preview would show the character mirrored).
function LobbyCardLayout:SquarePreview(root)
  local preview = TransformUtil.FindDeep(root, "Preview")
  if not preview then return "no preview" end
  local was = preview.localRotation.eulerAngles
  preview.localRotation = Quaternion.Euler(0, 0, 0)
  preview.localScale = Vector3(1, 1, 1)
  preview.localPosition = Vector3(preview.localPosition.x, preview.localPosition.y, 0)
  local now, q, identity = preview.localRotation.eulerAngles, preview.localRotation, Quaternion.Identity()
  local square = ScriptUtil.ApproxEqual2(q.w, q.y, identity.w, identity.y) and ScriptUtil.ApproxEqual3(now.x, now.y, now.z, 0, 0, 0)
  local turned = not ScriptUtil.ApproxEqual3(was.x, was.y, was.z, now.x, now.y, now.z)
  return "preview " .. (square and "square" or "turned") .. (turned and " (was turned)" or "")
end

-- The news badge: a copy of the connection icon under the card, reset to the
-- card's origin, then moved beside the icon; hidden until there is news.
function LobbyCardLayout:MakeBadge(root)
  local icon = TransformUtil.FindContaining(root, "Connect")
  if not icon then return "no badge" end
  local badge = TransformUtil.InstantiateNamed(icon, root, self.BadgeName)
  if not badge then return "no badge" end
  badge:SetParent(root, false)
  TransformUtil.SetParentAndReset(badge, root)
  badge.gameObject.layer = self.InterfaceLayer
  TransformUtil.ResetLocal(badge)
  local rect = ComponentUtil.GetRequiredChild(root, self.BadgeName)
  if rect then rect.anchoredPosition = Vector2(-70, -20) end
  GameObjectUtil.SetActiveIfChanged(badge.gameObject, false)
  return string.format("badge %s (child %d, %s)", badge.gameObject.name, badge:GetSiblingIndex(),
    badge.gameObject.activeSelf and "shown" or "hidden")
end

function LobbyCardLayout:Arrange(object)
  if not object then return end
  local root = object.transform
  local before, names = root.childCount, Names(root)
  local content = root:Find("Regions/Viewport/Content")
  local preview = ComponentUtil.FindChildObject(root, "Preview")
  local name = TransformUtil.FindChildComponent(root, "Name", "Text")
  local clock = self:PlaceClock(root)
  local turned = self:SquarePreview(root)
  local badge = self:MakeBadge(root)
  GameObjectUtil.SetLayerRecursively(object, self.InterfaceLayer)
  local onLayer = GameObjectUtil.HasLayer(object, self.InterfaceLayer) and
    GameObjectUtil.IsInLayerMask(preview or object, 1 << self.InterfaceLayer)
  local parts = TransformUtil.BuildNameIndex(root, { content })
  Log.Info(object, "lobby card laid out")
  Log.InfoConcat("lobby card parts", names)
  self.say(string.format("scripts: the lobby card's layout: %d parts (%s), the regions' content %s, its name %s; " ..
    "%s, %s, %s; on layer %d %s, %d named part(s) indexed", before, names, content and "found" or "missing",
    name and "a text" or "missing", clock, turned, badge, object.layer, onLayer and "throughout" or "in part",
    Count(parts)))
  self:Footer(root, 0)
end

-- The card's footer: when the sample season ends (the seasons page's last
-- season) and how long is left, the last entry time, the daily reset, and the
-- player's name clamped to the footer's width, through the script log.
LobbyCardLayout.SeasonEnd = "2024-9-1 0:0:0"
LobbyCardLayout.SeasonStartDay = 45352  -- the season table's start, a spreadsheet day
LobbyCardLayout.ResetHour = 4
LobbyCardLayout.FooterWidth = 8
LobbyCardLayout.NewsFlag = 2

function LobbyCardLayout:Footer(root, flags)
  local ends = ScriptUtil.ParseToUnixSeconds(self.SeasonEnd)
  local date = ScriptUtil.FromUnixSeconds(ends)
  local again = ScriptUtil.ToUnixSeconds(DateTime(date.Year, date.Month, date.Day, date.Hour, date.Minute, date.Second))
  local day = ScriptUtil.ToUnixSeconds(DateTime(date.Year, date.Month, date.Day))
  local left = ends - ScriptUtil.NowUnixSeconds()
  local remaining = left > 0 and ScriptUtil.FormatDaysHours(left, "{0} d {1} h") or "none"
  local week = 7 * 86400
  local weekly = ScriptUtil.FormatDaysHours(week - ScriptUtil.NowUnixSeconds() % week, "{0} d {1} h")
  local starts = ScriptUtil.FormatLocalDate(ScriptUtil.SerialDayToUnixSeconds(self.SeasonStartDay))
  local name = PlayerData.GetName() or ""
  local clamped = ScriptUtil.ClampWidth(name, self.FooterWidth)
  local nameObject = ComponentUtil.FindChildObject(root, "Name")
  local fitted = nameObject and ScriptUtil.FitToText(nameObject) or Vector2(0, 0)
  Log.Info("lobby card footer: season end {0}", ends)
  Log.InfoFormat("lobby card footer: {0} to the weekly reset", weekly)
  Log.Notice(string.format("scripts: the lobby card's footer: the season ran %s to %s (%04d-%02d-%02d, read back %s, " ..
    "the day %s), %s left, last entry %s; the weekly reset in %s, the daily reset at %d:00 in %s (server %s, device %s); name '%s' fits %s " ..
    "(its text %s); news %s, scale %s; log level %d, %d tag prefix(es)",
    starts, ScriptUtil.FormatLocalDate(ends, "{0}-{1:D2}-{2:D2}"), date.Year, date.Month, date.Day,
    again == ends and "the same" or "different", day == ends and "starts it" or "does not start it", remaining,
    ScriptUtil.FormatDateMinusTime(date, 0, 30, 0), weekly, self.ResetHour, ScriptUtil.FormatTimeUntilHour(self.ResetHour),
    ScriptUtil.FormatServerNow("HH:mm"), ScriptUtil.FormatNow("HH:mm") ~= "" and "set" or "unset", clamped,
    clamped == name and "whole" or "clamped", ScriptUtil.IsNearZero(fitted.x) and "not yet set" or "sized",
    ScriptUtil.HasBit(flags or 0, self.NewsFlag) and "flagged" or "none",
    ScriptUtil.ApproxEqual(ScriptUtil.DeviceScaleValue(), 1, 0.001) and "1" or "device",
    Log.level, #(Log.tagPrefixes or {})))
end

return LobbyCardLayout
