#!/usr/bin/env python3
"""The figures of `testoria --stats` against a computation of their own.

Writes a journal of a term (students of unequal strength, a random draw of
ten questions from a topic of forty, groups of wordings, answers of their
own texts, a question keyed wrongly, retakes, tests ended early, cut off or
interrupted), runs `testoria --stats DIR --format csv` on it, and computes
every figure again here from the journal's rows with Python's statistics
module: straight from the lists of values, not from running sums, and the
random guess score by going through every choice of answers.

    item_analysis_check.py TESTORIA [--show] [--keep DIR]

Exit status 0 when every figure agrees to the CSV's decimals; with --show,
the figures side by side. Only Python's standard library is used.
"""

import csv
import io
import itertools
import math
import os
import random
import statistics as st
import subprocess
import sys
import tempfile

HEADER = ("kind,test,time,station,surname,group,faculty,block,topic,topic_file,topic_title,question,record,"
          "wording,key,marks,places,score,seconds,timed_out,ending,asked,rating,protocol,"
          + ",".join(f"answer_{i}" for i in range(1, 10))).split(",")
FLAG_BOUND = 20


def station_round(value):
    """Half to even, as the station rounds a score held in single precision."""
    import struct
    single = struct.unpack("f", struct.pack("f", value))[0]
    return round(single)


def score_of(key, marks):
    """The station's rating of one question: -100..100, 0 when nothing is marked."""
    if "1" not in marks:
        return 0
    right = sum((k == "$") == (m == "1") for k, m in zip(key, marks))
    wrong = len(key) - right
    return station_round(100.0 * (right - wrong) / (right + wrong))


def field(text):
    text = str(text)
    if any(c in text for c in ',"\r\n') or text != text.strip(" "):
        return '"' + text.replace('"', '""') + '"'
    return text


NOUNS = ["скорость", "ускорение", "путь", "перемещение", "масса", "сила", "импульс", "энергия", "время"]
UNITS = ["м/с", "м/с²", "м", "кг", "Н", "кг·м/с", "Дж", "с"]


def make_topic(rng, records, with_groups):
    topic = {}
    for r in range(1, records + 1):
        n = rng.randint(3, 6)
        c = rng.randint(1, min(3, n - 1))
        key = ["$"] * c + ["?"] * (n - c)
        rng.shuffle(key)
        texts = [f"{rng.choice(NOUNS).capitalize()} {rng.randint(1, 99)} {rng.choice(UNITS)}" for _ in range(n)]
        if r == 3:
            texts[0] = 'Ответ "с кавычками", и запятой'
        wordings = [f"Вопрос {r}: чему равна {rng.choice(NOUNS)} тела через {rng.randint(2, 9)} с?"]
        if with_groups and r % 5 == 0:
            wordings += [f"Вопрос {r}, вариант {v}: найдите {rng.choice(NOUNS)}" for v in (2, 3)][: rng.randint(1, 2)]
        topic[r] = {"key": "".join(key), "texts": texts, "wordings": wordings,
                    "difficulty": rng.gauss(0, 1), "slope": rng.uniform(0.5, 2.0),
                    # A question keyed wrongly: its first wrong answer is the one the strong mark.
                    "miskeyed": r == 7}
    return topic


def write_journal(path, rng):
    topics = {"11.QZ": ("Кинематика", make_topic(rng, 40, True), 10),
              "21.QZ": ("Динамика", make_topic(rng, 12, False), 6)}
    groups = ["101", "102", "201", "9А"]
    students = [(f"СТУДЕНТ{i:03d}", groups[i % len(groups)], "ФИЗ", rng.gauss(0, 1)) for i in range(120)]
    rows = [",".join(HEADER)]
    minute = 0
    process = 0
    for sitting in range(2):
        for surname, group, faculty, ability in students:
            for file, (title, topic, length) in topics.items():
                if sitting == 1 and rng.random() < 0.8:
                    continue  # a retake for a few
                process += 1
                minute += 1
                day, at = divmod(minute, 600)
                time = f"2026-12-{1 + day:02d}T{8 + at // 60:02d}:{at % 60:02d}:00+03:00"
                test = f"lab{process % 12}-{4000 + process}-202612{1 + day:02d}T{8 + at // 60:02d}{at % 60:02d}00-1-{rng.getrandbits(64):016x}"
                common = ["", test, time, f"lab{process % 12}:/dev/pts/1", surname, group, faculty,
                          file[0], file[1], file, title]
                drawn = sorted(rng.sample(sorted(topic), length))
                fate = rng.random()
                asked = length if fate < 0.93 else rng.randint(1, length - 1)
                scores = []
                for place, record in enumerate(drawn[:asked], 1):
                    q = topic[record]
                    n = len(q["key"])
                    marks = ""
                    for a, k in enumerate(q["key"]):
                        knows = 1 / (1 + math.exp(-q["slope"] * (ability - q["difficulty"]) - 0.8))
                        right = rng.random() < knows
                        correct = k == "$"
                        if q["miskeyed"] and a == q["key"].index("?"):
                            correct = True  # what the strong know to be right
                        marks += "1" if right == correct else "0"
                    score = score_of(q["key"], marks)
                    scores.append(score)
                    order = list(range(1, n + 1))
                    rng.shuffle(order)
                    wording = rng.choice(q["wordings"])
                    texts = q["texts"] + [""] * (9 - n)
                    row = common[:]
                    row[0] = "question"
                    row += [place, record, wording, q["key"], marks, "".join(map(str, order)), score,
                            f"{rng.uniform(5, 70):.1f}", "no", "", "", "", ""] + texts
                    rows.append(",".join(field(v) for v in row))
                if fate > 0.985:
                    continue  # the station died: no end row
                ending = "finished" if asked == length else ("supervisor" if fate < 0.97 else "hangup")
                rating = round(sum(scores) / len(scores)) if scores else 0
                row = common[:]
                row[0] = "end"
                row += [""] * 9 + [ending, asked, rating, "yes" if ending != "hangup" else "no"] + [""] * 9
                rows.append(",".join(field(v) for v in row))
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write("\r\n".join(rows) + "\r\n")


def tests_of(path, first_only=False):
    """The rated tests in journal order: (topic, rating, [(record, score, key, marks, texts, wording)])."""
    held, tests, seen = {}, [], set()
    with open(path, encoding="utf-8", newline="") as f:
        reader = csv.reader(f)
        next(reader)
        for row in reader:
            r = dict(zip(HEADER, row))
            if r["kind"] == "question":
                held.setdefault(r["test"], []).append(
                    (int(r["record"]), int(r["score"]), r["key"], r["marks"],
                     [r[f"answer_{i}"] for i in range(1, 10)], r["wording"]))
                continue
            questions = held.pop(r["test"], [])
            if r["ending"] not in ("finished", "supervisor"):
                continue
            who = (r["topic_file"], r["surname"], r["group"], r["faculty"])
            if first_only and who in seen:
                continue
            seen.add(who)
            tests.append((r["topic_file"], int(r["rating"]), questions))
    return tests


def random_guess(key):
    """The mean score over every choice of as many answers as are correct."""
    n, c = len(key), key.count("$")
    if c == 0:
        return 0.0
    scores = []
    for chosen in itertools.combinations(range(n), c):
        marks = "".join("1" if i in chosen else "0" for i in range(n))
        scores.append(score_of(key, marks))
    return st.fmean(scores)


def correlation(xs, ys):
    """100 times Pearson's r; nothing where either list has no spread."""
    try:
        return 100 * st.correlation(xs, ys)
    except st.StatisticsError:
        return None


def efficiency(xs, ys):
    """The covariance against the largest any pairing of the same values gives."""
    if correlation(xs, ys) is None:
        return None
    return 100 * st.covariance(xs, ys) / st.covariance(sorted(xs), sorted(ys))


def share(mean):
    return (mean + 100) / 2


def expected_figures(tests):
    """Every figure per topic and per question, computed from the lists."""
    figures = {}
    for topic in sorted({t[0] for t in tests}):
        mine = [t for t in tests if t[0] == topic]
        ratings = [t[1] for t in mine]
        n = len(ratings)
        m = st.fmean(ratings)
        moments = [sum((r - m) ** k for r in ratings) / n for k in range(5)]
        k2 = n * moments[2] / (n - 1)
        k3 = n * n * moments[3] / ((n - 1) * (n - 2))
        k4 = n * n * ((n + 1) * moments[4] - 3 * (n - 1) * moments[2] ** 2) / ((n - 1) * (n - 2) * (n - 3))
        lengths = [len(t[2]) for t in mine if t[2]]
        common = max(set(lengths), key=lambda k: (lengths.count(k), k))
        fixed = [t[2] for t in mine if len(t[2]) == common]
        totals = [sum(q[1] for q in qs) for qs in fixed]
        parts = sum(st.variance([qs[j][1] for qs in fixed]) for j in range(common))
        alpha = common / (common - 1) * (1 - parts / st.variance(totals))
        er = math.sqrt(1 - alpha)
        figures[(topic, None)] = {
            "tests": n, "mean": m, "median": st.median(ratings), "sd": st.stdev(ratings),
            "skewness": k3 / k2 ** 1.5, "kurtosis": k4 / k2 ** 2, "alpha": 100 * alpha,
            "error_ratio": 100 * er, "standard_error": er * st.stdev([t / common for t in totals]),
            "reliability_tests": len(fixed)}
        # Thirds: ranked by rating, ties in journal order (a stable sort).
        order = sorted(range(n), key=lambda i: -ratings[i])
        third = n // 3
        place = {i: ("top" if rank < third else "bottom" if rank >= n - third else "middle")
                 for rank, i in enumerate(order)}
        per = {}
        for i, (_, rating, qs) in enumerate(mine):
            total = sum(q[1] for q in qs)
            for record, score, key, marks, texts, wording in qs:
                rest = (total - score) / (len(qs) - 1) if len(qs) > 1 else None
                per.setdefault(record, []).append((score, total, rest, key, marks, place[i], len(qs), texts, wording))
        roots = {}
        for record, at in per.items():
            cov = st.covariance([a[0] for a in at], [a[1] for a in at]) if len(at) > 1 else 0
            roots[record] = math.sqrt(cov) if cov > 0 else 0
        weight_sum = sum(len(per[r]) * roots[r] for r in per) / sum(1 for t in mine if t[2])
        for record, at in sorted(per.items()):
            scores = [a[0] for a in at]
            pairs = [(a[0], a[2]) for a in at if a[2] is not None]
            xs, rests = [p[0] for p in pairs], [p[1] for p in pairs]
            top = [a[0] for a in at if a[5] == "top"]
            bottom = [a[0] for a in at if a[5] == "bottom"]
            f = {"attempts": len(at), "mean": st.fmean(scores), "facility": share(st.fmean(scores)),
                 "sd": st.stdev(scores) / 2, "random_guess": share(st.fmean(random_guess(a[3]) for a in at)),
                 "intended_weight": st.fmean(100 / a[6] for a in at),
                 "effective_weight": 100 * roots[record] / weight_sum if roots[record] else None,
                 "discrimination": correlation(xs, rests),
                 "discriminative_efficiency": efficiency(xs, rests),
                 "upper_lower": (st.fmean(top) - st.fmean(bottom)) / 2 if top and bottom else None}
            figures[(topic, record)] = f
            key = at[-1][3]
            for a in range(len(key)):
                marked = [x[4][a] == "1" for x in at]
                figures[(topic, record, a + 1)] = {
                    "answer_text": at[-1][7][a], "marked_count": sum(marked),
                    "marked": 100 * sum(marked) / len(marked),
                    "marked_top_count": sum(x[4][a] == "1" for x in at if x[5] == "top"),
                    "marked_bottom_count": sum(x[4][a] == "1" for x in at if x[5] == "bottom")}
            wordings = sorted({a[8] for a in at})
            if len(wordings) > 1:
                for w in wordings:
                    ws = [a[0] for a in at if a[8] == w]
                    figures[(topic, record, w)] = {"attempts": len(ws), "facility": share(st.fmean(ws)),
                                                   "sd": st.stdev(ws) / 2 if len(ws) > 1 else None}
    return figures


def reported_figures(testoria, folder, extra=()):
    out = subprocess.run([testoria, "--stats", folder, "--format", "csv", *extra], capture_output=True,
                         check=False, env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"))
    if out.returncode != 0:
        sys.exit(f"testoria --stats exited {out.returncode}: {out.stderr.decode()}")
    rows = list(csv.DictReader(io.StringIO(out.stdout.decode("utf-8"))))
    figures = {}
    for r in rows:
        if r["section"] == "topic":
            figures[(r["topic_file"], None)] = r
        elif r["section"] == "question":
            figures[(r["topic_file"], int(r["record"]))] = r
        elif r["section"] == "answer":
            figures[(r["topic_file"], int(r["record"]), int(r["answer"]))] = r
        elif r["section"] == "wording":
            figures[(r["topic_file"], int(r["record"]), r["wording"])] = r
    return figures, out.stdout.decode("utf-8")


def compare(expected, reported):
    """The disagreements, as lines; a figure agrees within the CSV's last decimal."""
    names = {"tests": "tests", "reliability_tests": "reliability_tests", "attempts": "attempts",
             "marked_count": "marked_count", "marked_top_count": "marked_top_count",
             "marked_bottom_count": "marked_bottom_count"}
    problems, checked = [], 0
    for key, figures in expected.items():
        got = reported.get(key)
        if got is None:
            problems.append(f"{key}: not in the output")
            continue
        for name, value in figures.items():
            text = got.get(name, "")
            checked += 1
            if name == "answer_text":
                if text != value:
                    problems.append(f"{key} {name}: {text!r}, computed {value!r}")
                continue
            if value is None:
                if text != "":
                    problems.append(f"{key} {name}: {text}, computed nothing")
                continue
            if text == "":
                problems.append(f"{key} {name}: empty, computed {value:.4f}")
                continue
            decimals = len(text.split(".")[1]) if "." in text else 0
            if name in names:
                ok = int(text) == value
            else:
                ok = abs(float(text) - value) <= 0.5 * 10 ** -decimals + 1e-9
            if not ok:
                problems.append(f"{key} {name}: {text}, computed {value:.4f}")
    return problems, checked


def show(expected, reported):
    print(f"{'figure':34} {'testoria':>10} {'Python':>10}")
    for key in [k for k in expected if k[1] is None]:
        for name in ("tests", "mean", "median", "sd", "skewness", "kurtosis", "alpha", "error_ratio",
                     "standard_error"):
            print(f"{key[0] + ' ' + name:34} {reported[key][name]:>10} {expected[key][name]:>10.4f}")
    for key in [k for k in expected if len(k) == 2 and k[1] is not None][:6]:
        for name, value in expected[key].items():
            print(f"{key[0] + ' *' + str(key[1]) + ' ' + name:34} {reported[key][name]:>10} "
                  f"{'-' if value is None else format(value, '10.4f'):>10}")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    testoria = sys.argv[1]
    keep = sys.argv[sys.argv.index("--keep") + 1] if "--keep" in sys.argv else None
    folder = keep or tempfile.mkdtemp(prefix="testoria-item-analysis-")
    os.makedirs(folder, exist_ok=True)
    journal = os.path.join(folder, "JOURNAL.CSV")
    write_journal(journal, random.Random(20261224))
    failures = 0
    for extra, first in (((), False), (("--first-attempt",), True)):
        expected = expected_figures(tests_of(journal, first))
        reported, _ = reported_figures(testoria, folder, extra)
        problems, checked = compare(expected, reported)
        label = "first attempts" if first else "every attempt"
        print(f"{label}: {checked} figures compared, {len(problems)} differ")
        for p in problems[:40]:
            print("  " + p)
        failures += len(problems)
        if "--show" in sys.argv and not first:
            show(expected, reported)
    if not keep:
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        os.rmdir(folder)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
