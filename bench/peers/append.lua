-- Builds a text one digit at a time: 200,000 digits times the size factor. Lua texts are
-- immutable, so the pieces go into a buffer that is joined once.
local count = 200000 * tonumber(arg[1] or "1")
local parts = {}
for i = 0, count - 1 do parts[#parts + 1] = tostring(i % 10) end
local s = table.concat(parts)
print(#s .. " " .. s:sub(-12))
