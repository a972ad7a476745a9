-- MD5 and SHA-1 of 100 MiB of text, both written in Lua (the standard
-- library has no digests). Whole 64-byte blocks are read with string.unpack.
local unpack, pack, format = string.unpack, string.pack, string.format

local function md5(message)
  local K, S = {}, {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21}
  for i = 1, 64 do K[i] = math.floor(math.abs(math.sin(i)) * 2 ^ 32) & 0xffffffff end
  local length = #message
  local tail = "\128" .. string.rep("\0", (55 - length) % 64) .. pack("<I8", length * 8)
  local a0, b0, c0, d0 = 0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476
  local X = {}
  local function block(text, at)
    X[0], X[1], X[2], X[3], X[4], X[5], X[6], X[7], X[8], X[9], X[10], X[11], X[12], X[13], X[14], X[15] =
      unpack("<I4I4I4I4I4I4I4I4I4I4I4I4I4I4I4I4", text, at)
    local a, b, c, d = a0, b0, c0, d0
    for i = 0, 63 do
      local f, g, s
      if i < 16 then f, g, s = (b & c) | (~b & d), i, S[1 + i % 4]
      elseif i < 32 then f, g, s = (d & b) | (~d & c), (5 * i + 1) % 16, S[5 + i % 4]
      elseif i < 48 then f, g, s = b ~ c ~ d, (3 * i + 5) % 16, S[9 + i % 4]
      else f, g, s = c ~ (b | ~d), (7 * i) % 16, S[13 + i % 4] end
      f = (f + a + K[i + 1] + X[g]) & 0xffffffff
      a, d, c = d, c, b
      b = (b + ((f << s) | (f >> (32 - s)))) & 0xffffffff
    end
    a0, b0, c0, d0 = (a0 + a) & 0xffffffff, (b0 + b) & 0xffffffff, (c0 + c) & 0xffffffff, (d0 + d) & 0xffffffff
  end
  local whole = length - length % 64
  for at = 1, whole, 64 do block(message, at) end
  local rest = message:sub(whole + 1) .. tail
  for at = 1, #rest, 64 do block(rest, at) end
  return format("%08x%08x%08x%08x", unpack(">I4I4I4I4", pack("<I4I4I4I4", a0, b0, c0, d0)))
end

local function sha1(message)
  local length = #message
  local h0, h1, h2, h3, h4 = 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0
  local W = {}
  local function rotate(x, n) return ((x << n) | (x >> (32 - n))) & 0xffffffff end
  local function block(text, at)
    W[0], W[1], W[2], W[3], W[4], W[5], W[6], W[7], W[8], W[9], W[10], W[11], W[12], W[13], W[14], W[15] =
      unpack(">I4I4I4I4I4I4I4I4I4I4I4I4I4I4I4I4", text, at)
    for t = 16, 79 do W[t] = rotate(W[t - 3] ~ W[t - 8] ~ W[t - 14] ~ W[t - 16], 1) end
    local a, b, c, d, e = h0, h1, h2, h3, h4
    for t = 0, 79 do
      local f, k
      if t < 20 then f, k = (b & c) | (~b & d), 0x5A827999
      elseif t < 40 then f, k = b ~ c ~ d, 0x6ED9EBA1
      elseif t < 60 then f, k = (b & c) | (b & d) | (c & d), 0x8F1BBCDC
      else f, k = b ~ c ~ d, 0xCA62C1D6 end
      a, b, c, d, e = (rotate(a, 5) + (f & 0xffffffff) + e + k + W[t]) & 0xffffffff, a, rotate(b, 30), c, d
    end
    h0, h1, h2, h3, h4 = (h0 + a) & 0xffffffff, (h1 + b) & 0xffffffff, (h2 + c) & 0xffffffff,
      (h3 + d) & 0xffffffff, (h4 + e) & 0xffffffff
  end
  local whole = length - length % 64
  for at = 1, whole, 64 do block(message, at) end
  local rest = message:sub(whole + 1) .. "\128" .. string.rep("\0", (55 - length) % 64) .. pack(">I8", length * 8)
  for at = 1, #rest, 64 do block(rest, at) end
  return format("%08x%08x%08x%08x%08x", h0, h1, h2, h3, h4)
end

local text = string.rep("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz.,", 1 << 20)
io.write(md5(text), "\n", sha1(text), "\n")
