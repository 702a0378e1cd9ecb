-- Line-wise file: writes 200,000 lines times the size factor into a scratch file one call per
-- line, reads them back one line per call and prints the count and the total length.
local count = 200000 * tonumber(arg[1] or "1")
local path = os.tmpname()
local tmpdir = os.getenv("TMPDIR")
if tmpdir then
    -- os.tmpname always names a file in /tmp; keep its unique name but honour TMPDIR.
    os.remove(path)
    path = tmpdir .. path:match("/[^/]*$")
end
local out = assert(io.open(path, "w"))
for i = 0, count - 1 do out:write("line " .. i .. " of the peers file\n") end
out:close()
local lines, total = 0, 0
for line in io.lines(path, "L") do
    lines = lines + 1
    total = total + #line
end
os.remove(path)
print(lines .. " " .. total)
