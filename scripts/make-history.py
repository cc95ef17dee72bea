#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a test folder: hwhistory.csv with a long history that has gaps, and hwdata.csv
holding its last 30 entries, as Vornix writes them.

    scripts/make-history.py FOLDER [--days 400] [--end 2026-12-25] [--seed 7] [--logs 1]

The weights fall slowly from 72 kg and wander around 66 kg in tenths; about one day in seven is missing,
and there are two longer gaps (a holiday of 12 days and one of 20). With --logs 2 the first
30 days of the range belong to log 1 and the rest to log 2.
"""
import argparse
import datetime
import os
import random


def main():
    p = argparse.ArgumentParser()
    p.add_argument("folder")
    p.add_argument("--days", type=int, default=400)
    p.add_argument("--end", default="2026-12-25")
    p.add_argument("--seed", type=int, default=7)
    p.add_argument("--logs", type=int, default=1, choices=(1, 2))
    a = p.parse_args()

    rng = random.Random(a.seed)
    end = datetime.date.fromisoformat(a.end)
    first = end - datetime.timedelta(days=a.days - 1)
    holidays = {(120, 132), (250, 270)}
    tenths = 720  # 72.0 kg
    rows = []
    for i in range(a.days):
        day = first + datetime.timedelta(days=i)
        # A slow fall from 72 kg towards 66, with the daily noise of a bathroom scale.
        tenths += rng.choice((-3, -2, -1, -1, 0, 0, 1, 1, 2, 3)) + (-1 if tenths > 660 and rng.random() < 0.3 else 0)
        tenths = min(max(tenths, 600), 750)
        if any(lo <= i < hi for lo, hi in holidays):
            continue
        if i not in (0, a.days - 1) and rng.random() < 1 / 7:
            continue
        log = 1 if a.logs == 1 or i < 30 else 2
        weight = f"{tenths // 10}" if tenths % 10 == 0 else f"{tenths // 10}.{tenths % 10}"
        rows.append((day, "170", weight, log))

    os.makedirs(a.folder, exist_ok=True)
    with open(os.path.join(a.folder, "hwhistory.csv"), "wb") as f:
        f.write(b"date,height_cm,weight_kg,log\r\n")
        for day, height, weight, log in rows:
            f.write(f"{day.isoformat()},{height},{weight},{log}\r\n".encode())
    # hwdata.csv: entry 1 the newest, 30 lines, empty entries as "n,0,0,0".
    last = rows[::-1][:30]
    with open(os.path.join(a.folder, "hwdata.csv"), "wb") as f:
        for n in range(1, 31):
            if n <= len(last):
                day, height, weight, _ = last[n - 1]
                f.write(f"{n},{day.strftime('%Y/%m/%d')},{height},{weight}\r\n".encode())
            else:
                f.write(f"{n},0,0,0\r\n".encode())
    print(f"{len(rows)} entries from {rows[0][0]} to {rows[-1][0]} in {a.folder}")


if __name__ == "__main__":
    main()
