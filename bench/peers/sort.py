# Fills a vector with 200,000 pseudo-random numbers times the size factor (Park-Miller) and
# sorts it by value.
import sys

factor = int(sys.argv[1]) if len(sys.argv) > 1 else 1
count = 200000 * factor
x = 42
v = []
for i in range(count):
    x = x * 48271 % 2147483647
    v.append(x)
s = sorted(v)
print(s[0], s[100000 * factor], s[count - 1])
