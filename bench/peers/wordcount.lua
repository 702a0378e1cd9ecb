-- Word count: makes a text of about 5 MB times the size factor from 4,096 words of three
-- syllables picked by Park-Miller numbers, splits it, counts the words in a table, sorts the
-- keys and reports the totals, the first and last key and the most frequent word.
local syllables = {'ka', 'lo', 'mi', 'ne', 'su', 'ta', 'ri', 'po', 've', 'da', 'ge', 'hu', 'bi', 'fo', 'zan', 'wel'}
local vocabulary = {}
for _, a in ipairs(syllables) do
    for _, b in ipairs(syllables) do
        for _, c in ipairs(syllables) do vocabulary[#vocabulary + 1] = a .. b .. c end
    end
end
local count = 700000 * tonumber(arg[1] or "1")
local x = 42
local picked = {}
for i = 1, count do
    x = x * 48271 % 2147483647
    picked[i] = vocabulary[x % 4096 + 1]
end
local text = table.concat(picked, " ")
local counts = {}
for word in string.gmatch(text, "[^ ]+") do counts[word] = (counts[word] or 0) + 1 end
local keys = {}
for key in pairs(counts) do keys[#keys + 1] = key end
table.sort(keys)
local best = keys[1]
for _, key in ipairs(keys) do if counts[key] > counts[best] then best = key end end
local last = keys[#keys]
print(#text .. " " .. #keys .. " " .. keys[1] .. "=" .. counts[keys[1]] .. " " .. last .. "=" ..
      counts[last] .. " " .. best .. "=" .. counts[best])
