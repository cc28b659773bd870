#!/usr/bin/env python3
"""Runs the same benchmarks from two builds of the program, alternately, in one
run, and prints each figure of the second build against the first.

  bench/before_after.py BEFORE_BUILD AFTER_BUILD [ROUNDS]

Each benchmark runs ROUNDS times (default 2) from each build, before and after
in turn, so that both see the same machine. A figure is a line of the output
with numbers in it; lines of the same shape are paired, and the first number
of each is compared as the median over the rounds (after / before: below 1 is
faster or smaller); numbers that are the same in every run (a row's size) are
shown as they are.
"""
import os
import re
import statistics
import subprocess
import sys

BENCHMARKS = [
    ("timing/bench_tick", ["1000"]),
    ("timing/bench_playing", []),
    ("lyrics/bench_document", []),
    ("timing/bench_shift", []),
    ("lyrics/bench_open_lyrics", []),
    ("waveform/bench_detail_view", []),
    ("app/bench_startup", []),
]
NUMBER = re.compile(r"[-+]?\d[\d,]*(?:\.\d+)?")


def figures(output):
    found = {}
    for line in output.splitlines():
        numbers = NUMBER.findall(line)
        if not numbers or "plugin" in line or "QStandardPaths" in line:
            continue
        shape = " ".join(NUMBER.sub("#", line).split())
        # A table's rows share one shape: each is known by its first number.
        if shape.startswith("#"):
            shape = numbers[0] + shape[1:]
        found.setdefault(shape, [float(n.replace(",", "")) for n in numbers])
    return found


def run(build, program, arguments):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    done = subprocess.run([os.path.join(build, "bench", program)] + arguments, env=env,
                          capture_output=True, text=True, timeout=1800)
    if done.returncode != 0:
        sys.exit(f"{program} in {build} failed ({done.returncode}):\n{done.stderr[-2000:]}")
    return figures(done.stdout)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    before, after = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 2
    for program, arguments in BENCHMARKS:
        seen = {"before": [], "after": []}
        for _ in range(rounds):
            seen["before"].append(run(before, program, arguments))
            seen["after"].append(run(after, program, arguments))
        print(f"== {program} ({rounds} rounds each, alternating)")
        for shape in seen["before"][0]:
            if not all(shape in r for r in seen["before"] + seen["after"]):
                continue
            runs = seen["before"] + seen["after"]
            if any(len(r[shape]) != len(runs[0][shape]) for r in runs):
                continue
            columns = []
            for i in range(len(runs[0][shape])):
                values = {r[shape][i] for r in runs}
                if len(values) == 1:
                    columns.append(f"{runs[0][shape][i]:g}")
                    continue
                b = statistics.median(r[shape][i] for r in seen["before"])
                a = statistics.median(r[shape][i] for r in seen["after"])
                ratio = f"{a / b:.2f}" if b else "n/a"
                columns.append(f"{b:g} -> {a:g} ({ratio})")
            print(f"  {shape[:70]}")
            print("      " + " | ".join(columns))


if __name__ == "__main__":
    main()
