-- Upper-casing 10 MiB of UTF-8 text: Lua's string.upper knows ASCII only,
-- so Cyrillic letters go through a table of their two-byte forms.
local text = "Съешь же ещё этих мягких булок, да выпей чаю. "
for i = 1, 17 do text = text .. text end
local to_upper = {}
for code = 0x430, 0x44F do to_upper[utf8.char(code)] = utf8.char(code - 32) end
for code = 0x450, 0x45F do to_upper[utf8.char(code)] = utf8.char(code - 80) end
local upper = string.gsub(string.upper(text), "[\208\209][\128-\191]", to_upper)
local head = {}
local n = 0
for _, code in utf8.codes(upper) do
  n = n + 1
  if n > 30 then break end
  head[n] = utf8.char(code)
end
io.write(table.concat(head), " ", utf8.len(upper), "\n")
