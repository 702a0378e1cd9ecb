# Builds a text one digit at a time: 200,000 digits times the size factor.
import sys

count = 200000 * (int(sys.argv[1]) if len(sys.argv) > 1 else 1)
s = ''
for i in range(count):
    s += str(i % 10)
print(len(s), s[-12:])
