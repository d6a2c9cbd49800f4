"""A small evaluator of the game's formula language, for the content tools.

It follows the game's rules closely enough to price upgrades and size runs exactly as the game
will: + - * / % in decimal arithmetic (28 digits, halves to even), ^ and the maths functions in
double precision, left-associative operators, a unary minus that binds tighter than ^, and
[Name] parameters answered by the caller (saved ints, then "Args<n>" arguments, else 0).
Standard library only.
"""
import decimal
import math
import re

_CTX = decimal.Context(prec=28, rounding=decimal.ROUND_HALF_EVEN, traps=[decimal.DivisionByZero,
                       decimal.Overflow, decimal.InvalidOperation])


class FormulaError(Exception):
    pass


_TOKEN = re.compile(r"""
    (?P<ws>[ \t\r\n\f]+)
  | (?P<float>\d*\.\d+)
  | (?P<int>\d+)
  | (?P<string>'(?:\\.|[^'\\])*')
  | (?P<op>\|\||&&|==|!=|<>|<=|>=|[-+*/%^()\[\],<>=!])
  | (?P<ident>[A-Za-z_][A-Za-z0-9_]*)
""", re.VERBOSE)

_KEYWORDS = {"or": "||", "and": "&&", "not": "!"}


def tokenize(text):
    pos, out = 0, []
    while pos < len(text):
        m = _TOKEN.match(text, pos)
        if not m:
            raise FormulaError(f"no token at column {pos}: {text[pos]!r}")
        pos = m.end()
        kind = m.lastgroup
        val = m.group(kind)
        if kind == "ws":
            continue
        if kind == "ident" and val in _KEYWORDS:
            kind, val = "op", _KEYWORDS[val]
        elif kind == "ident" and val in ("true", "false"):
            kind = "bool"
        out.append((kind, val))
    out.append(("eof", ""))
    return out


class _Parser:
    """Recursive descent over the grammar; builds nested tuples."""

    def __init__(self, text):
        self.toks = tokenize(text)
        self.i = 0

    def peek(self):
        return self.toks[self.i]

    def take(self, val=None):
        tok = self.toks[self.i]
        if val is not None and tok[1] != val:
            raise FormulaError(f"expected {val!r} at token {self.i}, found {tok[1] or '<EOF>'!r}")
        self.i += 1
        return tok

    def parse(self):
        if self.peek()[0] == "eof":
            raise FormulaError("Expression can't be empty")
        tree = self.binary(0)
        if self.peek()[0] != "eof":
            raise FormulaError(f"unexpected {self.peek()[1]!r}")
        return tree

    LEVELS = [("||",), ("&&",), ("=", "==", "!=", "<>"), ("<", "<=", ">", ">="), ("+", "-"),
              ("*", "/", "%"), ("^",)]

    def binary(self, level):
        if level == len(self.LEVELS):
            return self.unary()
        left = self.binary(level + 1)
        while self.peek()[0] == "op" and self.peek()[1] in self.LEVELS[level]:
            op = self.take()[1]
            left = ("bin", op, left, self.binary(level + 1))
        return left

    def unary(self):
        tok = self.peek()
        if tok == ("op", "-"):
            self.take()
            return ("neg", self.primary())
        if tok == ("op", "!"):
            self.take()
            return ("not", self.primary())
        return self.primary()

    def primary(self):
        kind, val = self.peek()
        if (kind, val) == ("op", "("):
            self.take()
            inner = self.binary(0)
            self.take(")")
            return inner
        if kind == "int":
            self.take()
            n = int(val)
            if n > 2**31 - 1:
                raise FormulaError("integer literal overflow")
            return ("int", n)
        if kind == "float":
            self.take()
            return ("dec", decimal.Decimal(val))
        if kind == "bool":
            self.take()
            return ("bool", val == "true")
        if kind == "string":
            self.take()
            return ("str", val[1:-1])
        if (kind, val) == ("op", "["):
            self.take()
            k, name = self.take()
            if k not in ("ident", "int"):
                raise FormulaError(f"bad parameter {name!r}")
            self.take("]")
            return ("param", name)
        if kind == "ident":
            self.take()
            self.take("(")
            args = []
            if self.peek() != ("op", ")"):
                args.append(self.binary(0))
                while self.peek() == ("op", ","):
                    self.take()
                    args.append(self.binary(0))
            self.take(")")
            return ("call", val, args)
        raise FormulaError(f"no viable alternative at input {val or '<EOF>'!r}")


def parse(text):
    return _Parser(text).parse()


def _dec(v):
    if isinstance(v, bool):
        return decimal.Decimal(int(v))
    if isinstance(v, int):
        return decimal.Decimal(v)
    if isinstance(v, decimal.Decimal):
        return v
    if isinstance(v, float):
        if math.isnan(v) or math.isinf(v):
            raise FormulaError("overflow: not a finite number")
        return decimal.Decimal(format(v, ".15g"))
    if isinstance(v, str):
        return decimal.Decimal(v)
    raise FormulaError(f"can not convert {v!r}")


def _dbl(v):
    if isinstance(v, (bool, int, float)):
        return float(v)
    if isinstance(v, decimal.Decimal):
        return float(v)
    if isinstance(v, str):
        return float(v)
    raise FormulaError(f"can not convert {v!r}")


def _round_half_even(x, places):
    return float(decimal.Decimal(repr(x)).quantize(decimal.Decimal(1).scaleb(-places),
                                                   rounding=decimal.ROUND_HALF_EVEN))


_FUNCS = {
    "Abs": (1, lambda a: abs(_dec(a[0]))),
    "Ceiling": (1, lambda a: float(math.ceil(_dbl(a[0])))),
    "Floor": (1, lambda a: float(math.floor(_dbl(a[0])))),
    "Exp": (1, lambda a: math.exp(_dbl(a[0]))),
    "Log": (2, lambda a: math.log(_dbl(a[0]), _dbl(a[1]))),
    "Log10": (1, lambda a: math.log10(_dbl(a[0]))),
    "Pow": (2, lambda a: math.pow(_dbl(a[0]), _dbl(a[1]))),
    "Round": (2, lambda a: _round_half_even(_dbl(a[0]), int(_dec(a[1])))),
    "Sign": (1, lambda a: (_dbl(a[0]) > 0) - (_dbl(a[0]) < 0)),
    "Sqrt": (1, lambda a: math.sqrt(_dbl(a[0])) if _dbl(a[0]) >= 0 else float("nan")),
    "Max": (2, lambda a: max(_dec(a[0]), _dec(a[1]))),
    "Min": (2, lambda a: min(_dec(a[0]), _dec(a[1]))),
    "if": (3, lambda a: a[1] if _dbl(a[0]) != 0 else a[2]),
}


def _eval(node, param):
    kind = node[0]
    if kind in ("int", "dec", "bool", "str"):
        return node[1]
    if kind == "param":
        return param(node[1])
    if kind == "neg":
        return -_dec(_eval(node[1], param))
    if kind == "not":
        return not _dbl(_eval(node[1], param))
    if kind == "call":
        name, args = node[1], node[2]
        if name not in _FUNCS:
            raise FormulaError(f"Function not found: {name}")
        count, fn = _FUNCS[name]
        if len(args) != count:
            raise FormulaError(f"{name}() takes exactly {count} argument(s)")
        return fn([_eval(a, param) for a in args])
    op, l, r = node[1], _eval(node[2], param), _eval(node[3], param)
    if op == "^":
        return math.pow(_dbl(l), _dbl(r))
    if op in "+-*/%":
        a, b = _dec(l), _dec(r)
        try:
            if op == "+":
                return _CTX.add(a, b)
            if op == "-":
                return _CTX.subtract(a, b)
            if op == "*":
                return _CTX.multiply(a, b)
            if op == "/":
                return _CTX.divide(a, b)
            return _CTX.remainder(a, b)
        except decimal.DecimalException as e:
            raise FormulaError(f"arithmetic error: {e!r}") from e
    if op in ("&&", "||"):
        return bool(_dbl(l)) and bool(_dbl(r)) if op == "&&" else bool(_dbl(l)) or bool(_dbl(r))
    a, b = _dbl(l), _dbl(r)
    return {"=": a == b, "==": a == b, "!=": a != b, "<>": a != b, "<": a < b, "<=": a <= b,
            ">": a > b, ">=": a >= b}[op]


def calculate(text, settings=None, args=None):
    """Value of a formula as the game's calculator returns it (a 32-bit float, here a Python float
    rounded through single precision). `settings` maps saved int keys; `args` is the argument list."""
    import struct
    settings = settings or {}

    def param(name):
        if name in settings:
            return int(settings[name])
        if args is not None and "Args" in name:
            return args[int(name[4:])]
        return 0

    value = _eval(parse(text), param)
    d = _dbl(value)
    if math.isnan(d) or math.isinf(d):
        raise FormulaError(f"formula {text!r} is not a finite number")
    return struct.unpack("f", struct.pack("f", d))[0]


def parameters(text):
    """Names of the bracketed parameters a formula reads."""
    found = []

    def walk(n):
        if n[0] == "param":
            found.append(n[1])
        elif n[0] in ("neg", "not"):
            walk(n[1])
        elif n[0] == "call":
            for a in n[2]:
                walk(a)
        elif n[0] == "bin":
            walk(n[2])
            walk(n[3])

    walk(parse(text))
    return found
