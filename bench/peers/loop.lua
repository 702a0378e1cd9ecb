-- A counting loop: the sum of 0 .. 1,000,000 times the size factor, less one.
local count = 1000000 * tonumber(arg[1] or "1")
local s = 0
for i = 0, count - 1 do s = s + i end
print(s)
