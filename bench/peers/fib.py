# Recursive calls: fib(25), as many times as the size factor says.
import sys


def fib(x):
    if x < 2:
        return x
    return fib(x - 1) + fib(x - 2)


factor = int(sys.argv[1]) if len(sys.argv) > 1 else 1
total = 0
for r in range(factor):
    total += fib(25)
print(total)
