-- Sum 1..10,000,000 (see bench/xbase_bench.cpp).
local t0 = os.clock()
local n = 0
for i = 1, 10000000 do n = n + i end
assert(n == 50000005000000)
print(string.format("lua  loop 1..10^7:                       %.4f s", os.clock() - t0))
