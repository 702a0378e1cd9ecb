-- Map by text key: 200,000 inserts times the size factor under Park-Miller keys into a table,
-- a lookup of every key, then every other key removed; prints the members left and a checksum
-- of the lookups.
local count = 200000 * tonumber(arg[1] or "1")
local map = {}
local x = 42
for i = 0, count - 1 do
    x = x * 48271 % 2147483647
    map["k" .. x] = i
end
local checksum = 0
x = 42
for i = 0, count - 1 do
    x = x * 48271 % 2147483647
    checksum = checksum + map["k" .. x] % 1000
end
x = 42
for i = 0, count - 1, 2 do
    x = x * 48271 % 2147483647
    map["k" .. x] = nil
    x = x * 48271 % 2147483647
end
local left = 0
for _ in pairs(map) do left = left + 1 end
print(left .. " " .. checksum)
