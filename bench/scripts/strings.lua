-- Building a long string by appending pieces to it (a buffer of pieces,
-- joined once, as Lua strings are immutable).
local pieces = {}
local n = 0
for i = 1, 100 do
  for j = 1, 2000 do
    n = n + 1
    pieces[n] = "<" .. i .. "-" .. j .. ">"
  end
end
io.write(table.concat(pieces))
