-- A pattern search with captures and a global replace over 10 MiB (Lua's
-- own patterns stand in for regular expressions).
local text = "w=120,h=45,depth=7,"
for i = 1, 19 do text = text .. text end
local found = 0
local rows = {}
for name, number in string.gmatch(text, "(%w+)=(%d+)") do
  found = found + 1
  rows[found] = {name, number}
end
local replaced = string.gsub(text, "(%d+)", function(d) return "<" .. d .. ">" end)
io.write(#text, " ", found, " ", #replaced, "\n")
