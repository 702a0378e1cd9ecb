-- Record sort: 100,000 records {id, score, name} times the size factor with Park-Miller scores,
-- sorted by score with a compare function; prints the first and last id and a checksum of the
-- order.
local function byscore(a, b)
    return a.score < b.score
end
local count = 100000 * tonumber(arg[1] or "1")
local x = 42
local records = {}
for i = 0, count - 1 do
    x = x * 48271 % 2147483647
    records[i + 1] = {id = i, score = x, name = "r" .. i}
end
table.sort(records, byscore)
local checksum = 0
for i = 0, count - 1 do checksum = checksum + i % 1000 * records[i + 1].id end
print(records[1].id .. " " .. records[count].id .. " " .. checksum)
