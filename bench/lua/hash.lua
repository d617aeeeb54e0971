-- A table of n text keys built and read back (see bench/xbase_hash_bench.cpp).
local function claves(n)
  local a = {}
  for i = 1, n do a[i] = "C" .. i end
  return a
end
for _, n in ipairs({10000, 100000, 1000000}) do
  local a = claves(n)
  local best = math.huge
  for _ = 1, 3 do
    collectgarbage()
    local t0 = os.clock()
    local h = {}
    for i = 1, n do h[a[i]] = i end
    local s = 0
    for i = 1, n do s = s + h[a[i]] end
    local t = os.clock() - t0
    assert(s == n * (n + 1) // 2)
    if t < best then best = t end
  end
  print(string.format("lua  table of %8d keys, built and read:   %7.3f s  (%.3f us per key)", n, best, best * 1e6 / n))
end
