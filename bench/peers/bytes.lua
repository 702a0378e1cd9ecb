-- Byte buffer: 320,000 bytes times the size factor, each set on its own, then each read back
-- and summed; prints the length and the sum. Lua strings are immutable, so the buffer is a
-- table of byte values.
local count = 320000 * tonumber(arg[1] or "1")
local buffer = {}
for i = 1, count do buffer[i] = 0 end
for i = 0, count - 1 do buffer[i + 1] = i * 7 % 256 end
local sum = 0
for i = 1, count do sum = sum + buffer[i] end
print(#buffer .. " " .. sum)
