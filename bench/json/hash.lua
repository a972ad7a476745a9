-- Filling a hash with 1,200,000 keys, then reading every key back.
local h, n, count = {}, 0, 0
for i = 0, 1199 do
  for j = 0, 999 do
    h["k" .. i .. "_" .. j] = n
    n = n + 1
    count = count + 1
  end
end
local sum = 0
for i = 0, 1199 do
  for j = 0, 999 do
    sum = sum + h["k" .. i .. "_" .. j]
  end
end
io.write(count, " ", string.format("%d", sum), "\n")
