# Line-wise file: writes 200,000 lines times the size factor into a scratch file one call per
# line, reads them back one line per call and prints the count and the total length.
import os
import sys
import tempfile

count = 200000 * (int(sys.argv[1]) if len(sys.argv) > 1 else 1)
handle, path = tempfile.mkstemp(suffix='.txt')
with os.fdopen(handle, 'w') as out:
    for i in range(count):
        out.write(f'line {i} of the peers file\n')
lines = 0
total = 0
with open(path) as source:
    for line in source:
        lines += 1
        total += len(line)
os.remove(path)
print(lines, total)
