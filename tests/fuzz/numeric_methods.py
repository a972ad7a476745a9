#!/usr/bin/env python3
"""Writes a script of random numeric methods for the differential run
(run_numeric_differential tests/fuzz/numeric_methods.py): a handful of MAIN
methods over random parameters and locals that call each other, recursion
bounded by a decreasing first parameter (some of it deep enough to meet the
recursion guard), ^if chains, stores into parameters, locals and $result,
literal text, every numeric operator, unset reads, divisions by zero,
calls with too few or too many arguments and now and then something no
numeric method holds. A main calls each method in three rounds (a method
redefined between two of them now and then), each call inside ^try, from
loops and from a class too, and prints the value with its kind or the
exception's type, source, comment and position; the deepest call the
recursion guard lets through is searched for; a last unguarded call shows
the trace of what it raises. The seed is the only argument; the same seed
writes the same script."""
import random
import sys

NUMBERS = ['0', '1', '-1', '2', '7', '3.5', '-0.0', '0.5', '31', '32', '2147483647', '2147483648', '-2147483649',
           '1e300', '0.1', '1000003', '9007199254740993']
SMALL = ['0', '1', '2', '3', '-1', '0.5']
# Right operands of the divisions, mostly not zero: a run that divides by
# zero stops, and most runs should get through.
DIVISORS = ['1', '2', '3', '7', '-2', '0.5', '2147483647', '1e300']
DIVISIONS = ['/', '%', '\\']
TEXTS = ['x', ' ', '\n', ' t ', 'text', '\n\n']
BINARY = ['+', '-', '*', '/', '%', '\\', '<<', '>>', '&', '|', '!|', '<', '>', '<=', '>=', '==', '!=', '!||']
UNARY = ['-', '~', '!']
# What fuel tests make the depth run out, in the ways a condition can say it.
GUARDS = ['$n > 0', '$n >= 1', '!($n <= 0)', '0 < $n', '$n > 0.5']
TRY = '{$exception.handled(1)<$exception.type $exception.source $exception.comment $exception.lineno:$exception.colno>}'
# The value kept in $r, printed with its kind: a bool has no text.
SHOW = '^if($r is bool){b^if($r){1}{0}}($r is int){i$r}($r is double){d$r}{s$r}'


def chance(p):
    return random.random() < p


class Method:
    """One generated method: its name, parameters, locals and kind: plain,
    or one whose first parameter n is the fuel of its recursion (local and
    direct: passed on through a local or read directly; mixed: both; tree:
    two calls a level; mutual: a pair calling each other). cost: about how
    many calls one call of it makes."""

    def __init__(self, name, kind, params, locals_):
        self.name = name
        self.kind = kind
        self.params = params
        self.locals = locals_
        self.cost = 1
        self.body = ''

    @property
    def fuel(self):
        return self.kind != 'plain'


class Context:
    """What the body being written may read, store and call."""

    def __init__(self, method, callees, deep):
        self.method = method
        self.callees = callees
        # In a deep method every call that runs at each level is cheap and
        # its arguments read no parameter: a parameter passed on directly
        # at every level makes each of its reads walk the whole chain of
        # callers.
        self.deep = deep
        self.calls_left = 1 if deep else 2
        # Most methods are all numeric; some hold one thing that is not.
        self.odd_left = 1 if chance(0.3) else 0
        # The locals known to be set; the others are read now and then.
        self.set_locals = []
        # Plain methods loop now and then, over the local q, which no other
        # statement stores into.
        self.loops = 'q' in method.locals

    def odd(self, p):
        if self.odd_left and chance(p):
            self.odd_left -= 1
            return True
        return False

    def readable(self, args):
        locals_ = self.set_locals if chance(0.97) else self.method.locals
        if args and self.deep:
            return locals_ or ['m']
        return self.method.params + locals_ or ['undeclared']


def literal():
    return random.choice(NUMBERS)


def read(ctx, args):
    names = ctx.readable(args)
    if chance(0.01):
        return '$result'
    return '$' + random.choice(names)


def odd_ingredient(ctx):
    r = random.random()
    if r < 0.15:
        # A name no frame declares: read from MAIN.
        return '$undeclared'
    if r < 0.3:
        return '$caller.n'
    if r < 0.6:
        return '^eval(%s)' % expression(ctx, 1, False)
    if r < 0.8:
        return '$MAIN:x'
    return '(%s %s %s)' % (expression(ctx, 1, False), random.choice(['&&', '||']), expression(ctx, 1, False))


def expression(ctx, depth, calls=True, args=False):
    r = random.random()
    if calls and ctx.calls_left > 0 and ctx.callees and r < 0.15:
        return call(ctx, random.choice(ctx.callees))
    if ctx.odd(0.03):
        return odd_ingredient(ctx)
    if depth == 0 or r < 0.35:
        return read(ctx, args) if chance(0.6) else literal()
    if r < 0.38:
        # Deep on the right: every left operand waits on the stack.
        count = random.randint(4, 14)
        lefts = ''.join('(%s %s ' % (literal() if chance(0.5) else read(ctx, args), random.choice(BINARY))
                        for _ in range(count))
        return lefts + expression(ctx, depth - 1, calls, args) + ')' * count
    if r < 0.45:
        return random.choice(UNARY) + '(' + expression(ctx, depth - 1, calls, args) + ')'
    operator = random.choice(BINARY)
    left = expression(ctx, depth - 1, calls, args)
    if operator in DIVISIONS and chance(0.75):
        return '(%s %s %s)' % (left, operator, random.choice(DIVISORS))
    return '(%s %s %s)' % (left, operator, expression(ctx, depth - 1, calls, args))


def argument_list(arguments):
    """Arguments as (a;b) or as (a)(b)."""
    if not arguments:
        return '[]'
    if chance(0.5):
        return '(' + ';'.join(arguments) + ')'
    return ''.join('(' + a + ')' for a in arguments)


def argument(ctx):
    r = random.random()
    if ctx.odd(0.05):
        return '[5]'
    if r < 0.03 and not ctx.deep:
        return '(%s)' % call(ctx, random.choice(ctx.callees)) if ctx.callees else '(1)'
    return '(%s)' % (literal() if r < 0.35 else expression(ctx, random.randint(0, 2), False, True))


def arguments_of(ctx, callee, count, first=None):
    """count arguments for callee, the first one given, the others random."""
    parts = [first] if first is not None else []
    while len(parts) < count:
        parts.append(argument(ctx))
    if any(p.startswith('[') for p in parts):
        return ''.join(parts)
    inner = [p[1:-1] for p in parts]
    return argument_list(inner)


def argument_count(callee):
    count = len(callee.params)
    r = random.random()
    if r < 0.06:
        return count + 1
    if r < 0.12 and count > 0:
        return count - 1
    return count


def call(ctx, callee):
    """A call of another method: plain ones with any arguments, those with
    fuel with a small one."""
    ctx.calls_left -= 1
    count = argument_count(callee)
    first = '(%s)' % random.choice(SMALL) if callee.fuel and count > 0 else None
    return '^%s%s' % (callee.name, arguments_of(ctx, callee, count, first))


def store(ctx):
    method = ctx.method
    targets = [p for p in method.params if p != 'n'] + [v for v in method.locals if v != 'q'] + ['result', 'result']
    if ctx.odd(0.05):
        if chance(0.5):
            return '$MAIN:x(%s)' % expression(ctx, 2)
        return '$%s[%s]' % (random.choice(targets), random.choice(['abc', '12', '']))
    return '$%s(%s)' % (random.choice(targets), expression(ctx, random.randint(1, 3)))


def if_chain(ctx, depth, make_body):
    """^if(c){..}, with else-if pairs and an else now and then."""
    text = '^if(%s){%s}' % (expression(ctx, random.randint(1, 3)), make_body())
    for _ in range(random.choice([0, 0, 1, 1, 2])):
        text += '(%s){%s}' % (expression(ctx, random.randint(1, 3)), make_body())
    if chance(0.6):
        text += '{%s}' % make_body()
    return text


def block(ctx, depth):
    parts = []
    for _ in range(random.randint(1, 3)):
        r = random.random()
        if r < 0.2:
            parts.append(random.choice(TEXTS))
        elif r < 0.35 and depth > 0:
            parts.append(if_chain(ctx, depth, lambda: block(ctx, depth - 1)))
        elif r < 0.5 and depth > 0 and ctx.loops:
            parts.append(loop(ctx))
        elif ctx.callees and ctx.calls_left > 0 and ctx.odd(0.05):
            # A statement that emits a call: no numeric method holds one.
            parts.append(call(ctx, random.choice(ctx.callees)))
        else:
            parts.append(store(ctx))
    return ''.join(parts)


def loop(ctx):
    """^for or ^while over q with a few rounds, its body calling nothing."""
    ctx.loops = False
    calls_left, ctx.calls_left = ctx.calls_left, 0
    body = block(ctx, 1)
    ctx.calls_left = calls_left
    ctx.loops = True
    if chance(0.5):
        return '^for[q](%s;%s){%s}' % (random.choice(['-1', '0', '1', '2']), random.choice(['0', '1', '3', '4']), body)
    return '$q(0)^while($q < %s){%s$q($q + 1)}' % (random.choice(['0', '1', '3', '4']), body)


def fuel_argument(ctx, method, through_local):
    """The decreasing argument of a recursive call: directly ($n - 1) or
    through the local m."""
    step = random.choice(['1', '1', '1', '2']) if method.kind == 'tree' else '1'
    if through_local:
        return '$m($n - %s)' % step, '($m)'
    return '', '($n - %s)' % step


def recursive_call(ctx, method, target, through_local):
    prelude, first = fuel_argument(ctx, method, through_local)
    count = argument_count(target) if not ctx.deep or chance(0.5) else len(target.params)
    if count == 0:
        return prelude, '^%s[]' % target.name
    return prelude, '^%s%s' % (target.name, arguments_of(ctx, target, count, first))


def recursion(ctx, method, target, through_local):
    """The body's recursive step: a store whose expression calls target
    with less fuel, with more computed around it."""
    prelude, called = recursive_call(ctx, method, target, through_local)
    if method.kind == 'tree':
        _, second = recursive_call(ctx, method, target, through_local)
        called = '(%s %s %s)' % (called, random.choice(['+', '-', '*', '\\', '%', '<', '!||']), second)
    operator = random.choice(BINARY + ['+', '+', '-'])
    around = expression(ctx, 1, False)
    value = random.choice(['%s %s %s' % (called, operator, around), called, '%s %s %s' % (around, operator, called)])
    target_name = 'result' if chance(0.85) else random.choice(method.locals + ['result'])
    text = prelude + '$%s(%s)' % (target_name, value)
    if target_name != 'result':
        text += '$result($%s)' % target_name
    if chance(0.3):
        text = block(ctx, 0) + text
    if chance(0.3):
        text += block(ctx, 0)
    r = random.random()
    if r < 0.2:
        # Nested ^if bodies around the step: each is a run of its own that
        # the recursion guard counts.
        for _ in range(random.randint(1, 4)):
            text = '^if(%s){%s}' % (random.choice(['1', '$n', '-1', '$n >= 0']), text)
    elif r < 0.3:
        # The call in a condition.
        text = prelude + '^if((%s) %s 0.5){$result(1)}{$result(%s)}' % (
            called, random.choice(['<', '>', '!=']), expression(ctx, 1, False))
    return text


def recursive_body(ctx, method, partner):
    """Base and recursive branches guarded by the fuel, in one of several
    shapes; mixed methods recurse through the local down to a literal
    depth and read the argument directly below it."""
    target = partner or method
    base = block(ctx, 1)
    guard = random.choice(GUARDS)
    kind = method.kind
    if kind == 'mixed':
        limit = random.choice(['8', '16', '30'])
        far = recursion(ctx, method, target, True)
        near = recursion(ctx, method, target, False)
        return '^if($n > %s){%s}(%s){%s}{%s}' % (limit, far, guard, near, base)
    through_local = kind == 'local' or (kind == 'mutual' and method.name.endswith('a'))
    step = recursion(ctx, method, target, through_local)
    if chance(0.3):
        # An else-if pair ahead of the step, and the base last.
        return '^if(%s){%s}(%s){%s}{%s}' % (expression(ctx, 2, False), block(ctx, 1), guard, step, base)
    if chance(0.5):
        return '^if(%s){%s}{%s}' % (guard, step, base)
    return '^if(!(%s)){%s}{%s}' % (guard, base, step)


def make_methods():
    methods = []
    count = random.randint(3, 6)
    for i in range(count):
        kind = random.choice(['plain', 'plain', 'plain', 'local', 'mixed', 'direct', 'tree', 'mutual'])
        params = random.sample(['a', 'b', 'c'], random.randint(0, 3))
        if kind == 'plain' and chance(0.25):
            # Many arguments: their values fill the run's stack.
            params = ['p%d' % k for k in range(random.randint(8, 28))]
        locals_ = random.sample(['x', 'y', 'z', 'w'], random.randint(0, 3))
        if kind != 'plain':
            params = ['n'] + params[:random.randint(0, 1)]
            locals_ = ['m'] + locals_
        elif chance(0.6):
            locals_.append('q')
        if kind == 'mutual':
            methods.append(Method('m%da' % i, kind, params, locals_))
            methods.append(Method('m%db' % i, kind, list(params), list(locals_)))
        else:
            methods.append(Method('m%d' % i, kind, params, locals_))
    return methods


def write_bodies(methods):
    for index, method in enumerate(methods):
        write_body(methods, index, method)


def write_body(methods, index, method):
    """The body of method, the index-th of methods: it calls earlier
    ones only, and cheap ones from a deep method, so that the call tree
    stays small."""
    deep = method.kind in ('local', 'mixed', 'mutual', 'direct')
    callees = [m for m in methods[:index] if not (m.kind == 'mutual' and m.name[:-1] == method.name[:-1])
               and (m.cost <= (3 if deep or method.kind == 'tree' else 8))]
    ctx = Context(method, callees, deep)
    # Locals are mostly set before anything reads them, and $result
    # mostly set last: the other paths stop a numeric run.
    parts = []
    for name in method.locals:
        if chance(0.9):
            parts.append('$%s(%s)' % (name, expression(ctx, random.randint(0, 2))))
            ctx.set_locals.append(name)
    for _ in range(random.randint(0, 2)):
        parts.append(block(ctx, 2))
    if method.fuel:
        partner = None
        if method.kind == 'mutual':
            partner = next(m for m in methods if m.name[:-1] == method.name[:-1] and m is not method)
        parts.append(recursive_body(ctx, method, partner))
    for _ in range(random.randint(0, 2)):
        parts.append(block(ctx, 2))
    if not method.fuel and chance(0.85):
        parts.append('$result(%s)' % expression(ctx, random.randint(0, 3)))
    method.body = random.choice(['', '\n']).join(parts)
    # Methods with fuel recurse even when called with a little of it.
    method.cost = 6 if method.fuel else 1 + (2 - ctx.calls_left) * 3


def declaration(method):
    text = '@%s[%s]' % (method.name, ';'.join(method.params))
    if method.locals:
        text += '[%s]' % ';'.join(method.locals)
    return text + '\n' + method.body + '\n'


def main_arguments(method, fuel):
    count = argument_count(method)
    parts = ['(%s)' % fuel] if method.fuel and count > 0 else []
    while len(parts) < count:
        r = random.random()
        parts.append('[5]' if r < 0.04 else '($k)' if r < 0.2 else '(%s)' % literal())
    if any(p.startswith('[') for p in parts):
        return ''.join(parts) or '[]'
    return argument_list([p[1:-1] for p in parts])


def fuel_for(method):
    if method.kind == 'tree':
        return random.choice(['0', '1', '3', '5', '7', '$k + 4', '2.5'])
    if method.kind == 'direct':
        return random.choice(['0', '1', '5', '20', '60', '$k * 10', '3.5'])
    return random.choice(['0', '1', '5', '50', '200', '$k * 100', '-1', '7.5'])


def cases(methods):
    lines = ['@cases[][r;lo;hi;mid;ok;k;i]', '$k($round)']
    for method in methods:
        for _ in range(random.randint(2, 4)):
            call_text = '^%s%s%s' % ('MAIN:' if chance(0.15) else '', method.name,
                                     main_arguments(method, fuel_for(method)))
            r = random.random()
            if r < 0.4:
                lines.append('%s: ^try{$r[%s]%s}%s' % (method.name, call_text, SHOW, TRY))
            elif r < 0.5:
                lines.append('%s: ^try{$r[<%s>]%s}%s' % (method.name, call_text, SHOW, TRY))
            elif r < 0.6:
                lines.append('%s: ^try{$r(%s %s %s)%s}%s' % (method.name, call_text, random.choice(BINARY),
                                                             call_text, SHOW, TRY))
            elif r < 0.7:
                # Arguments read from a loop's variable.
                lines.append('%s: ^for[i](0;2){^try{$r(%s)%s}%s }' % (method.name, call_text.replace('$k', '$i'),
                                                                      SHOW, TRY))
            else:
                lines.append('%s: ^try{$r(%s)%s}%s' % (method.name, call_text, SHOW, TRY))
        if method.kind in ('local', 'mixed', 'mutual') and method.params[0] == 'n':
            # The deepest call that the recursion guard lets through.
            rest = ''.join('(%s)' % literal() for _ in method.params[1:])
            # Made from a few runs deeper now and then: the guard counts
            # them too.
            around = random.choice([0, 0, 1, 3])
            lines.append('$lo(0)$hi(1200)^while($hi - $lo > 1){$mid(($lo + $hi) \\ 2)^try{%s$r(^%s($mid)%s)%s$ok(1)}'
                         '{$exception.handled(1)$ok(0)}^if($ok){$lo($mid)}{$hi($mid)}}%s deepest: $lo'
                         % ('^if(1){' * around, method.name, rest, '}' * around, method.name))
    lines.append('x=^try{$r($MAIN:x)%s}%s' % (SHOW, TRY))
    lines.append('from a class: ^try{$r[^Runner:go($k)]$r}%s ^try{$r[^Runner::create[]]$r[^r.go($k)]$r}%s'
                 % (TRY, TRY))
    return '\n'.join(lines) + '\n'


def runner(methods):
    """A class whose method calls MAIN's methods with arguments over its
    own locals, statically and on an object."""
    calls = []
    for method in random.sample(methods, min(3, len(methods))):
        text = '^%s%s%s' % ('MAIN:' if chance(0.5) else '', method.name,
                            main_arguments(method, random.choice(['$j', '1', '$k'])).replace('$k', '$j'))
        calls.append('^try{$v(%s)^if($v is bool){b}{$v}}{$exception.handled(1)<$exception.comment>}' % text)
    return '@CLASS\nRunner\n\n@create[]\n\n@go[k][j;v]\n$j($k + 1)\n%s\n' % ' '.join(calls)


def redefinition(methods):
    """A ^process that gives one plain method a new body, and maybe new
    parameters, between two rounds: the forms made before must not be
    used after it."""
    index = random.choice([i for i, m in enumerate(methods) if m.kind == 'plain'] or [0])
    old = methods[index]
    method = Method(old.name, old.kind, old.params if old.fuel or chance(0.6) else
                    random.sample(['a', 'b', 'c'], random.randint(0, 3)), old.locals)
    write_body(methods, index, method)
    # ^process compiles the text its code writes: the code escapes what
    # it is to keep.
    text = ''.join('^' + ch if ch in '^$;()[]{}"' else ch for ch in declaration(method).rstrip('\n'))
    return '^if($round == %d){^process{%s}}' % (random.randint(2, 3), text)


def main():
    random.seed(int(sys.argv[1]))
    methods = make_methods()
    write_bodies(methods)
    # The numeric form of a method is made on its second call: three rounds.
    print('@main[]')
    rounds = '^for[round](1;3){%s^cases[]\n}' % (redefinition(methods) if chance(0.25) else '')
    print(rounds)
    # One call last that no ^try guards: what it raises shows its trace.
    last = random.choice(methods)
    print('$r(^%s%s)' % (last.name, main_arguments(last, fuel_for(last)).replace('$k', '1')))
    print()
    print('@unhandled_exception[exception;stack]')
    print('$result[$exception.type $exception.source $exception.comment '
          '^stack.menu{$stack.name $stack.lineno:$stack.colno|}]')
    print()
    print(cases(methods))
    for method in methods:
        print(declaration(method))
    print(runner(methods))


main()
