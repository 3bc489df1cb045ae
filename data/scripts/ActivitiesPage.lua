-- The lobby's activities page: once the server's list is in, each activity
-- with its rewards' states (3 locked, 4 to claim, 5 claimed), the badges of
-- the main and the other activities and the recommended one; the player
-- claims the first reward there is to claim, and the page shows the lobby's
-- answer (a hint on the lobby's hint list for a confirmed claim) and the
-- badges after it. The claim waits for the hint list to be up. On the
-- exchange activity's tab the page shows what each item's group still holds,
-- and the player exchanges an item of the first group; the lobby sends the
-- list again.

local ActivitiesPage = { say = function(text) AppLog.Notice(text) end, state = nil, ClaimedHint = 3200, ChangeFrames = 30,
  HintView = 37, ExchangeKind = 6, ExchangeItems = { 11, 21 } }

local function Rewards(entry)
  local out = {}
  for _, reward in ipairs(entry.Rewards or {}) do out[#out + 1] = reward.Id .. ":" .. reward.State end
  return table.concat(out, " ")
end

local function Badges()
  return string.format("main %s, others %s", ActivityManager.GetMainClaimable() and "to claim" or "nothing to claim",
    ActivityManager.GetOthersClaimable() and "to claim" or "nothing to claim")
end

-- The page's badges follow the manager's flags while it is open: every refresh
-- (a claim's answer, a switched reminder) hands them over, and the page says
-- how often it heard them and where they stand as it closes.
function ActivitiesPage:Hook()
  self.heard, self.flags, self.lists = 0, {}, 0
  local function Heard(name)
    return function(on)
      self.heard = self.heard + 1
      self.flags[name] = on
    end
  end
  ActivityManager.SetOnMainClaimableChanged(Heard("main to claim"))
  ActivityManager.SetOnMainBadgeChanged(Heard("main unclaimed"))
  ActivityManager.SetOnOthersClaimableChanged(Heard("others to claim"))
  ActivityManager.SetOnListChanged(function() self.lists = self.lists + 1 end)
end

function ActivitiesPage:Unhook()
  ActivityManager.SetOnMainClaimableChanged(nil)
  ActivityManager.SetOnMainBadgeChanged(nil)
  ActivityManager.SetOnOthersClaimableChanged(nil)
  ActivityManager.SetOnListChanged(nil)
  local flags = {}
  for _, name in ipairs({ "main to claim", "main unclaimed", "others to claim" }) do
    local on = self.flags[name]
    flags[#flags + 1] = name .. (on == nil and " unheard" or on and " on" or " off")
  end
  local main = ActivityManager.GetMainActivity()
  self.say(string.format("scripts: the activities page closes; its badges were handed over %d time(s) (%s), the list %d time(s); main activity %s, %s, %d notice(s) queued (notices %s)",
    self.heard, table.concat(flags, ", "), self.lists, main and tostring(main.Id) or "none",
    ActivityManager.GetMainUnclaimed() and "its first reward unclaimed" or "nothing unclaimed",
    #(ActivityManager.GetNotices() or {}), ActivityManager.GetNoticesEnabled() and "on" or "off"))
end

function ActivitiesPage:Open()
  self:Hook()
  local shown, claim = {}, nil
  for _, entry in ipairs(ActivityManager.GetSortedActivities() or {}) do
    -- Each entry's rewards in the page's order before they are drawn.
    ActivityManager.SortRewards(entry)
    if entry.Kind == self.ExchangeKind and not self.exchange then self.exchange = entry.Id end
    local claimable = entry:HasClaimable()
    shown[#shown + 1] = string.format("%d (kind %d, rewards %s%s)", entry.Id, entry.Kind, Rewards(entry),
      claimable and ", to claim" or "")
    if claimable and not claim then
      for _, reward in ipairs(entry.Rewards or {}) do
        if reward.State == 4 then claim = { activity = entry.Id, reward = reward.Id } break end
      end
    end
  end
  self.say(string.format("scripts: the activities page lists %s; badges: %s; recommended %d", table.concat(shown, ", "),
    Badges(), ActivityManager.GetRecommendedId()))
  if not claim then
    self.state = "done"
    self:Unhook()
    return
  end
  self.claim, self.state = claim, "listed"
end

function ActivitiesPage:Claim()
  local claim = self.claim
  ActivityManager.SetOnClaimResult(function(activity, reward, success) self:OnClaimResult(activity, reward, success) end)
  ActivityManager.Claim(claim.activity, claim.reward)
  self.say(string.format("scripts: the player claims activity %d's reward %d", claim.activity, claim.reward))
  self.state = "claiming"
end

function ActivitiesPage:OnClaimResult(activity, reward, success)
  ActivityManager.SetOnClaimResult(nil)
  local found = ActivityManager.FindReward(activity, reward)
  -- A confirmed claim says so in a hint.
  local hinted = success and HintCenter and HintCenter.Show(self.ClaimedHint)
  self.say(string.format("scripts: the lobby %s the claim of activity %d's reward %d (state %d); badges: %s; hint %s",
    success and "confirms" or "refuses", activity, reward, found and found.State or 0, Badges(),
    hinted and "'" .. ScriptApi.GetText(23200) .. "' shown" or "not shown"))
  -- The badges refresh after the answer: the page closes the frame after.
  self.state = "answered"
end

function ActivitiesPage:Tick()
  if self.state == nil and ActivityManager and ActivityManager.IsLoaded() then
    self.state = "open"
    self:Open()
  elseif self.state == "listed" and Views and Views.IsVisible(self.HintView) then
    self:Claim()
  elseif self.state == "answered" then
    -- A confirmed claim changes the entry on the server, which sends it again.
    self.waited = (self.waited or 0) + 1
    if self.lists == 0 and self.waited < self.ChangeFrames then return end
    local changed = ActivityManager.FindReward(self.claim.activity, self.claim.reward)
    if self.lists > 0 then
      self.say(string.format("scripts: the lobby sent activity %d again after the claim: reward %d in state %d",
        self.claim.activity, self.claim.reward, changed and changed.State or 0))
    end
    self.state = self.exchange and "exchange" or self:Close()
  elseif self.state == "exchange" then
    self:Exchange()
  elseif self.state == "exchanging" then
    self.waited = self.waited + 1
    if self.lists == self.listsBefore and self.waited < self.ChangeFrames then return end
    self.say(string.format("scripts: the lobby %s the list after the exchange", self.lists > self.listsBefore and "sent" or "did not send"))
    self.state = self:Close()
  end
end

function ActivitiesPage:Close()
  self:Unhook()
  return "done"
end

-- The exchange tab: each item's group and what the group still holds; the player trades in the first item.
function ActivitiesPage:Exchange()
  local activity = ActivityManager.FindActivity(self.exchange)
  if not activity then
    self.state = self:Close()
    return
  end
  local shown = {}
  for _, item in ipairs(self.ExchangeItems) do
    shown[#shown + 1] = string.format("item %d in group %d holds %d", item, activity:GetGroupOf(item), activity:GetGroupValue(item))
  end
  local item = self.ExchangeItems[1]
  self.listsBefore, self.waited = self.lists, 0
  ActivityManager.Exchange(activity.Id, item)
  self.say(string.format("scripts: the activities page's exchange tab of activity %d: %s; the player exchanges item %d",
    activity.Id, table.concat(shown, ", "), item))
  self.state = "exchanging"
end

return ActivitiesPage
