-- A page of 500 table rows built 200 times: the first run computes it and
-- stores it in a cache file (an 8-byte expiry, then the text) beside this
-- script, every later run is a cache hit (Lua has no file locks); the file
-- is deleted at the end.
local folder = arg[0]:match("(.*/)") or ""
local page = dofile(folder .. "page.lua")

local function cached(file, lifespan, build)
  local handle = io.open(file, "rb")
  if handle then
    local data = handle:read("a")
    handle:close()
    if #data >= 8 and string.unpack("<i8", data) > os.time() then return data:sub(9) end
  end
  local text = build()
  handle = io.open(file, "wb")
  handle:write(string.pack("<i8", os.time() + lifespan), text)
  handle:close()
  return text
end

local file = folder .. "page-lua.cache"
os.remove(file)
local text
for i = 1, 200 do text = cached(file, 3600, page) end
os.remove(file)
io.write(text)
