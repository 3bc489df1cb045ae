-- The device services the sign-in and the lobby use through the native SDK:
-- the device record, the saved account in the keychain, the notices, a dialog,
-- the store's product list and the crypto and socket modules. Each step logs
-- one line of what came back; account tokens never reach a line.

local SdkServices = {
  pending = {},      -- callback id -> handler of its answer
  nextId = 100,      -- the ids below belong to the main script's own calls
  accountKey = "kestrel_account",
  noticeResource = "vantelsdk/notice.html",
  authorityResource = "vantelsdk/kestrel-ca.der",
  -- The game's number in the platform's store.
  storeAppId = "000000000",
  -- The help page the notice's support link leads to, in the device's browser.
  supportUrl = "https://example.com/kestrel/support",
  products = { "sample.gems.small", "sample.gems.large" },
  -- The lobby's voice message: recorded for this many seconds, played back, deleted.
  voice = { file = "lobby-voice", seconds = 0.4 },
  say = print,
}

function SdkServices:Ask(handler)
  local id = self.nextId
  self.nextId = id + 1
  self.pending[id] = handler
  return id
end

-- The main script's answer handler hands every answer here first; true when it was ours.
function SdkServices:Answer(cid, ...)
  local handler = self.pending[cid]
  if not handler then return false end
  self.pending[cid] = nil
  handler(...)
  return true
end

-- The sign-in report's device record: the system, the SDK's build, the model
-- and the system version. Logged the first time the report asks for it.
function SdkServices:DeviceRecord(sdk)
  local record = string.format("%s/%s/%s/%s", tostring(sdk.os()), tostring(sdk.bin_version()),
    tostring(sdk.sysinfo_model()), tostring(sdk.sysinfo_os_version()))
  if not self.recordSaid then
    self.recordSaid = true
    self.say("sdk: the sign-in report carries the device record " .. record)
  end
  return record
end

function SdkServices:Device(sdk)
  local screen = sdk.sysinfo_screen_size()
  self.say(string.format("sdk: device %s, system %s, app %s, language %s, country %s, network %d, screen %dx%d",
    tostring(sdk.sysinfo_model()), tostring(sdk.sysinfo_os_version()), tostring(sdk.sysinfo_app_version_name()),
    tostring(sdk.sysinfo_language()), tostring(sdk.sysinfo_country()), sdk.sysinfo_network_type(),
    screen.width, screen.height))
  -- The identifiers are the player's: only whether each is there is logged.
  local function there(v) return (v and v ~= "") and "present" or "absent" end
  self.say(string.format("sdk: device named %s; vendor id %s (device %s, group %s), advertising id %s; first language %s; clock %s",
    tostring(sdk.sysinfo_device_name()), there(sdk.sysinfo_idfv()), there(sdk.sysinfo_device_idfv()),
    there(sdk.sysinfo_group_device_id()), there(sdk.sysinfo_idfa()), tostring(sdk.sysinfo_apple_languages()),
    (tonumber(sdk.system_clock2()) or 0) > 0 and "running" or "stopped"))
end

-- The account saved by an earlier run, or a new one saved now. The token is a
-- fresh random key; only its presence is logged.
function SdkServices:Account(sdk, crypt)
  -- The last sign-in's stamp goes and this one's is kept.
  local stampKey = self.accountKey .. "_last_signin"
  local hadStamp = sdk.load_from_keychain(stampKey) ~= nil
  sdk.delete_from_keychain(stampKey)
  local gone = sdk.load_from_keychain(stampKey) == nil
  sdk.save_to_keychain(stampKey, { at = tostring(os.time()) })
  self.say(string.format("sdk: keychain sign-in stamp: an earlier one %s, taken away %s, this one kept %s",
    hadStamp and "there" or "absent", tostring(gone), tostring(sdk.load_from_keychain(stampKey) ~= nil)))
  local saved = sdk.load_from_keychain(self.accountKey)
  if saved and saved.account and saved.token then
    self.say(string.format("sdk: keychain holds the saved account %s (token kept)", saved.account))
    return saved
  end
  local record = { account = "sample-player", token = crypt.hexencode(crypt.randomkey()) }
  sdk.save_to_keychain(self.accountKey, record)
  local back = sdk.load_from_keychain(self.accountKey)
  self.say(string.format("sdk: keychain saved the account %s (read back %s)", record.account,
    tostring(back ~= nil and back.token == record.token)))
  return record
end

function SdkServices:Notifications(sdk)
  -- A reminder shown or opened, and the application's own events: a link that
  -- opened the game, a trip to the background.
  sdk.register_cb("CALLBACK_LOCAL_NOTIFICATION", function(_, text)
    self.say("sdk: local notification event " .. tostring(tostring(text):match('"event"%s*:%s*"([%w_]+)"')))
  end)
  sdk.register_cb("APP_EVENT", function(id, text)
    if id == 1 then
      self.say("sdk: the game went to the background")
    else
      local url = tostring(text):match('"url"%s*:%s*"([^"]*)"')
      self.say("sdk: the game was asked to open " .. tostring(url))
      local friend = url and url:match("^kestrel://invite/(%d+)$")
      if friend then self:InvitePage(sdk, friend) end
    end
  end)
  sdk.LOCAL_NOTIFICATION_INIT()
  self.say("sdk: local notifications registered")
  -- Whether the player lets the game's notifications through, as the reminders page shows it.
  sdk.check_permission_v2(self:Ask(function(answer)
    self.say("sdk: notifications allowed by the player: " .. tostring(tostring(answer):find('"succ"%s*:%s*true') ~= nil))
  end), '{"permission":"notification"}')
end

-- The notice page from the bundle: fetched, then shown in the web view and closed.
function SdkServices:Notice(sdk, crypt)
  local path = sdk.get_path(self.noticeResource)
  if not path or path:sub(1, 1) ~= "/" then
    self.say("sdk: no notice page in the bundle")
    return
  end
  local url = "file://" .. path
  sdk.http_get(self:Ask(function(status, headers, body)
    if status == 200 and body then
      self.say(string.format("sdk: notice page fetched, status %d, %d bytes, md5 %s", status, #body, crypt.md5(body)))
    else
      self.say("sdk: notice page not fetched, status " .. tostring(status))
    end
  end), url, {})
  self:KeepNotice(sdk, url)
  sdk.webview_open(url, "{}", "{}")
  self.say("sdk: notice page opened in the web view, open " .. tostring(sdk.webview_is_opened()))
  -- The page hears that it is shown and gets the answer to its first call.
  sdk.webview_call_js("window.kestrelShown && kestrelShown()")
  sdk.webview_callback_js("1", "shown")
  sdk.webview_close()
  -- The player follows the notice's support link: the device's browser opens it when it can.
  if sdk.can_open_url(self.supportUrl) then
    sdk.sysinfo_open_url(self.supportUrl)
    self.say("sdk: the notice's support link opened in the browser: " .. self.supportUrl)
  end
end

-- A friend's invite link shows the friend's invite page; its site may call the
-- game's page functions and see through to the game.
function SdkServices:InvitePage(sdk, friend)
  self.sdk = sdk
  local url = "https://invite.example.com/kestrel/" .. friend
  local injection = string.format('{"example.com":{"startupData":{"friend":%s},"transparent":true}}', friend)
  sdk.webview_open(url, injection, '{"compactMode":true,"closeEventData":{"from":"invite"}}')
  self.say("sdk: the invite page of player " .. friend .. " opened, open " .. tostring(sdk.webview_is_opened()))
end

-- The notice page kept in the cache for the next start, its progress counted.
function SdkServices:KeepNotice(sdk, url)
  local paths = sdk.sysinfo_paths()
  if not paths or not paths.cache_path then return end
  local progress, code = 0, nil
  local id = self:Ask(function(answer) code = answer end)
  -- The transfer's reports follow its answer; the last one (-1) ends it.
  sdk.register_cb("HTTP_EVENT", function(cid, received)
    if cid ~= id then return end
    if received and received >= 0 then
      progress = progress + 1
    else
      self.say(string.format("sdk: notice page kept in the cache, code %s, %d progress report(s)", tostring(code), progress))
    end
  end)
  sdk.http_get_file(id, url, {}, paths.cache_path .. "/notice-copy.html")
end

-- The game's own certificate authority, pinned for the secure requests that
-- follow; pinned a second time under its name, it is refused.
function SdkServices:PinAuthority(sdk)
  local path = sdk.get_path(self.authorityResource)
  if not path or path:sub(1, 1) ~= "/" then
    self.say("sdk: no certificate authority in the bundle")
    return
  end
  sdk.http_get(self:Ask(function(status, _, der)
    if status ~= 200 or not der then
      self.say("sdk: the certificate authority could not be read, status " .. tostring(status))
      return
    end
    local options = '{"name":"kestrel-sample-ca"}'
    sdk.http_add_cert(self:Ask(function(first)
      sdk.http_add_cert(self:Ask(function(again)
        self.say(string.format("sdk: certificate authority of %d bytes pinned %s, pinned again %s", #der,
          tostring(tostring(first):find('"succ":true') ~= nil), tostring(tostring(again):find('"succ":true') ~= nil)))
      end), options, der)
    end), options, der)
  end), "file://" .. path, {})
end

function SdkServices:OnWebView(id, payload)
  local text = tostring(payload)
  if id == 1 then
    self.say("sdk: the web view reported closed" .. (text:find('"from"%s*:%s*"invite"') and " (the invite page)" or ""))
  elseif id == 0 then
    self.say("sdk: the invite page told the game " .. tostring(text:match('"args"%s*:%s*(%b{})')) ..
      (text:find('"cbid"') and " and waits for its answer" or ""))
    -- An accepted invite goes on to the friend's room page in the same screen.
    local friend = text:find('"accept"%s*:%s*true') and text:match("invite%.example%.com/kestrel/(%d+)")
    if friend and self.sdk then
      self.sdk.webview_open("https://invite.example.com/kestrel/room/" .. friend,
        string.format('{"example.com":{"startupData":{"friend":%s,"room":true}}}', friend), "{}")
      self.say("sdk: the invite page goes on to the room page of player " .. friend .. ", open " ..
        tostring(self.sdk.webview_is_opened()))
    end
  elseif id == 2 and text:find("invite%.example%.com") then
    self.say("sdk: the invite page went to " .. tostring(text:match('"url"%s*:%s*"([^"]*)"')))
  end
end

function SdkServices:Dialog(sdk)
  local buttons = { "Later", "Rate now" }
  -- The system shows one dialog at a time: while another is up this one is not asked.
  local ok, err = pcall(sdk.modal_open, self:Ask(function(index)
    self.say(string.format("sdk: dialog answered with button %d (%s)", index, tostring(buttons[index + 1])))
    if index == 1 then self:Rate(sdk) end
  end), "Enjoying Kestrel?", '{"message":"Rate the game in the store?","buttons":["Later","Rate now"]}')
  if not ok then self.say("sdk: the dialog was not shown: " .. tostring(err)) end
end

-- The player rates the game: the system's own review prompt, then the store's
-- page for writing a review.
function SdkServices:Rate(sdk)
  sdk.appstore_score()
  sdk.appstore_write_comment(0, self.storeAppId)
  self.say("sdk: the player rates the game: the review prompt asked for and the store's review page of app " ..
    self.storeAppId .. " opened")
end

function SdkServices:Store(sdk)
  sdk.iap_init()
  local can, code = sdk.iap_can_buy_product()
  local known = sdk.iap_product_infos(self.products)
  local count = 0
  for _ in pairs(known or {}) do count = count + 1 end
  self.say(string.format("sdk: store can buy %s%s, %d product(s) known, listing asked for %d",
    tostring(can), code and (" (code " .. code .. ")") or "", count, #self.products))
end

function SdkServices:Crypto(crypt)
  local text = "kestrel"
  self.say(string.format("sdk: crypt md5 %s, sha1 %s, base64 %s", crypt.md5(text), crypt.hexencode(crypt.sha1(text)),
    crypt.base64encode(text)))
end

-- The key agreement a secure channel opens with: each side's key pair, the
-- shared secret both reach, a challenge answered with it, the account token
-- enciphered under it and read back, and the stream cipher both ways.
function SdkServices:Handshake(crypt, token)
  local ours, theirs = crypt.randomkey(), crypt.randomkey()
  local secret = crypt.dhsecret(crypt.dhexchange(theirs), ours)
  local agree = secret == crypt.dhsecret(crypt.dhexchange(ours), theirs)
  local answer = crypt.hmac64(crypt.randomkey(), secret)
  -- DES and RC4 need the crypto library's legacy ciphers, which a system may lack.
  local des, sealed = "unavailable", token
  local sealedOk, result = pcall(crypt.desencode, secret, token)
  if sealedOk then sealed, des = result, tostring(crypt.desdecode(secret, result) == token) end
  local hex = crypt.hexdecode(crypt.hexencode(sealed)) == sealed
  local b64 = crypt.base64decode(crypt.base64encode(sealed)) == sealed
  local signed = crypt.hexencode(crypt.hmac_sha1(secret, token))
  local named = crypt.hmac_hash(secret, crypt.hexencode(crypt.hashkey(token)))
  local rc4 = "unavailable"
  local ok, back = pcall(function()
    return crypt.rc4_decrypt(crypt.rc4_encrypt(token, crypt.rc4_key(secret)), crypt.rc4_key(secret))
  end)
  if ok then rc4 = tostring(back == token) end
  self.say(string.format("sdk: crypt handshake: both sides reach one secret %s, the challenge answered in %d bytes, the token through DES back %s (%d bytes sealed), hex and base64 back %s, hmac_sha1 of %d hex digits, hmac_hash of %d bytes, rc4 back %s",
    tostring(agree), #answer, des, #sealed, tostring(hex and b64), #signed, #named, rc4))
end

-- A datagram to a socket of our own on the loopback address, and its echo.
function SdkServices:Socket(socket)
  local server, err = socket.bind("udp", "127.0.0.1", 0)
  if not server then
    self.say("sdk: socket module could not bind: " .. tostring(err))
    return
  end
  local port = server:info("socket").port
  local client = socket.connect("udp", "127.0.0.1", port)
  local echoed
  if client and client:send("ping") == 4 and socket.select({ server }, 1.0) then
    local data, from, fromPort = server:recvfrom()
    server:sendto(data, from, fromPort)
    if socket.select({ client }, 1.0) then echoed = client:recv() end
  end
  self.say(string.format("sdk: socket module echoed %s over udp 127.0.0.1:%d", tostring(echoed), port))
  if client then client:close() end
  server:close()
end

-- A stream to a listener of our own on the loopback address: the address
-- resolved, the connection accepted, a read before anything came, a message,
-- and a stream to a port nobody listens on any more.
function SdkServices:Stream(socket)
  local names = socket.resolve("127.0.0.1") or {}
  local listener, err = socket.bind("tcp", "127.0.0.1", 0)
  if not listener then
    self.say("sdk: socket module could not listen: " .. tostring(err))
    return
  end
  local port = listener:info("socket").port
  local client = socket.connect("tcp", "127.0.0.1", port)
  local accepted, got, early, connected, readOnly
  if client and socket.select({ listener }, 1) then accepted = listener:accept() end
  if accepted then
    -- Waiting to write only: the read list that comes back is read-only and stays empty.
    local reads, writes = socket.select(nil, { client }, 1)
    reads.extra = true
    readOnly = reads.extra == nil and writes and #writes == 1
    connected = client:status()
    early = accepted:recv()
    client:send("hello")
    if socket.select({ accepted }, 1) then got = accepted:recv() end
  end
  local named = tostring(client):match("^(%S+):") ~= nil
  local _, foreign
  if client then _, foreign = client:setfd(client:getfd()) end
  if accepted then accepted:close() end
  if client then client:close() end
  listener:close()
  -- The port is free again: connecting to it is refused, at once or when its status is asked.
  local refused = "no"
  local late, lateErr = socket.connect("tcp", "127.0.0.1", port)
  if not late then
    refused = "at once (" .. tostring(lateErr) .. ")"
  else
    socket.select(nil, { late }, 1)
    local ok, why = late:status()
    if not ok then refused = "on its status (" .. tostring(why) .. ")" end
    late:close()
  end
  self.say(string.format("sdk: socket module streamed %s over tcp 127.0.0.1:%d (accepted %s, status %s, a read before it %s, the write-only wait's read list read-only %s, named %s, a foreign descriptor refused %s, %d resolved address(es), interfaces %s); a stream to the closed port refused %s",
    tostring(got), port, tostring(accepted ~= nil and accepted ~= false), tostring(connected), tostring(early),
    tostring(readOnly), tostring(named), tostring(foreign ~= nil), #names, tostring(socket.getinterfaces()), refused))
end

-- A short voice message for the party: the microphone records it, the bytes
-- come back as AMR, it is played back to its end and its files are deleted.
function SdkServices:VoiceMessage(sdk)
  local voice = self.voice
  if not voice.state then
    voice.state = "permission"
    sdk.register_cb("MEDIA_PLAY", function(cid) if voice.playing == cid then voice.state = "played" end end)
    -- The microphone is asked for first; without it nothing is recorded.
    sdk.check_permission_v2(self:Ask(function(text)
      if tostring(text):find('"succ"%s*:%s*true') then
        voice.state = "allowed"
      else
        voice.state = "done"
        self.say("sdk: the voice message was not recorded: the microphone is not allowed")
      end
    end), '{"permission":"microphone"}')
  elseif voice.state == "allowed" then
    voice.state = "asked"
    sdk.media_start_record(self:Ask(function(text)
      if tostring(text):find('"succ"%s*:%s*true') then
        voice.state = "recording"
      else
        voice.state = "done"
        self.say("sdk: the voice message could not be recorded: " .. tostring(text))
      end
    end), string.format('{"filename":"%s","format":"amr","sampling_rate":8000,"max_duration":5000}', voice.file))
  elseif voice.state == "recording" then
    if not voice.timer then
      -- The player speaks for a moment: the recording stops when the timer fires.
      voice.timer = self:Ask(function() voice.state = "spoken" end)
      sdk.timer_once(voice.timer, voice.seconds)
    end
  elseif voice.state == "spoken" then
    voice.state = "stopping"
    sdk.media_stop_record(self:Ask(function(text, bytes)
      voice.bytes = bytes and #bytes or 0
      voice.amr = bytes and bytes:sub(1, 6) == "#!AMR\n"
      voice.state = "playing"
      voice.playing = self:Ask(function(answer)
        if not tostring(answer):find('"succ"%s*:%s*true') then
          voice.state = "done"
          self.say("sdk: the voice message could not be played: " .. tostring(answer))
        end
      end)
      sdk.media_start_play(voice.playing, string.format('{"filename":"%s","format":"amr"}', voice.file))
    end), "{}")
  elseif voice.state == "played" then
    voice.state = "deleting"
    sdk.media_stop_play(self:Ask(function()
      sdk.media_delete(self:Ask(function(text)
        voice.state = "done"
        local folder = sdk.media_record_dir()
        self.say(string.format("sdk: a voice message of %d bytes (%s) recorded, played back to its end, %s file(s) deleted" ..
          " from the record folder %s", voice.bytes, voice.amr and "amr" or "not amr",
          tostring(text):match('"deleted_count"%s*:%s*(%d+)') or "?", tostring(folder):match("[^/]+/?$") or "?"))
      end), string.format('{"filename":"%s"}', voice.file))
    end), "{}")
  end
end

-- The platform's game centre sign-in beside the account: its player and the
-- identity signature a server would check. Only what came back is logged.
function SdkServices:GameCenter(sdk)
  sdk.register_cb("GAMECENTER_EVENT", function(code, data)
    if type(data) == "table" then
      self.say(string.format("sdk: game centre player %s (%s) authenticated, its identity signature of %d bytes with a salt of %d for %s",
        tostring(data.player_id), tostring(data.displayName), #(data.signature or ""), #(data.salt or ""),
        tostring(data.bundle_id)))
    else
      self.say(string.format("sdk: game centre answered %d: %s", math.tointeger(code) or -1, tostring(data)))
    end
  end)
  sdk.gamecenter_enable()
end

-- A friend's invite code read with the camera, the way the party page adds one.
-- The camera is asked for first; without it nothing is scanned.
function SdkServices:ScanInvite(sdk)
  sdk.check_permission_v2(self:Ask(function(answer)
    if not tostring(answer):find('"succ"%s*:%s*true') then
      self.say("sdk: the invite code was not scanned: the camera is not allowed")
      return
    end
    sdk.qrcode_scan(self:Ask(function(text)
      local friend = tostring(text):match("^kestrel://invite/(%d+)$")
      self.say(friend and ("sdk: the camera read a friend's invite code for player " .. friend)
        or ("sdk: the invite scan ended without a code: " .. tostring(text)))
    end))
  end), '{"permission":"camera"}')
end

-- Per frame once the services ran: the steps that wait for answers or frames.
function SdkServices:Tick(sdk)
  if not self.ran or not sdk.media_start_record then return end
  if self.voice.state ~= "done" then self:VoiceMessage(sdk) end
end

function SdkServices:Run(sdk)
  if self.ran then return end
  self.ran = true
  local crypt = rawget(_G, "_vantelsdk_crypt") or package.loaded["_vantelsdk_crypt"]
  local socket = rawget(_G, "_vantelsdk_lsocket") or package.loaded["_vantelsdk_lsocket"]
  sdk.register_cb("WEBVIEW_EVENT", function(id, payload) self:OnWebView(id, payload) end)
  self:Device(sdk)
  local account = crypt and self:Account(sdk, crypt)
  self:Notifications(sdk)
  if crypt then self:Notice(sdk, crypt) end
  self:PinAuthority(sdk)
  self:Dialog(sdk)
  self:Store(sdk)
  if crypt then self:Crypto(crypt) end
  if account then self:Handshake(crypt, account.token) end
  if sdk.gamecenter_enable then self:GameCenter(sdk) end
  if sdk.qrcode_scan then self:ScanInvite(sdk) end
  if socket then
    self:Socket(socket)
    self:Stream(socket)
  end
end

return SdkServices
