"""An independent model of quindle's arithmetic and output, for checking the program.

Floats are modelled exactly: a single operation on two floats is done in Python's double
and rounded to single (53 >= 2*24 + 2 bits, so the double rounding is harmless); an
expression of several operations is done on exact fractions, rounded to the 64-bit
significand of the extended format after each operation and to single when stored.
"""

import math
import struct
from decimal import Decimal, getcontext
from fractions import Fraction

getcontext().prec = 400


def f32(x):
    """Rounds a double to the nearest single, as a double (overflow gives infinity)."""
    try:
        return struct.unpack("f", struct.pack("f", x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def finite(*values):
    return all(not isinstance(v, float) or math.isfinite(v) for v in values)


def round_bits(q, bits):
    """Rounds a fraction to `bits` significant bits, ties to even (no exponent limits)."""
    if q == 0:
        return Fraction(0)
    sign = -1 if q < 0 else 1
    q = abs(q)
    e = q.numerator.bit_length() - q.denominator.bit_length()
    if Fraction(2) ** e > q:
        e -= 1
    # q in [2^e, 2^(e+1)); scale so that the significand has `bits` bits before the point
    scale = Fraction(2) ** (bits - 1 - e)
    m = q * scale
    n = m.numerator // m.denominator
    rest = m - n
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and n % 2 == 1):
        n += 1
    return sign * Fraction(n) / scale


def ext(q):
    return round_bits(q, 64) if isinstance(q, Fraction) else q


def sign(v):
    if isinstance(v, float):
        return math.copysign(1.0, v)
    return 1.0 if v > 0 else -1.0


def xop(op, a, b):
    """One operation of the extended format. Operands and results are fractions, or floats
    for zeros (which keep their sign) and for infinities and not-a-number."""
    if not finite(a, b):
        a, b = float(a), float(b)
        if op == "/" and b == 0:
            return math.nan if a == 0 or a != a else math.copysign(math.inf, a) * sign(b)
        if op == "/":
            return a / b
        return {"+": a + b, "-": a - b, "*": a * b}[op]
    za, zb = a == 0, b == 0
    if op in "+-":
        if za and zb:
            return float(a) + float(b) if op == "+" else float(a) - float(b)
        if zb:
            return a
        if za:
            return b if op == "+" else -b
        r = Fraction(a) + Fraction(b) if op == "+" else Fraction(a) - Fraction(b)
        return 0.0 if r == 0 else ext(r)
    if op == "*":
        if za or zb:
            return math.copysign(0.0, sign(a) * sign(b))
        return ext(Fraction(a) * Fraction(b))
    if zb:
        return math.nan if za else math.copysign(math.inf, sign(a) * sign(b))
    if za:
        return math.copysign(0.0, sign(a) * sign(b))
    return ext(Fraction(a) / Fraction(b))


def store(v):
    """Rounds an extended value to single, as a float."""
    return single_from_fraction(v) if isinstance(v, Fraction) else f32(v)


def single_from_fraction(q):
    """Rounds a fraction to the nearest single (ties to even), with subnormals and overflow."""
    if q == 0:
        return 0.0
    sign = -1 if q < 0 else 1
    a = abs(q)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    e = max(e, -126)  # below the normal range the quantum stays 2^-149
    scale = Fraction(2) ** (23 - e)
    m = a * scale
    n = m.numerator // m.denominator
    rest = m - n
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and n % 2 == 1):
        n += 1
    v = Fraction(n) / scale
    if v >= Fraction(2) ** 128 - Fraction(2) ** 103:
        return sign * float("inf")
    return sign * float(v)


def parse_single(text):
    v = single_from_fraction(Fraction(Decimal(text)))
    return -v if text.lstrip().startswith("-") and v == 0 else v


def f_quartic(x, y):
    a = xop("*", xop("*", xop("*", x, x), x), x)
    b = xop("*", xop("*", xop("*", y, y), y), y)
    return store(xop("+", a, b))


def fakt(n):
    r = 1
    for t in range(1, n + 1):
        r *= t
    return r


def cnk(n, k):
    return fakt(n) // (fakt(k) * fakt(n - k))


def falling(p, q, n, k):
    acc = 1.0
    for t in range(k):
        acc = store(xop("*", acc, xop("-", p, float(t))))
    for t in range(n - k):
        acc = store(xop("*", acc, xop("-", q, float(t))))
    return acc


def newton_2(x_, y_, x0, y0, h, k, m, n, z):
    m -= 1
    n -= 1
    d = {}
    for i in range(m + 1):
        for j in range(n + 1):
            d[0, 0, i, j] = z[i][j]
    for px in range(0, m + 1):
        if px > 0:
            for i in range(m - px + 1):
                for j in range(n + 1):
                    d[px, 0, i, j] = f32(d[px - 1, 0, i + 1, j] - d[px - 1, 0, i, j])
        for py in range(1, n + 1):
            for i in range(m - px + 1):
                for j in range(n - py + 1):
                    d[px, py, i, j] = f32(d[px, py - 1, i, j + 1] - d[px, py - 1, i, j])
    s = z[0][0]
    P = store(xop("/", xop("-", x_, x0), h))
    Q = store(xop("/", xop("-", y_, y0), k))
    N = min(m, n)
    for i in range(1, N + 1):
        f = store(xop("/", 1.0, float(fakt(i))))
        s_ = 0.0
        for j in range(i + 1):
            f_ = f32(float(cnk(i, j)) * 1.0)
            f_ = f32(falling(P, Q, i, j) * f_)
            f_ = f32(d[j, i - j, 0, 0] * f_)
            s_ = f32(f_ + s_)
        f = f32(s_ * f)
        s = f32(f + s)
    return s


def fmt(v):
    """The number format: six decimals, halves away from zero, trimmed; exponent form
    outside 1e-4..1e7 of the leading digit."""
    if v != v:
        return "nan"
    neg = struct.unpack("I", struct.pack("f", v))[0] >> 31
    sign = "-" if neg else ""
    if v in (float("inf"), float("-inf")):
        return sign + "inf"
    a = Decimal(abs(v))
    if a == 0:
        return sign + "0"
    e = a.adjusted()
    if -4 <= e <= 6:
        q = a.quantize(Decimal("0.000001"), rounding="ROUND_HALF_UP")
        t = format(q, "f")
        t = t.rstrip("0").rstrip(".")
        return sign + t
    m = (a.scaleb(-e)).quantize(Decimal("0.000001"), rounding="ROUND_HALF_UP")
    if m >= 10:
        m = (m / 10).quantize(Decimal("0.000001"), rounding="ROUND_HALF_UP")
        e += 1
    t = format(m, "f").rstrip("0").rstrip(".")
    return "%s%se%s%02d" % (sign, t, "-" if e < 0 else "+", abs(e))


PROMPT = ("Введите точку, для кот" + "o" + "рой производится интерполирование.\n").encode("cp866")


def dialogue(x_text, y_text, f):
    """The point dialogue for the point as typed: its bytes, the point and the exact value."""
    x, y = parse_single(x_text), parse_single(y_text)
    y_ = f(x, y)
    out = PROMPT + b"x=" + b"\ny=" + b"\n\n"
    out += b"Ytochn=" + fmt(y_).encode() + b"\n" + b"Resultation :)\n\n"
    return out, x, y, y_


def sample(z, k, f):
    """Fills the (k+1) x (k+1) nodes of spacing 5 / (k + 1) with f."""
    h_ = store(xop("/", 5.0, xop("+", k, 1.0)))
    for i in range(int(k) + 1):
        for j in range(int(k) + 1):
            z[i][j] = f(f32(i * h_), f32(j * h_))


def result_block(K, x, y, y_, z):
    out = b"kol_razb=" + fmt(K).encode() + b"   "
    h = f32(5.0 / K)
    yv = newton_2(x, y, 0.0, 0.0, h, h, int(K), int(K), z)
    out += b"y~" + fmt(yv).encode() + b"\n"
    diff = f32(y_ - yv)
    ab = diff if diff > 0 else -diff
    p = store(xop("*", xop("/", ab, y_), 100.0))
    return out + b"p=" + fmt(p).encode() + b"%\n\n"


def f_power(x, y):
    """x^1.75 + y^1.75: C's pow in double (Python's math.pow is the same function), the sum
    in extended, rounded once."""
    def p(v):
        try:
            return math.pow(v, 1.75)
        except ValueError:
            return math.nan
    return store(xop("+", p(x), p(y)))


def quindle_output(x_text, y_text):
    """The bytes quindle writes (C locale, not a terminal) for the point as typed."""
    out, x, y, y_ = dialogue(x_text, y_text, f_quartic)
    z = [[0.0] * 10 for _ in range(10)]
    k = 3.0
    while k <= 9.0:
        sample(z, k, f_quartic)
        out += result_block(f32(k + 1), x, y, y_, z)
        k = f32(k + 1.0)
    return out


def plomet_report(x_text, y_text):
    """The bytes plomet writes after its start-up (C locale, not a terminal)."""
    out, x, y, y_ = dialogue(x_text, y_text, f_power)
    z = [[0.0] * 10 for _ in range(10)]
    sample(z, 9.0, f_power)
    return out + result_block(10.0, x, y, y_, z)


if __name__ == "__main__":
    import sys
    report = plomet_report if len(sys.argv) > 3 and sys.argv[3] == "plomet" else quindle_output
    sys.stdout.buffer.write(report(sys.argv[1], sys.argv[2]))
