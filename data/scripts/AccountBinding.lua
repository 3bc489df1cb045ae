-- The settings' account section: the sign-in types the player may bind (the
-- device's own account is always among them), and the binding of one, which
-- the SDK's sign-in carries out. The page hears the outcome through the
-- completion it hands over.

local AccountBinding = { Types = { "device", "GOOGLE" }, asked = {} }

function GetAccountTypes() return AccountBinding.Types end

function BindAccount(accountType, done)
  local sdk = rawget(_G, "_vantelsdk")
  local started = sdk ~= nil and sdk.trisdk_login ~= nil
  if started then sdk.trisdk_login(accountType, '{"bind":true}') end
  AccountBinding.asked[#AccountBinding.asked + 1] = accountType
  AppLog.Notice(string.format("scripts: the settings ask to bind the %s account (%s)", accountType,
    started and "the SDK's sign-in started" or "no SDK to sign in with"))
  done(started)
end

-- Whether the page's accounts popup is up, as the player sees it.
function AccountBinding.PopupShown(page)
  local popup = page and page:Find("AccountPopup")
  if not popup then return "missing" end
  return popup.gameObject.activeSelf and "up" or "closed"
end

return AccountBinding
