# A counting loop: the sum of 0 .. 1,000,000 times the size factor, less one.
import sys

count = 1000000 * (int(sys.argv[1]) if len(sys.argv) > 1 else 1)
s = 0
for i in range(count):
    s += i
print(s)
