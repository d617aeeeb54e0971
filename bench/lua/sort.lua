-- Sorting 100,000 numbers with a comparison function.
local a, x = {}, 12345
for j = 1, 100000 do
  x = (x * 1103515245 + 12345) % 2147483648
  a[j] = x
end
local t0 = os.clock()
table.sort(a, function(p, q) return p < q end)
assert(a[1] <= a[2] and a[99999] <= a[100000])
print(string.format("lua  sort 100,000 numbers with function:  %.4f s", os.clock() - t0))
