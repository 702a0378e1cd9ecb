# Record sort: 100,000 records {id, score, name} times the size factor with Park-Miller scores,
# sorted by score with a compare function; prints the first and last id and a checksum of the
# order.
import functools
import sys


def byscore(a, b):
    return -1 if a['score'] < b['score'] else (1 if a['score'] > b['score'] else 0)


count = 100000 * (int(sys.argv[1]) if len(sys.argv) > 1 else 1)
x = 42
records = []
for i in range(count):
    x = x * 48271 % 2147483647
    records.append({'id': i, 'score': x, 'name': f'r{i}'})
s = sorted(records, key=functools.cmp_to_key(byscore))
checksum = 0
for i in range(count):
    checksum += i % 1000 * s[i]['id']
print(s[0]['id'], s[count - 1]['id'], checksum)
