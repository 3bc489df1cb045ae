-- What the game asks of each outside service's adapter along the player's
-- way, beyond the first tour: the adapters' own set-up once the SDK has
-- started (permissions, trackers, the push token and topic, a rewarded ad),
-- the payment account and the help centre once signed in, an account re-link
-- from the settings, the store purchase, the match's voice room, a come-back
-- reminder taken away while a match runs, and the result's invite and share.
-- Each step logs one "sdk:" line; tokens and ids of the device never do.

local SdkAdapters = {
  say = print,
  Topic = "kestrel_news",
  OldTopic = "kestrel_news_v0",
  AdOrder = "sample-ad-order-1",
  Product = "sample.gems.small",
  VoiceRoom = "kestrel_match",
  answers = {},      -- what each asynchronous answer said, by step
  voice = { casts = 0 },
}

-- An answer's code from its JSON body ({"code": N, ...}), or the text as it came.
local function CodeOf(data)
  local code = type(data) == "string" and data:match('"code"%s*:%s*(%-?%d+)')
  return code and math.tointeger(tonumber(code)) or tostring(data)
end

function SdkAdapters:Ask(handler)
  return require("SdkServices"):Ask(handler)
end

function SdkAdapters:AdRequest()
  return '{"service":"google","id":"sample-ad","order_id":"' .. self.AdOrder .. '","service_extra":{"unit_id":"sample-unit"}}'
end

-- The rewarded ad once loaded: shown, and each of its answers (watched to the
-- end, closed) told under the one call id.
function SdkAdapters:ShowAd(sdk)
  local services = require("SdkServices")
  local id
  local function answered(data)
    local status = type(data) == "string" and data:match('"status"%s*:%s*(%d+)')
    if status == "3" then
      self.say("sdk: GOOGLEADS: the rewarded ad " .. self.AdOrder .. " was watched to its end; its reward is due")
      services.pending[id] = answered  -- its close follows
    elseif status == "4" then
      self.say("sdk: GOOGLEADS: the rewarded ad " .. self.AdOrder .. " closed")
      -- The next one is shown once it has loaded too.
      if not self.adShownAgain then
        self.adShownAgain = true
        self.adWaiting = true
      end
    else
      self.say("sdk: GOOGLEADS answered the shown ad: code " .. tostring(CodeOf(data)))
    end
  end
  id = self:Ask(answered)
  sdk.trisdk_async_call(id, "GOOGLEADS", "ADS_LOAD", self:AdRequest(), "")
  self.say("sdk: GOOGLEADS has the rewarded ad loaded; the game asks to show it")
end

-- Once the SDK has started (after the first tour).
function SdkAdapters:Started(sdk)
  if self.started then return end
  self.started = true
  self.sdk = sdk
  -- The store's own events (the purchase's steps, the product list's arrival).
  sdk.register_cb("PURCHASE_EVENT", function(code)
    self.say("sdk: the store reported purchase step " .. tostring(math.tointeger(code) or code))
  end)
  sdk.register_cb("LOAD_PRODUCT", function(_, loaded)
    self.say("sdk: the store's product list arrived: " .. tostring(loaded))
    if not loaded then return end
    -- The shop page lists each product with the store's own price text.
    local ids = require("SdkServices").products
    local infos, listed = sdk.iap_product_infos(ids) or {}, {}
    for _, id in ipairs(ids) do
      local info = infos[id]
      if info then listed[#listed + 1] = string.format("%s '%s' at %s", id, tostring(info.name), tostring(info.priceStr)) end
    end
    self.say("sdk: the shop lists " .. (#listed > 0 and table.concat(listed, ", ") or "nothing"))
  end)
  -- The public profile is asked by default; the friends list is the game's own (an invite needs it).
  sdk.trisdk_cast("FB", "CAST_INIT_WITH_CONFIG", '{"permissions":["user_friends"]}', "")
  sdk.trisdk_cast("APPSFLYER", "CAST_INIT_APPSFLYER", '{"currency_code":"USD","collect_device_name":false}', "")
  sdk.trisdk_cast("BIZDATA", "CAST_INIT_BIZDATA", '{"debug":false}', "")
  sdk.trisdk_async_call(self:Ask(function(data)
    -- The token goes to the lobby server, never to a line.
    self.say(string.format("sdk: FIREBASE answered the push token request: code %s", tostring(CodeOf(data))))
  end), "FIREBASE", "ASYNC_GET_TOKEN", "{}", "")
  sdk.trisdk_async_call(self:Ask(function(data)
    self.say(string.format("sdk: FIREBASE answered the subscription to %s: code %s", self.Topic, tostring(CodeOf(data))))
  end), "FIREBASE", "ASYNC_SUBSCRIBE_TOPIC", '{"topic":"' .. self.Topic .. '"}', "")
  -- The topic earlier versions subscribed to is given up.
  sdk.trisdk_async_call(self:Ask(function(data)
    self.say(string.format("sdk: FIREBASE answered leaving %s: code %s", self.OldTopic, tostring(CodeOf(data))))
  end), "FIREBASE", "ASYNC_UNSUBSCRIBE_TOPIC", '{"topic":"' .. self.OldTopic .. '"}', "")
  sdk.trisdk_async_call(self:Ask(function(data)
    -- Not ready yet (-1) is told at once: the status says when to ask again.
    local status = sdk.trisdk_sync_call("GOOGLEADS", "ADS_STATUS", '{"id":"sample-ad"}', "")
    self.say(string.format("sdk: GOOGLEADS answered the rewarded ad %s: code %s; its status now %s", self.AdOrder,
      tostring(CodeOf(data)), tostring(CodeOf(status))))
    -- The status tells when it has loaded; then it is asked for again and shown.
    self.adWaiting = CodeOf(data) ~= 0
  end), "GOOGLEADS", "ADS_LOAD", self:AdRequest(), "")
  -- A reminder to come back, taken away while a match runs.
  local added = sdk.ADD_LOCAL_NOTIFICATION('{"title":"Kestrel","content":"Your squad is waiting","calendar":{"mode":"delay","day":1}}')
  self.reminder = added
  self:Keep(sdk)
  self.say(string.format("sdk: adapters set up: FB asked for the friends list, APPSFLYER and BIZDATA configured; " ..
    "FIREBASE asked for the push token and topic %s, GOOGLEADS for a rewarded ad; come-back reminder %s",
    self.Topic, added and "scheduled" or "not scheduled"))
end

-- The notice page kept in the documents folder for the next start, the seen
-- notice's version in the user defaults (an older key given up), and the app
-- facts the support page shows.
SdkAdapters.SeenKey = "kestrel_seen_notice"
SdkAdapters.OldKey = "kestrel_notice_v0"

function SdkAdapters:Keep(sdk)
  local page = sdk.lread("vantelsdk/notice.html")
  local paths = sdk.sysinfo_paths()
  local kept = "not kept"
  if page and paths and paths.document_path then
    -- Written by its name inside the documents, read back by its whole path.
    sdk.writefile("notice.html", page, 0)
    local back = sdk.read_file(paths.document_path .. "/notice.html")
    kept = (back == page) and "kept" or "kept but read back different"
  end
  sdk.save_to_userdefault(self.SeenKey, { version = "1" })
  local seen = sdk.load_from_userdefault(self.SeenKey)
  sdk.delete_from_userdefault(self.OldKey)
  local clock = sdk.system_clock()
  self.say(string.format("sdk: the notice page (%s bytes) %s in the documents; seen version %s, old key %s; " ..
    "app %s (%s), language script '%s', orientation %s, carrier codes %s, the support link %s, clock %s",
    tostring(page and #page), kept, tostring(seen and seen.version),
    sdk.load_from_userdefault(self.OldKey) == nil and "gone" or "kept", tostring(sdk.sysinfo_app_name()),
    tostring(sdk.sysinfo_bundleid()), tostring(sdk.sysinfo_language_script()),
    tostring(sdk.sysinfo_statusbar_orientation()), next(sdk.sysinfo_mobile_info() or {}) and "known" or "none",
    sdk.can_open_url("https://example.com/kestrel/support") and "opens" or "does not open",
    type(clock) == "number" and "running" or tostring(clock)))
end

-- Signed in, in the lobby: the payment account, the store, the help centre
-- and the account re-link the settings' account page makes.
function SdkAdapters:SignedIn(sdk, playerId)
  if self.signedIn then return end
  self.signedIn = true
  local id = tostring(playerId)
  local account = '{"user_id":"' .. id .. '","player_info":{"server_id":"1","player_id":"' .. id .. '"}}'
  sdk.trisdk_cast("OFFICIALPAY", "CAST_PLAYER_LOGIN", account, "")
  sdk.trisdk_cast("OFFICIALPAY", "CAST_REQUEST_PRODUCTS", '{"sample.product":{}}', "")
  local bought = sdk.iap_purchase_product(self.Product)
  local finished = sdk.iap_finish_transaction()
  sdk.trisdk_cast("HELPSHIFT", "CAST_SHOW_FAQ", '{"tags":["lobby"],"meta_data":{"player_id":"' .. id .. '"}}', "")
  -- The re-link: out of both sign-in channels, then back into both (FB for the invites).
  sdk.trisdk_logout("FB", "{}")
  sdk.trisdk_logout("GOOGLE", "{}")
  sdk.trisdk_cast("HELPSHIFT", "CAST_LOGOUT_SUCCESS", "{}", "")
  sdk.trisdk_cast("OFFICIALPAY", "CAST_USER_LOGOUT", "{}", "")
  sdk.trisdk_login("GOOGLE", "{}")
  sdk.trisdk_login("FB", "{}")
  sdk.trisdk_cast("HELPSHIFT", "CAST_LOGIN_SUCCESS", '{"uid":"' .. id .. '"}', "")
  sdk.trisdk_cast("OFFICIALPAY", "CAST_PLAYER_LOGIN", account, "")
  self.say(string.format("sdk: player %s's payment account and products asked of OFFICIALPAY, the store purchase of %s %s " ..
    "(transaction finished %s), the help centre opened; the account page re-linked GOOGLE and FB (out of both, back in)",
    id, self.Product, bought and "started" or "not started", tostring(finished)))
end

-- The sign-in channels' answers the main script's event handler passes on.
function SdkAdapters:OnEvent(id, name, code)
  if id == 2 then
    self.say(string.format("sdk: sign-out answer from %s: %s", tostring(name), tostring(math.tointeger(code) or code)))
  elseif id == 4 then
    self.say(string.format("sdk: %s reported %s", tostring(name), tostring(code)))
  end
end

-- The match's voice room through the voice adapter, driven by the voice
-- scripts' join, leave, speaker, microphone and member mute.
function SdkAdapters:Voice(step, value, player)
  local sdk = self.sdk
  if not sdk then return end
  local voice = self.voice
  local function cast(kind, params)
    sdk.trisdk_cast("AGORA", kind, params, "")
    voice.casts = voice.casts + 1
  end
  if step == "join" and not voice.joined then
    voice.joined = true
    if not voice.engine then
      voice.engine = true
      cast("CAST_INIT_ENGINE", "{}")
      cast("CAST_SET_CHANNEL_PROFILE", '{"profile":1}')
      cast("CAST_SET_CLIENT_ROLE", '{"role":1}')
      cast("CAST_SET_AUDIO_PROFILE", '{"profile":0,"scenario":5}')
      cast("CAST_SET_DEFAULT_AUDIO_ROUTE_TO_SPEAKER", '{"default_to_speaker":true}')
      cast("CAST_ENABLE_AUDIO_VOLUME_INDICATION", '{"interval":500}')
      cast("CAST_ADJUST_RECORD_VOLUME", '{"volume":100}')
      cast("CAST_ADJUST_PLAYING_VOLUME", '{"volume":100}')
    end
    -- Voice needs the record-and-play audio session while the room is open.
    sdk.sysinfo_set_audio_category("AVAudioSessionCategoryPlayAndRecord")
    voice.category = sdk.sysinfo_audio_category()
    cast("CAST_ENABLE_LOCAL_AUDIO", '{"enable":true}')
    -- The channel's token is the voice server's; the sample has none.
    cast("CAST_JOIN_CHANNEL", '{"uid":"' .. tostring(PlayerData.GetPlayerId()) .. '","voice_channel":"' .. self.VoiceRoom .. '","token":""}')
    cast("CAST_MUTE_REMOTE_ALL", '{"mute":false}')
    voice.joinedWith = voice.casts
    self.say(string.format("sdk: the match's voice room %s joined through AGORA (%d cast(s)), audio %s", self.VoiceRoom,
      voice.casts, tostring(voice.category)))
  elseif step == "speaker" and voice.joined then
    cast("CAST_SET_ENABLE_SPEAKER", value and '{"enable":true}' or '{"enable":false}')
  elseif step == "microphone" and voice.joined then
    cast("CAST_MUTE_LOCAL", value and '{"mute":false}' or '{"mute":true}')
  elseif step == "mute" and voice.joined then
    cast("CAST_MUTE_REMOTE", '{"uid":"' .. tostring(player) .. '","mute":' .. tostring(value == true) .. '}')
  elseif step == "leave" and voice.joined then
    voice.joined = false
    cast("CAST_LEAVE_CHANNEL", "{}")
    sdk.sysinfo_set_audio_category("AVAudioSessionCategoryAmbient")
    self.say(string.format("sdk: the match's voice room left through AGORA (%d cast(s) since the join)",
      voice.casts - (voice.joinedWith or 0)))
  end
end

-- The result card's picture to FB's timeline: the picture goes with the call as
-- its chunk, the share names its place in it.
function SdkAdapters:SharePicture(sdk, text)
  local card = sdk.lread("vantelsdk/result_card.svg")
  if not card then
    self.say("sdk: the result card's picture is missing; nothing shared to FB's timeline")
    return
  end
  local params = string.format('{"platform":"facebook_share_timeline","title":"Kestrel","message":"%s",' ..
    '"media":[{"type":"image_chunk","data":{"index":0,"length":%d}}]}', text, #card)
  sdk.trisdk_async_call(self:Ask(function(data)
    self.say("sdk: FB answered the picture share: code " .. tostring(CodeOf(data)))
  end), "FB", "ASYNC_SHARE_TO_PLATFORM", params, card)
  self.say(string.format("sdk: the result card's picture (%d bytes) shared to FB's timeline", #card))
end

-- The match's steps: the reminder goes while the match runs and comes back
-- after it; the result is shared and friends are invited to the next match.
function SdkAdapters:Tick(sdk, state)
  if not self.started then return end
  -- Asked about once a second while the ad loads.
  self.adTicks = (self.adTicks or 0) + 1
  if self.adWaiting and self.adTicks % 60 == 0 then
    local status = sdk.trisdk_sync_call("GOOGLEADS", "ADS_STATUS", '{"id":"sample-ad"}', "")
    if CodeOf(status) == 1099 then
      self.adWaiting = false
      self:ShowAd(sdk)
    end
  end
  if state.playerId and state.playerId ~= 0 then self:SignedIn(sdk, state.playerId) end
  if (state.assigned or state.battleStarted) and self.reminder and not self.reminderTaken then
    self.reminderTaken = true
    sdk.REMOVE_LOCAL_NOTIFICATION(self.reminder)
    self.say("sdk: the come-back reminder removed for the match")
  end
  if state.result and not self.shared then
    self.shared = true
    local text = string.format("A %d:%d match in Kestrel", state.result.own or 0, state.result.other or 0)
    sdk.trisdk_async_call(self:Ask(function(data)
      self.say("sdk: FB answered the invite: code " .. tostring(CodeOf(data)))
    end), "FB", "ASYNC_INVITE_TO_PLATFORM", '{"title":"Kestrel","message":"Join my next match","data":"invite"}', "")
    sdk.trisdk_async_call(self:Ask(function(data)
      self.say("sdk: APPSFLYER answered the invite link: code " .. tostring(CodeOf(data)))
    end), "APPSFLYER", "ASYNC_GEN_INVITE_LINK",
      '{"channel":"result_share","campaign":"match_result","referrer_name":"Sample","custom_params":{"source":"result"}}', "")
    sdk.SHARE_TO_SYSTEM(self:Ask(function(data)
      self.say("sdk: the system share answered " .. tostring(data):gsub("%s+", ""))
    end), '{"text":"' .. text .. '","url":"https://example.com/kestrel"}')
    sdk.toast_open("Result shared", "{}")
    self:SharePicture(sdk, text)
    -- The match's summary goes out at once, not with the next batch of events.
    sdk.trisdk_cast("BIZDATA", "CAST_UPLOAD_EVENT", '{"event_name":"match_summary","params":{"own":' ..
      tostring(state.result.own or 0) .. ',"other":' .. tostring(state.result.other or 0) .. '}}', "")
    if self.reminder and self.reminderTaken then
      self.reminder = sdk.ADD_LOCAL_NOTIFICATION('{"title":"Kestrel","content":"Your squad is waiting","calendar":{"mode":"delay","day":1}}')
    end
    self.say(string.format("sdk: the result '%s' shared to the system, an invite asked of FB and a link of APPSFLYER, the summary uploaded to BIZDATA; " ..
      "the come-back reminder %s", text, self.reminder and "scheduled again" or "not scheduled"))
  end
end

return SdkAdapters
