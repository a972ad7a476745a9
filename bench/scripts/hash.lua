-- Filling a hash with 200000 keys, then reading every key back.
local table_ = {start = 0}
for i = 1, 100 do
  for j = 1, 2000 do
    table_["k" .. i .. "_" .. j] = i * j
  end
end
local sum = 0
for i = 1, 100 do
  for j = 1, 2000 do
    sum = (sum + table_["k" .. i .. "_" .. j]) % 1000003
  end
end
io.write(sum)
