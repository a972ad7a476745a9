-- Formatting a million numbers.
local total, f = 0, ""
for i = 1, 1000 do
  for j = 1, 1000 do
    f = string.format("%.3f", (i * 1000 + j) / 7)
    total = total + #f
  end
end
io.write(f, " ", total, "\n")
