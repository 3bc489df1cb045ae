-- Small table helpers the sample scripts share.
local Tables = {}

-- How many keys a table holds (nil holds none).
function Tables.Count(map)
  local n = 0
  for _ in pairs(map or {}) do n = n + 1 end
  return n
end

return Tables
