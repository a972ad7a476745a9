-- The table benchmark in Lua: the same steps and output as table.z.
local function split(line)
  local cells = {}
  for cell in (line .. "\t"):gmatch("([^\t]*)\t") do cells[#cells + 1] = cell end
  return cells
end

local file = assert(io.open("data.tsv", "rb"))
local text = file:read("a")
file:close()
local columns, rows = nil, {}
for line in text:gmatch("([^\n]*)\n") do
  if not columns then
    columns = split(line)
  elseif line ~= "" then
    local cells, row = split(line), {}
    for i, name in ipairs(columns) do row[name] = cells[i] end
    rows[#rows + 1] = row
  end
end
print("loaded " .. #rows .. " rows")
table.sort(rows, function(a, b) return a.name < b.name end)
print("by name: " .. rows[1].name .. " " .. rows[#rows].name)
table.sort(rows, function(a, b) return tonumber(a.value) < tonumber(b.value) end)
print("by value: " .. rows[1].value .. " " .. rows[#rows].value)
local selected = {}
for _, row in ipairs(rows) do
  if tonumber(row.group) == 3 then selected[#selected + 1] = row end
end
print("selected " .. #selected .. " rows")
local hash = {}
for _, row in ipairs(rows) do hash[row.id] = row end
print("row 777: " .. hash["777"].name .. " " .. hash["777"].value)
local out = {table.concat(columns, "\t")}
for _, row in ipairs(rows) do
  local cells = {}
  for i, name in ipairs(columns) do cells[i] = row[name] end
  out[#out + 1] = table.concat(cells, "\t")
end
file = assert(io.open("out.tsv", "wb"))
file:write(table.concat(out, "\n"), "\n")
file:close()
print("saved")
