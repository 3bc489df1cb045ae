-- The lobby's pages the player looks at once signed in: the player's own
-- page (its data and the lobby's view of it), the reward track page (the
-- server's track, read once it arrives), and on the settings page the region
-- choice (a local setting: saved as it changes, read back, and put back when
-- the settings close), the reminders switch and the about page; the
-- contacts put in the player cache, and the season page. One line each of
-- what the page shows.

local LobbyPages = { say = function(text) AppLog.Notice(text) end }

local function Join(list, show)
  local out = {}
  for _, v in ipairs(list or {}) do out[#out + 1] = show and show(v) or tostring(v) end
  return table.concat(out, ", ")
end

local Count = require("Tables").Count

-- The player page: who the player is, its characters, its record values and
-- what the lobby knows of it (its flags, the server's clock).
LobbyPages.Player = { shown = false }

function LobbyPages.Player:Tick()
  if self.shown or PlayerData.GetPlayerId() == 0 or PlayerData.IsNameMissing() then return end
  self.shown = true
  local flags = PlayerFlagTable.IsLoaded() and "loaded" or "not loaded"
  LobbyPages.say(string.format(
    "scripts: the player page shows %s (player %d): record %d/%d/%d/%d, characters %s (%d permanent), %d keyed value(s), flags %s, server time %s",
    PlayerData.GetName(), PlayerData.GetPlayerId(), PlayerData.GetValue1(), PlayerData.GetValue2(),
    PlayerData.GetValue10(), PlayerData.GetValue13(), Join(PlayerData.GetCharacterIds()),
    #(PlayerData.GetPermanentCharacterIds() or {}), Count(PlayerData.GetKeyedValues()), flags,
    ServerTime.ToLocalDateTimeText()))
  if PlayerEntry and KeyValueEntry and CharacterCollection then self:Registry(PlayerData.GetPlayerId()) end
  self:Profile()
end

-- The player page's profile tab: the rest of the player's record as the
-- sign-in and the lobby's pushes left it.
function LobbyPages.Player:Profile()
  local statistics = PlayerData.CopyGroup(SessionNames and SessionNames.StatisticsSection or "Statistics")
  local triple = PlayerData.GetTriple("Motto")
  LobbyPages.say(string.format(
    "scripts: the player page's profile: values %d/%d, text '%s', extra %d '%s', stored %d/%d, statistics %s (entry 1: %d), named %d, global %d, motto %s, script value %s",
    PlayerData.GetValue4(), PlayerData.GetValue11(), tostring(PlayerData.GetText9()), PlayerData.GetExtraValue(),
    tostring(PlayerData.GetExtraText()), PlayerData.GetStoredValueA(), PlayerData.GetStoredValueB(),
    statistics and (Count(statistics) .. " value(s)") or "none", PlayerData.GetGroupValue("Statistics", "1"),
    PlayerData.GetNamedValue("Guide"), PlayerData.GetGlobalValue(), triple and tostring(triple.Second) or "none",
    tostring(PlayerData.GetField("ScriptLong"))))
end

-- The player page's details come from the data registry's entries of the
-- player: its entry (with the days since the player started), its keyed
-- values and its owned characters.
function LobbyPages.Player:Registry(id)
  local entry, keyed, owned = PlayerEntry.Get(id), KeyValueEntry.Get(id), CharacterCollection.Get(id)
  local values = {}
  for key in pairs(PlayerData.GetKeyedValues() or {}) do
    -- The registry's entry keeps the sign-in's values; later pushes change the player data's.
    values[#values + 1] = string.format("%s %d (at sign-in %d)", key, PlayerData.GetKeyedValue(key), keyed and keyed:TryGet(key) or -1)
  end
  table.sort(values)
  local characters = {}
  for _, character in ipairs(PlayerData.GetCharacterIds() or {}) do
    if owned and owned:Contains(character) then
      characters[#characters + 1] = character .. (owned:IsActive(character) and " active" or " inactive")
    end
  end
  LobbyPages.say(string.format("scripts: the player page's details: entry %s, %d day(s) since the start; keyed %s; owned characters %s (%d of %d active)",
    entry and entry.Name or "none", entry and entry:GetDaysSinceStart() or -1, table.concat(values, ", "),
    table.concat(characters, ", "), owned and owned:CountActive() or 0, owned and owned:Count() or 0))
  self:Windows(id)
end

-- A trial character shows when it may be played; an end of 0 is a character kept for good.
function LobbyPages.Player:Windows(id)
  local windows = {}
  for _, character in ipairs(PlayerData.GetCharacterIds() or {}) do
    local owned = CharacterCollection.GetCharacter(id, character)
    if owned then
      windows[#windows + 1] = string.format("%d from %.0f %s", character, owned.StartTime,
        owned.EndTime > 0 and string.format("until %.0f", owned.EndTime) or "for good")
    end
  end
  local entry = PlayerEntry.Get(id)
  LobbyPages.say(string.format("scripts: the player page's character windows (the player's since %d): %s",
    entry and entry.StartTime or -1, #windows > 0 and table.concat(windows, ", ") or "none"))
end

-- The reward track page: its levels and tasks with their states, once the
-- server's state has been applied.
LobbyPages.Track = { shown = false }

function LobbyPages.Track:Tick()
  if self.shown or not RewardTrackManager.IsReady() then return end
  self.shown = true
  local levels = RewardTrackManager.GetLevels() or {}
  local tasks = RewardTrackManager.GetTasks() or {}
  LobbyPages.say(string.format(
    "scripts: the reward track page shows %d level(s) (%s), %d task(s) (%s); first step to claim %d, %s",
    #levels, Join(levels, function(l) return l.Id .. ":" .. l.State end), #tasks,
    Join(tasks, function(t) return t.Id .. " " .. t.Amount .. "/" .. t.Threshold end),
    RewardTrackManager.FirstClaimableStep(), RewardTrackManager.HasClaimable() and "something to claim" or "nothing to claim"))
  self:SwitchOption()
end

-- The page's option switch: the track shows the option the player chose last
-- (a flag of the player's record); the player picks the other one, which the
-- server stores and confirms into the player's flags.
LobbyPages.Track.OptionKey = "RewardTrackOption"

function LobbyPages.Track:SwitchOption()
  local was = RewardTrackManager.GetOption()
  self.option = { was = was, chosen = was == 1 and 2 or 1, confirmed = false }
  RewardTrackManager.SetOption(self.option.chosen)
end

function LobbyPages.Track:TickOption()
  local option = self.option
  if not option or option.confirmed or PlayerFlagTable.Get(self.OptionKey) ~= option.chosen then return end
  option.confirmed = true
  LobbyPages.say(string.format("scripts: the reward track's option was %d (the player's flag from the sign-in), switched to %d; the server confirmed it (flag %s %d)",
    option.was, RewardTrackManager.GetOption(), self.OptionKey, PlayerFlagTable.Get(self.OptionKey)))
end

-- The region choice on the settings page: with the page up and the regions
-- listed, the player turns the automatic choice off and picks another
-- region (each change is saved at once), then taps the button for the
-- fastest one; when the settings close the earlier choice comes back.
LobbyPages.Region = { state = nil }

function LobbyPages.Region:Tick(settingsOpen)
  if self.state == nil then
    if not settingsOpen or RegionList.GetCount() < 2 then return end
    self.kept = { id = RegionList.GetStoredInt(), auto = RegionList.GetAutoSelect() }
    local chosen
    for _, id in ipairs(RegionList.GetIds()) do
      if id ~= self.kept.id then chosen = id break end
    end
    RegionList.SetAutoSelect(false)
    RegionList.SetSelected(chosen)
    local region = RegionList.GetRegion(RegionList.GetStoredInt())
    LobbyPages.say(string.format("scripts: the settings page picks region %d (%s) by hand; read back: region %d, automatic choice %s",
      chosen, region and region.ReportText or "?", RegionList.GetStoredInt(), RegionList.GetAutoSelect() and "on" or "off"))
    -- Each region's row shows its measured latency (none until measured).
    local rows = {}
    RegionList.ForEachRegion(function(r)
      local ms = RegionList.GetValue(r.Id)
      rows[#rows + 1] = string.format("%d %s", r.Id, ms >= 0 and (ms .. " ms") or "not measured")
    end)
    LobbyPages.say("scripts: the settings page's regions: " .. table.concat(rows, ", "))
    -- Its "fastest" button picks the region with the lowest measured latency once (none measured: it stays).
    local before = RegionList.GetStoredInt()
    RegionList.AutoSelect()
    LobbyPages.say(string.format("scripts: the settings page's fastest-region button: region %d (was %d), automatic choice %s",
      RegionList.GetStoredInt(), before, RegionList.GetAutoSelect() and "on" or "off"))
    self.state = "changed"
  elseif self.state == "changed" and not settingsOpen then
    RegionList.SetSelected(self.kept.id)
    RegionList.SetAutoSelect(self.kept.auto)
    LobbyPages.say(string.format("scripts: the settings closed; region %d again, automatic choice %s",
      RegionList.GetStoredInt(), RegionList.GetAutoSelect() and "on" or "off"))
    self.state = "done"
  end
end

-- The settings' about page: the client's version and resources, the lobby
-- connection's state and where the flow stands.
LobbyPages.About = { shown = false }

function LobbyPages.About:Tick(settingsOpen)
  if self.shown or not settingsOpen then return end
  self.shown = true
  local update = UpdateState.GetInstance()
  local version, list = update:GetCurrentVersion(), update:GetCurrentList()
  LobbyPages.say(string.format(
    "scripts: the settings' about page shows version %s (%d resource file(s)); sign-in state %d, lobby session %s, %s, %d reconnect(s), latency %d ms; scene %s, flow %s%s, music state %d",
    version and version:VersionText() or "unknown", list and #(list.Entries or {}) or 0, LoginManager.GetState(),
    GameFlow.IsSessionReady() and "ready" or "not ready", GameFlow.IsConnectionIdle() and "idle" or "busy",
    GameFlow.GetReconnectCount(), LobbyLatency.GetLatency(), tostring(GameApp.GetSceneName()), tostring(GameApp.GetFlowState()),
    SceneFlow.IsLobby() and " (the lobby)" or "", MusicState.GetState()))
  -- Its connection lines: when the last keep-alive went, how far the lobby's clock
  -- stands from the device's, and whether the flow waits on anything.
  LobbyPages.say(string.format(
    "scripts: the about page's connection: last keep-alive sent at %.1f s, the lobby clock %+d s from the device's (%d local), sub-flow %s; session %s, %s",
    LobbyLatency.GetSendTime(), ServerTime.GetOffset(), ServerTime.LocalSeconds(), tostring(GameApp.GetSubFlow()),
    GameFlow.IsSessionIdle() and "idle" or "busy", GameFlow.IsDialogShown() and "a dialog up" or "no dialog up"))
  -- A support request carries the version record and the resource list as their YAML files hold them.
  if version then
    local text, listText = version:YamlText(), list and list:YamlText() or ""
    local _, lines = text:gsub("\n", "")
    local _, files = listText:gsub("Name:", "")
    LobbyPages.say(string.format("scripts: the about page's support record: %d line(s) of YAML, major %s, patch %s; the list's YAML names %d file(s)",
      lines, text:match("Major:%s*(%-?%d+)") or "?", text:match("Patch:%s*(%-?%d+)") or "?", files))
  end
  -- Where the update left the client: the version with its list, how it stands to the server's and
  -- since when this run goes.
  LobbyPages.say(string.format("scripts: the about page's update: version %s, the client newer than the server %s (marked %s), the folder switch %s, running for %s s",
    version and version:FullText() or "unknown", update:IsClientNewer() and "yes" or "no",
    update.ClientNewerThanServer and "yes" or "no", UpdateState.IsFolderSwitchOn() and "on" or "off",
    update.StartTime > 0 and tostring(math.max(0, os.time() - update.StartTime)) or "?"))
  -- The build's own settings close the page; its lines also go to the in-game console where the build has one.
  local settings = ClientSettings and ClientSettings.GetLoaded()
  if settings then
    -- The build's detail level, and the one in effect (a negative build level keeps the run's own).
    local context = AppContext and AppContext.GetInstance()
    local line = string.format("scripts: the about page's build: platform %s, voice chat %s, debug console %s, a newer client %s, detail level %d (in effect %s)",
      tostring(settings.PlatformName), settings.VoiceChatEnabled and "on" or "off", settings.DebugPanel and "on" or "off",
      settings.NewerClientAllowed and "allowed" or "not allowed", settings.DetailLevel,
      context and tostring(context:DetailLevel()) or "?")
    LobbyPages.say(line)
    ScriptApi.ConsoleLog(line, nil, 0, 0, nil)
  end
end

-- The reminders switch on the settings page: the player flips the local
-- reminders' switch and reads it back; it is put back when the settings close.
-- The scripts turn the reminders on as the lobby opens: a few keep-alives after
-- the sign-in the scheduler plans every enabled reminder (the player has
-- played enough matches), and the page says what went to the device. While the
-- settings are open the player also turns the first kind off, and on again as
-- they close.
LobbyPages.Reminders = { state = nil, armed = false, reported = false, Kind = 1 }

local function Reminders()
  local notifications = rawget(_G, "Notifications")
  return notifications and notifications.Count and notifications.Count() or 0
end

function LobbyPages.Reminders:Tick(settingsOpen)
  if not self.armed then
    self.armed = true
    NotificationScheduler.SetEnabled(true)
  end
  if not self.reported and NotificationScheduler.IsStarted() then
    self.reported = true
    local notifications = rawget(_G, "Notifications")
    local first = notifications and notifications.requests and notifications.requests[1] or nil
    local split = first and NotificationScheduler.SplitDuration(first.delay) or nil
    LobbyPages.say(string.format("scripts: the reminders are planned: %d on the device, the first '%s' in %s",
      Reminders(), first and first.title or "none",
      split and string.format("%dd %02d:%02d:%02d", split[1], split[2], split[3], split[4]) or "no time"))
  end
  if self.state == nil and settingsOpen then
    NotificationScheduler.SetKindEnabled(self.Kind, false)
    self.was = NotificationScheduler.IsEnabled()
    NotificationScheduler.SetEnabled(not self.was)
    local options = NotificationScheduler.GetOptions()
    LobbyPages.say(string.format("scripts: the settings page switches the reminders %s (read back %s; sound %q, badge %d)",
      self.was and "off" or "on", NotificationScheduler.IsEnabled() and "on" or "off", options.Sound or "",
      math.tointeger(options.Badge) or 0))
    self.state = "switched"
  elseif self.state == "switched" and not settingsOpen then
    NotificationScheduler.SetEnabled(self.was)
    NotificationScheduler.SetKindEnabled(self.Kind, true)
    LobbyPages.say("scripts: the settings closed; reminders " .. (NotificationScheduler.IsEnabled() and "on" or "off") .. " again")
    self.state = "done"
  end
end

-- Once the contacts screen has its list, the contacts go into the player
-- cache with their kind (the notices about another player take its name
-- from there) and the player marks the first contact (tapping it twice); the screen reads both back.
LobbyPages.Cache = { done = false }

function LobbyPages.Cache:Tick(contacts)
  if self.done or not contacts or not contacts.shown then return end
  self.done = true
  local found = {}
  for i, id in ipairs(contacts.ids) do
    -- The contact's kind is the entry's value C (an entry needs one).
    local record = ContactList.Find(id)
    PlayerInfoCache.Set(id, contacts.names[i] or "", 0, record and record:GetField3() or 0, "", "", 0)
    local entry = PlayerInfoCache.TryGet(id)
    if entry and entry.Name == contacts.names[i] then found[#found + 1] = entry.Name end
  end
  self:ShowOwn()
  local first = contacts.ids[1]
  -- The list draws its marks again when the marked set changes; a second tap on a marked row changes nothing.
  local redrawn = 0
  local function Redraw() redrawn = redrawn + 1 end
  ScriptApi.AddListener0(MarkedPlayerSet.ChangedEvent(), Redraw)
  if first then
    MarkedPlayerSet.Add(first)
    MarkedPlayerSet.Add(first)
  end
  ScriptApi.RemoveListener0(MarkedPlayerSet.ChangedEvent(), Redraw)
  LobbyPages.say(string.format("scripts: the contacts go into the player cache (%d of %d read back: %s; it holds %d); contact %s %s (tapped twice, the list's marks drawn again %d time(s))",
    #found, #contacts.ids, table.concat(found, ", "), PlayerInfoCache.Count(), tostring(first),
    first and MarkedPlayerSet.Contains(first) and "marked" or "not marked", redrawn))
end

-- The sign-in put the own player in the cache (notices about the player read
-- its name there too).
function LobbyPages.Cache:ShowOwn()
  local id = PlayerData.GetPlayerId()
  local own = PlayerInfoCache.TryGet(id)
  if own then
    LobbyPages.say(string.format("scripts: the player cache holds the own player %s (%d) since the sign-in, value C %d",
      own.Name, own.PlayerId, own.ValueC))
  else
    LobbyPages.say(string.format("scripts: the player cache does not hold the own player %d", id))
  end
end

-- The season page, opened after the settings: the seasons of the schedule
-- table with their windows and the ones running now (the list is built at
-- the lobby's second keep-alive answer; the page builds it itself when that
-- has not come yet).
LobbyPages.Seasons = { shown = false, Ids = { 1, 2 } }

function LobbyPages.Seasons:Tick()
  if self.shown then return end
  self.shown = true
  local built = ScheduledRowList.GetFired()
  if not built then ScheduledRowList.Build() end
  local windows = {}
  for _, id in ipairs(self.Ids) do
    local row = ScheduledRowList.MakeRow(id)
    if row then
      windows[#windows + 1] = string.format("%d (%s to %s)", row.Id, ScriptUtil.FormatUnixSeconds(row.Start // 1000, "yyyy-MM-dd"),
        ScriptUtil.FormatUnixSeconds(row.End // 1000, "yyyy-MM-dd"))
    end
  end
  LobbyPages.say(string.format("scripts: the season page lists seasons %s; %d running now (list %s, %d keep-alive(s) to its next build)",
    table.concat(windows, ", "), #(ScheduledRowList.GetRows() or {}), built and "built at the keep-alive" or "built by the page",
    ScheduledRowList.GetCountdown()))
end

function LobbyPages:Tick(settingsOpen)
  if not PlayerData or not RegionList then return end
  self.Player:Tick()
  if RewardTrackManager then
    self.Track:Tick()
    self.Track:TickOption()
  end
  self.Region:Tick(settingsOpen)
  if UpdateState and GameFlow then self.About:Tick(settingsOpen) end
  if NotificationScheduler then self.Reminders:Tick(settingsOpen) end
  if PlayerInfoCache and MarkedPlayerSet then self.Cache:Tick(rawget(_G, "Contacts")) end
  if ScheduledRowList and self.Region.state == "done" then self.Seasons:Tick() end
end

-- Every page has shown what it shows: ticking the pages does nothing more.
function LobbyPages:Finished()
  return self.Player.shown and self.Track.shown and (self.Track.option == nil or self.Track.option.confirmed) and self.Region.state == "done" and self.About.shown and
    self.Reminders.state == "done" and self.Reminders.reported and self.Cache.done and self.Seasons.shown
end

return LobbyPages
