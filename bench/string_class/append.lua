-- Building a string by 4,000,000 appends (a buffer of pieces joined once,
-- as Lua strings are immutable).
local pieces, n = {}, 0
for i = 1, 2000 do
  for j = 1, 2000 do
    n = n + 1
    pieces[n] = "<" .. j .. ">"
  end
end
io.write(#table.concat(pieces), "\n")
