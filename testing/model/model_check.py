"""Runs a program for many points and compares every byte of its output with the exact model.

Usage: model_check.py PROGRAM [POINTS]   (PROGRAM is the path of quindle or plomet; plomet runs
on SDL's dummy driver, its keys at the end of input)
The points are drawn with a fixed seed, so a run is repeatable; a handful of chosen points
(the origin, negative zero, the edges of the float range) come first.
"""

import os
import random
import subprocess
import sys
from concurrent.futures import ProcessPoolExecutor
from functools import partial

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import model  # noqa: E402

CHOSEN = [
    ("1.3", "2.7"), ("0", "0"), ("-0", "0"), ("4.5", "4.5"), ("5", "-5"), ("1e-40", "2"),
    ("3e9", "1"), ("1e20", "1e20"), ("+.5", "7."), ("1E2", "-3.25e-1"), ("2.5", "0.0001"),
]


def drawn_points(n, seed=20261222):
    r = random.Random(seed)
    points = []
    for t in range(n):
        kind = t % 4
        if kind == 0:    # inside the grids, typed with a few decimals
            x, y = round(r.uniform(0, 4.5), r.randint(0, 4)), round(r.uniform(0, 4.5), r.randint(0, 4))
        elif kind == 1:  # around the square, negatives included
            x, y = round(r.uniform(-8, 12), 3), round(r.uniform(-8, 12), 3)
        elif kind == 2:  # full float digits
            x, y = "%.9g" % r.uniform(-5, 10), "%.9g" % r.uniform(-5, 10)
        else:            # large and small magnitudes
            x = "%.6g" % (r.choice([-1, 1]) * 10 ** r.uniform(-6, 6))
            y = "%.6g" % (r.choice([-1, 1]) * 10 ** r.uniform(-6, 6))
        points.append((str(x), str(y)))
    return points


def check(program, point):
    x, y = point
    run = subprocess.run([program], input=("%s %s\n" % (x, y)).encode(), capture_output=True,
                         env=dict(os.environ, LC_ALL="C", SDL_VIDEODRIVER="dummy"), timeout=30)
    plomet = os.path.basename(program) == "plomet"
    expected = (model.plomet_report if plomet else model.quindle_output)(x, y)
    if run.returncode != 0 or run.stdout != expected:
        return "(%s, %s): status %d\n  expected %r\n  got      %r" % (x, y, run.returncode, expected, run.stdout)
    return None


def main():
    program = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    points = CHOSEN + drawn_points(count)
    with ProcessPoolExecutor() as pool:
        failures = [f for f in pool.map(partial(check, program), points) if f]
    for f in failures:
        print(f)
    print("model check: %d passed, %d failed" % (len(points) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
