#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The figures of the history window worked out by hand from hwhistory.csv, to check the
window against:

    scripts/history-figures.py [FILE] [--range 30|90|365|all] [--log N]

The trend runs over the whole log from its first weight; each entry d days after the one
before moves it: trend = previous + (1 - 0.9^d) * (weight - previous), 0.9^d as d products
and exactly 0.1 for d = 1, in IEEE double with each weight taken in single precision as the
file's number reads. After more than 60 days it starts again at the weight. A range of N days is the N calendar days that
end with the log's newest entry. Average and trend change are rounded to hundredths, halves
to even, as the window writes them.
"""
import argparse
import datetime
import struct


def single(text):
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def single_text(x):
    t = f"{x:.7g}"
    if "e" in t:
        t = f"{x:.7f}"
    return t.rstrip("0").rstrip(".") if "." in t else t


def hundredths(x):
    r = round(x * 100) / 100
    if r == 0:
        r = 0.0
    t = repr(r)
    return t[:-2] if t.endswith(".0") else t


def main():
    p = argparse.ArgumentParser()
    p.add_argument("file", nargs="?", default="hwhistory.csv")
    p.add_argument("--range", default="365")
    p.add_argument("--log", type=int)
    a = p.parse_args()

    rows = []
    with open(a.file, encoding="utf-8-sig") as f:
        lines = [line.rstrip("\r\n") for line in f]
    for line in lines[1:]:
        if not line:
            continue
        date, height, weight, log = (field.strip('"') for field in line.split(","))
        rows.append((datetime.date.fromisoformat(date), height, single(weight), int(log)))
    log = a.log if a.log is not None else max(r[3] for r in rows)
    entries = sorted((r for r in rows if r[3] == log), key=lambda r: r[0])

    trend = []
    previous_day = None
    for day, _, w, _ in entries:
        d = (day - previous_day).days if previous_day else 0
        if not trend or d > 60:
            trend.append(w)
        else:
            keep = 1.0
            for _ in range(d):
                keep = keep * 0.9
            factor = 0.1 if d == 1 else 1 - keep
            trend.append(trend[-1] + factor * (w - trend[-1]))
        previous_day = day

    newest = entries[-1][0]
    start = entries[0][0] if a.range == "all" else newest - datetime.timedelta(days=int(a.range) - 1)
    picked = [(e, t) for e, t in zip(entries, trend) if e[0] >= start]
    weights = [e[2] for e, _ in picked]
    total = 0.0
    for w in weights:
        total = total + w
    change = picked[-1][1] - picked[0][1]
    sign = "+" if hundredths(change) not in ("0",) and not hundredths(change).startswith("-") else ""
    print(f"range      {start} .. {newest} ({(newest - start).days + 1} days), log {log}")
    print(f"起始日期   {picked[0][0][0]}")
    print(f"最後日期   {picked[-1][0][0]}")
    print(f"筆數       {len(picked)}")
    print(f"最低體重   {single_text(min(weights))} 公斤")
    print(f"最高體重   {single_text(max(weights))} 公斤")
    print(f"平均體重   {hundredths(total / len(weights))} 公斤")
    print(f"趨勢變化   {sign}{hundredths(change)} 公斤")
    print(f"最新趨勢   {hundredths(picked[-1][1])} 公斤")


if __name__ == "__main__":
    main()
