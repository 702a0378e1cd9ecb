# JSON round trip: 20,000 records times the size factor, each with a number, a text, a
# Park-Miller score and a list of two tags, written as one JSON text and read back; prints the
# record count and a checksum of what was read.
import json
import sys

count = 20000 * (int(sys.argv[1]) if len(sys.argv) > 1 else 1)
x = 42
records = []
for i in range(count):
    x = x * 48271 % 2147483647
    records.append({'id': i, 'name': f'item {i}', 'score': x % 1000,
                    'tags': [f't{x % 7}', f'group {x % 11}']})
back = json.loads(json.dumps(records))
checksum = 0
for record in back:
    checksum += record['id'] + record['score'] + len(record['name']) + len(record['tags'][1])
print(len(back), checksum)
