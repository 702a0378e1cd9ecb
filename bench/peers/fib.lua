-- Recursive calls: fib(25), as many times as the size factor says.
local function fib(x)
    if x < 2 then return x end
    return fib(x - 1) + fib(x - 2)
end
local factor = tonumber(arg[1] or "1")
local total = 0
for r = 1, factor do total = total + fib(25) end
print(total)
