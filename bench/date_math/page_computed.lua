-- The page of cache_hit computed 200 times.
local page = dofile((arg[0]:match("(.*/)") or "") .. "page.lua")
local text
for i = 1, 200 do text = page() end
io.write(text)
