# Word count: makes a text of about 5 MB times the size factor from 4,096 words of three
# syllables picked by Park-Miller numbers, splits it, counts the words in a dict, sorts the
# keys and reports the totals, the first and last key and the most frequent word.
import sys

syllables = ['ka', 'lo', 'mi', 'ne', 'su', 'ta', 'ri', 'po', 've', 'da', 'ge', 'hu', 'bi', 'fo', 'zan', 'wel']
vocabulary = [a + b + c for a in syllables for b in syllables for c in syllables]
count = 700000 * (int(sys.argv[1]) if len(sys.argv) > 1 else 1)
x = 42
picked = []
for i in range(count):
    x = x * 48271 % 2147483647
    picked.append(vocabulary[x % 4096])
text = ' '.join(picked)
counts = {}
for word in text.split(' '):
    counts[word] = counts.get(word, 0) + 1
keys = sorted(counts)
best = keys[0]
for key in keys:
    if counts[key] > counts[best]:
        best = key
last = keys[-1]
print(f"{len(text)} {len(keys)} {keys[0]}={counts[keys[0]]} {last}={counts[last]} {best}={counts[best]}")
