-- Splitting a 10 MiB text by a separator and counting the pieces.
local text = "one,two,three,four,"
for i = 1, 19 do text = text .. text end
local pieces, n, start = {}, 0, 1
while true do
  local at = string.find(text, ",", start, true)
  if not at then break end
  n = n + 1
  pieces[n] = string.sub(text, start, at - 1)
  start = at + 1
end
if start <= #text then n = n + 1; pieces[n] = string.sub(text, start) end
io.write(#text, " ", n, "\n")
