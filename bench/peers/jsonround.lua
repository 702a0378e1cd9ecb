-- JSON round trip: 20,000 records times the size factor, each with a number, a text, a
-- Park-Miller score and a list of two tags, written as one JSON text and read back; prints the
-- record count and a checksum of what was read. Lua has no JSON library: a small encoder and
-- decoder are part of the script.
local escapes = {['"'] = '\\"', ['\\'] = '\\\\', ['\n'] = '\\n', ['\r'] = '\\r', ['\t'] = '\\t'}
local unescapes = {['"'] = '"', ['\\'] = '\\', ['/'] = '/', n = '\n', r = '\r', t = '\t',
                   b = '\b', f = '\f'}

local function encode(value, out)
    local kind = type(value)
    if kind == "table" then
        if value[1] ~= nil or next(value) == nil then
            out[#out + 1] = "["
            for i, item in ipairs(value) do
                if i > 1 then out[#out + 1] = "," end
                encode(item, out)
            end
            out[#out + 1] = "]"
        else
            out[#out + 1] = "{"
            local first = true
            for key, item in pairs(value) do
                if not first then out[#out + 1] = "," end
                first = false
                encode(tostring(key), out)
                out[#out + 1] = ":"
                encode(item, out)
            end
            out[#out + 1] = "}"
        end
    elseif kind == "string" then
        out[#out + 1] = '"' .. value:gsub('[%c"\\]', function(c)
            return escapes[c] or string.format("\\u%04x", c:byte())
        end) .. '"'
    elseif kind == "number" or kind == "boolean" then
        out[#out + 1] = tostring(value)
    else
        out[#out + 1] = "null"
    end
end

local function decode(text)
    local pos = 1
    local function skip()
        pos = text:find("[^ \t\r\n]", pos) or #text + 1
    end
    local value
    local function sequence(close, add)
        pos = pos + 1
        skip()
        if text:sub(pos, pos) == close then
            pos = pos + 1
            return
        end
        repeat
            add()
            skip()
            local c = text:sub(pos, pos)
            pos = pos + 1
            if c ~= "," and c ~= close then error("expected , or " .. close .. " at " .. pos) end
        until c == close
    end
    function value()
        skip()
        local c = text:sub(pos, pos)
        if c == "{" then
            local object = {}
            sequence("}", function()
                local key = value()
                skip()
                if text:sub(pos, pos) ~= ":" then error("expected : at " .. pos) end
                pos = pos + 1
                object[key] = value()
            end)
            return object
        elseif c == "[" then
            local array = {}
            sequence("]", function() array[#array + 1] = value() end)
            return array
        elseif c == '"' then
            local start, finish = pos + 1, pos + 1
            while true do
                finish = text:find('["\\]', finish)
                if not finish then error("unterminated string") end
                if text:sub(finish, finish) == '"' then break end
                finish = finish + 2
            end
            pos = finish + 1
            return (text:sub(start, finish - 1):gsub("\\(u?)(.)(%x?%x?%x?)", function(u, c, hex)
                if u == "u" then return utf8.char(tonumber(c .. hex, 16)) end
                return unescapes[c] .. hex
            end))
        end
        local word = text:match("^[%w%.%+%-]+", pos)
        if not word then error("unexpected character at " .. pos) end
        pos = pos + #word
        if word == "true" then return true elseif word == "false" then return false
        elseif word == "null" then return nil end
        return tonumber(word) or error("invalid literal " .. word)
    end
    return value()
end

local count = 20000 * tonumber(arg[1] or "1")
local x = 42
local records = {}
for i = 0, count - 1 do
    x = x * 48271 % 2147483647
    records[i + 1] = {id = i, name = "item " .. i, score = x % 1000,
                      tags = {"t" .. x % 7, "group " .. x % 11}}
end
local out = {}
encode(records, out)
local back = decode(table.concat(out))
local checksum = 0
for _, record in ipairs(back) do
    checksum = checksum + record.id + record.score + #record.name + #record.tags[2]
end
print(#back .. " " .. checksum)
