-- The settings' account section: the sign-in types the player may bind (the
-- device's own account is always among them), and the binding of one, which
-- the SDK's sign-in carries out. The page hears the outcome through the
-- completion it hands over, once the SDK has answered the sign-in.

local AccountBinding = { Types = { "device", "GOOGLE" }, asked = {}, waiting = {} }

function GetAccountTypes() return AccountBinding.Types end

function BindAccount(accountType, done)
  local sdk = rawget(_G, "_vantelsdk")
  local started = sdk ~= nil and sdk.trisdk_login ~= nil
  AccountBinding.asked[#AccountBinding.asked + 1] = accountType
  AppLog.Notice(string.format("scripts: the settings ask to bind the %s account (%s)", accountType,
    started and "the SDK's sign-in started" or "no SDK to sign in with"))
  if not started then
    done(false)
    return
  end
  -- A second tap before the answer replaces the first completion: one answer, one outcome.
  AccountBinding.waiting[accountType] = done
  sdk.trisdk_login(accountType, '{"bind":true}')
end

-- The SDK's sign-in answer for a channel: a code of 0 binds it. Answers no
-- binding waits for (the start-up sign-ins) are not the page's.
function AccountBinding.Answer(accountType, code)
  local done = AccountBinding.waiting[accountType]
  if not done then return false end
  AccountBinding.waiting[accountType] = nil
  local ok = math.tointeger(code) == 0
  done(ok)
  AppLog.Notice(string.format("scripts: the SDK answered the %s binding: %s; the accounts popup %s", accountType,
    ok and "bound" or "not bound (" .. tostring(code) .. ")", AccountBinding.PopupShown(AccountBinding.page)))
  return true
end

-- Whether the page's accounts popup is up, as the player sees it.
function AccountBinding.PopupShown(page)
  -- The settings may have closed while the SDK's answer was on its way.
  if page == nil then return "missing" end
  if ScriptApi.IsNullOrGone(page) then return "gone with the settings" end
  local popup = page:Find("AccountPopup")
  if not popup then return "missing" end
  return popup.gameObject.activeSelf and "up" or "closed"
end

return AccountBinding
