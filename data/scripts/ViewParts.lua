-- Finding the parts of a shown view under the interface root, for the
-- scripts that act on a view as the player would.

local ViewParts = {}

local function FindNamed(t, name, depth)
  if t.gameObject.name == name then return t end
  if depth == 0 then return nil end
  for i = 0, t.childCount - 1 do
    local found = FindNamed(t:GetChild(i), name, depth - 1)
    if found then return found end
  end
  return nil
end

-- The view's own object (its prefab's name) under the root's layers; nil before the root is up.
function ViewParts.Find(viewName)
  local root = UIRoot.GetInstance()
  return root and FindNamed(root.transform, viewName, 3) or nil
end

return ViewParts
