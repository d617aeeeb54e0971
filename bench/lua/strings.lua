-- A text of 100,000 pieces, the idiomatic Lua way (a table, then concat).
local t0 = os.clock()
local t = {}
for k = 1, 100000 do t[#t + 1] = tostring(k) .. ";" end
local s = table.concat(t)
assert(#s == 588895)
print(string.format("lua  string of 100,000 pieces:           %.4f s", os.clock() - t0))
