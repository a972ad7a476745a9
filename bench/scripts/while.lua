-- A while loop with arithmetic in its condition and its body, inside a for
-- loop.
local sum = 0
for k = 1, 1000 do
  local i = 0
  while i < 1000 do
    sum = math.fmod(sum + i * k, 1000003)
    i = i + 1
  end
end
io.write(sum)
