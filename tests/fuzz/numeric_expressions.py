#!/usr/bin/env python3
"""Writes a script of random numeric expressions for the differential run
(run_numeric_differential): literals of every awkward kind, variables that
hold numbers or texts, every unary and binary numeric operator, each case
stored, printed and used as a condition, with its error caught. The seed is
the only argument; the same seed writes the same script."""
import random
import sys

NUMBERS = ['0', '1', '-1', '7', '3.5', '-0.0', '2147483647', '2147483648', '-2147483649', '1e300', '0.1',
           '1000003', '9007199254740993']
TEXTS = ['12', 'abc', '', ' 3 ', '0x10', '1e3']
NAMES = ['a', 'b', 'c', 'd']
BINARY = ['+', '-', '*', '/', '%', '\\', '<<', '>>', '&', '|', '!|', '<', '>', '<=', '>=', '==', '!=', '!||']
UNARY = ['-', '~', '!']


def expression(depth):
    r = random.random()
    if depth == 0 or r < 0.3:
        return '$' + random.choice(NAMES) if random.random() < 0.6 else random.choice(NUMBERS)
    if r < 0.4:
        return random.choice(UNARY) + '(' + expression(depth - 1) + ')'
    return '(' + expression(depth - 1) + ' ' + random.choice(BINARY) + ' ' + expression(depth - 1) + ')'


def assignment(name):
    if random.random() < 0.8:
        return '$%s(%s)' % (name, random.choice(NUMBERS))
    return '$%s[%s]' % (name, random.choice(TEXTS))


def main():
    random.seed(int(sys.argv[1]))
    # Each case runs three times: the code is prepared from its second run.
    print('@main[]')
    print('^for[round](1;3){^cases[]\n}')
    print('@cases[][a;b;c;d;r]')
    for _ in range(300):
        e = expression(random.randint(1, 4))
        # A bool has no text: the stored value is made a number to print.
        print('%s^try{$r(%s + 0)$r ^if(%s){T}{F}}{$exception.handled(1)<$exception.comment '
              '$exception.lineno:$exception.colno>}' % (''.join(assignment(n) for n in NAMES), e, e))


main()
