-- Fills a vector with 200,000 pseudo-random numbers times the size factor (Park-Miller) and
-- sorts it by value.
local factor = tonumber(arg[1] or "1")
local count = 200000 * factor
local x = 42
local v = {}
for i = 1, count do
    x = x * 48271 % 2147483647
    v[i] = x
end
table.sort(v)
print(v[1] .. " " .. v[100000 * factor + 1] .. " " .. v[count])
