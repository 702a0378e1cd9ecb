# Map by text key: 200,000 inserts times the size factor under Park-Miller keys into a dict,
# a lookup of every key, then every other key removed; prints the members left and a checksum
# of the lookups.
import sys

count = 200000 * (int(sys.argv[1]) if len(sys.argv) > 1 else 1)
map = {}
x = 42
for i in range(count):
    x = x * 48271 % 2147483647
    map[f'k{x}'] = i
checksum = 0
x = 42
for i in range(count):
    x = x * 48271 % 2147483647
    checksum += map[f'k{x}'] % 1000
x = 42
for i in range(0, count, 2):
    x = x * 48271 % 2147483647
    del map[f'k{x}']
    x = x * 48271 % 2147483647
print(len(map), checksum)
