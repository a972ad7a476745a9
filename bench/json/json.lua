-- Reading a 20 MiB JSON document of nested objects and arrays with a small
-- JSON reader and writing the result back with a small JSON writer (Lua has
-- none of its own); arrays are written as objects keyed by position, as
-- json:string writes them, and objects keep their keys' order.
local parts = {}
for i = 0, 199 do
  local group = {}
  for j = 0, 999 do
    local n = i * 1000 + j
    group[#group + 1] = '{"id":' .. n .. ',"name":"item ' .. n .. ' a\\/b","tags":["red","caf\\u00e9","x\\"y"],'
      .. '"pos":{"x":' .. j .. '.5,"y":-' .. i .. '},"ok":true,"none":null}'
  end
  parts[#parts + 1] = '[' .. table.concat(group, ',') .. ']'
end
local doc = '{"groups":[' .. table.concat(parts, ',') .. ']}'

-- Values: strings, numbers, true, false, a null marker, arrays {list = {...}}
-- and objects {keys = {...}, values = {...}}.
local null = {}
local find, sub, byte, char = string.find, string.sub, string.byte, string.char
local escapes = { ['"'] = '"', ['\\'] = '\\', ['/'] = '/', b = '\b', f = '\f', n = '\n', r = '\r', t = '\t' }

local function utf8_of(code)
  return utf8.char(code)
end

local parse_value

local function skip(text, at)
  local _, last = find(text, '^[ \t\r\n]*', at)
  return last + 1
end

local function parse_string(text, at)
  local pieces, start = nil, at + 1
  while true do
    local stop = find(text, '["\\]', start)
    if not stop then error('unterminated string') end
    if byte(text, stop) == 34 then
      if not pieces then return sub(text, at + 1, stop - 1), stop + 1 end
      pieces[#pieces + 1] = sub(text, start, stop - 1)
      return table.concat(pieces), stop + 1
    end
    pieces = pieces or {}
    pieces[#pieces + 1] = sub(text, start, stop - 1)
    local letter = sub(text, stop + 1, stop + 1)
    if letter == 'u' then
      local code = tonumber(sub(text, stop + 2, stop + 5), 16)
      local after = stop + 6
      if code >= 0xD800 and code <= 0xDBFF and sub(text, after, after + 1) == '\\u' then
        local low = tonumber(sub(text, after + 2, after + 5), 16)
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00)
        after = after + 6
      end
      pieces[#pieces + 1] = utf8_of(code)
      start = after
    else
      pieces[#pieces + 1] = escapes[letter] or error('bad escape')
      start = stop + 2
    end
  end
end

function parse_value(text, at)
  at = skip(text, at)
  local c = byte(text, at)
  if c == 123 then -- {
    local keys, values = {}, {}
    at = skip(text, at + 1)
    if byte(text, at) == 125 then return { keys = keys, values = values }, at + 1 end
    while true do
      local key
      key, at = parse_string(text, skip(text, at))
      at = skip(text, at) + 1 -- the colon
      local value
      value, at = parse_value(text, at)
      keys[#keys + 1] = key
      values[#values + 1] = value
      at = skip(text, at)
      local d = byte(text, at)
      at = at + 1
      if d == 125 then return { keys = keys, values = values }, at end
    end
  elseif c == 91 then -- [
    local list = {}
    at = skip(text, at + 1)
    if byte(text, at) == 93 then return { list = list }, at + 1 end
    while true do
      local value
      value, at = parse_value(text, at)
      list[#list + 1] = value
      at = skip(text, at)
      local d = byte(text, at)
      at = at + 1
      if d == 93 then return { list = list }, at end
    end
  elseif c == 34 then
    return parse_string(text, at)
  elseif c == 116 then
    return true, at + 4
  elseif c == 102 then
    return false, at + 5
  elseif c == 110 then
    return null, at + 4
  end
  local first, last = find(text, '^-?%d+%.?%d*[eE]?[-+]?%d*', at)
  local number = sub(text, first, last)
  if find(number, '[.eE]') then return tonumber(number) + 0.0, last + 1 end
  return math.tointeger(tonumber(number)), last + 1
end

local string_escapes = { ['"'] = '\\"', ['\\'] = '\\\\', ['/'] = '\\/', ['\b'] = '\\b', ['\f'] = '\\f',
  ['\n'] = '\\n', ['\r'] = '\\r', ['\t'] = '\\t' }
local function escape_string(s)
  return (string.gsub(s, '[%c"\\/]', function(c) return string_escapes[c] or string.format('\\u%04x', byte(c)) end))
end

local out = {}
local function write(value)
  local kind = type(value)
  if kind == 'string' then
    out[#out + 1] = '"' .. escape_string(value) .. '"'
  elseif kind == 'number' then
    out[#out + 1] = math.type(value) == 'integer' and string.format('%d', value) or string.format('%.14g', value)
  elseif kind == 'boolean' then
    out[#out + 1] = value and 'true' or 'false'
  elseif value == null then
    out[#out + 1] = 'null'
  elseif value.list then
    out[#out + 1] = '{'
    for index, item in ipairs(value.list) do
      out[#out + 1] = (index > 1 and ',"' or '"') .. (index - 1) .. '":'
      write(item)
    end
    out[#out + 1] = '}'
  else
    out[#out + 1] = '{'
    for index, key in ipairs(value.keys) do
      out[#out + 1] = (index > 1 and ',"' or '"') .. escape_string(key) .. '":'
      write(value.values[index])
    end
    out[#out + 1] = '}'
  end
end

local data = parse_value(doc, 1)
write(data)
io.write(table.concat(out), '\n')
