-- The settings' interface-layout page: it shows the layout in use (its
-- scheme, whether the custom layout is on and holds values), then the player
-- moves to another scheme, makes a layout for it (one battle control
-- smaller, fainter and moved) and saves it on the device; the page reads it
-- back from the scheme's file and shows the control as the battle would,
-- with the custom layout on and off. When the settings close the earlier
-- scheme and switch come back; the saved file stays for that scheme.

local SettingsLayout = { say = function(text) AppLog.Notice(text) end, state = nil, Key = 1 }

local function Shown(value)
  return string.format("alpha %.2f, scale %.2f, offset %g/%g", value.Alpha, value.Scale, value.OffsetX, value.OffsetY)
end

function SettingsLayout:Open()
  self.kept = { scheme = HudLayoutStore.GetScheme(), enabled = HudLayoutStore.IsEnabled() }
  self.say(string.format("scripts: the settings' layout page shows scheme %d, custom layout %s (%s), control %d at %s",
    self.kept.scheme, self.kept.enabled and "on" or "off", HudLayoutStore.HasCustomLayout() and "with values" or "empty",
    self.Key, Shown(HudLayoutStore.Get(self.Key))))
  local scheme = self.kept.scheme == 1 and 2 or 1
  LayoutFiles.SwitchScheme(scheme)
  local layout, value = HudLayoutData.New(), HudLayoutValue.New()
  value.Alpha, value.Scale, value.OffsetX, value.OffsetY = 0.75, 0.8, 24, -12
  layout:Set(self.Key, value)
  local saved = LayoutFiles.Save(layout)
  -- Read back from the device: away to the earlier scheme and back loads the file again.
  LayoutFiles.SwitchScheme(self.kept.scheme)
  LayoutFiles.SwitchScheme(scheme)
  HudLayoutStore.SetEnabled(true)
  local on = HudLayoutStore.Get(self.Key)
  HudLayoutStore.SetEnabled(false)
  local off = HudLayoutStore.Get(self.Key)
  HudLayoutStore.SetEnabled(true)
  self.say(string.format(
    "scripts: the settings' layout page saves scheme %d's layout (%s); read back: %s, control %d at %s (%s), with the custom layout off at %s",
    HudLayoutStore.GetScheme(), saved and "saved" or "not saved", HudLayoutStore.HasCustomLayout() and "a custom layout" or "no custom layout",
    self.Key, Shown(on), on:Equals(value) and "as saved" or "not as saved", Shown(off)))
end

function SettingsLayout:Close()
  LayoutFiles.SwitchScheme(self.kept.scheme)
  HudLayoutStore.SetEnabled(self.kept.enabled)
  self.say(string.format("scripts: the settings closed; layout scheme %d again, custom layout %s (%s)", HudLayoutStore.GetScheme(),
    HudLayoutStore.IsEnabled() and "on" or "off", HudLayoutStore.HasCustomLayout() and "with values" or "empty"))
end

function SettingsLayout:Tick(settingsOpen)
  if not (HudLayoutStore and LayoutFiles and HudLayoutData) then return end
  if self.state == nil and settingsOpen then
    self.state = "open"
    self:Open()
  elseif self.state == "open" and not settingsOpen then
    self.state = "done"
    self:Close()
  end
end

return SettingsLayout
