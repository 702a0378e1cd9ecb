# Byte buffer: 320,000 bytes times the size factor, each set on its own, then each read back
# and summed; prints the length and the sum.
import sys

count = 320000 * (int(sys.argv[1]) if len(sys.argv) > 1 else 1)
buffer = bytearray(count)
for i in range(count):
    buffer[i] = i * 7 % 256
total = 0
for i in range(count):
    total += buffer[i]
print(len(buffer), total)
