-- Nested loops with arithmetic.
local sum = 0
for i = 1, 1000 do
  for j = 1, 1000 do
    sum = math.fmod(sum + i * j % 7 - j // 3, 1000003)
  end
end
io.write(sum)
