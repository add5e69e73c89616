#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
"""The win/draw/loss model of valmo-uci (UCI_ShowWDL), fitted to Valmo's own games.

    scripts/fit_wdl.py summarize SET POSITIONS.tsv >> scripts/wdl-data.tsv
    scripts/fit_wdl.py fit scripts/wdl-data.tsv

`summarize` reads the rows scripts/wdl-games.sh collects (match, game, engine, ply, material,
score, result from the mover's side), keeps Valmo's own moves with a centipawn score, and
counts wins, draws and losses by material (clamped to 17..78, as the model reads it, in steps
of 2) and score (in steps of 20 centipawns, clamped to +-2000), the rows named SET. Every fifth
game of each match is held out from the fit. For the held-out games it also writes, for each
cell of the calibration table below, the number of games and an effective number of positions
for the binomial error: the positions of one side in one game share its result, so they count
for less than as many independent ones.

`fit` fits the set "self" (Valmo against itself: the model is symmetric, so games between
equal sides are what it can predict) by maximum likelihood

    win  = 1 / (1 + exp(-(s - a) / b)),  loss = 1 / (1 + exp(-(-s - a) / b)),  draw = the rest,

with a and b cubics in x = material / 58, and prints the constants for src/uci/wdl.cpp and a
calibration table (predicted against observed, in per cent) for the held-out games of "self"
and for every game of each other set in the file.
Needs Debian's python3-numpy.
"""
import sys
from collections import Counter, defaultdict

import numpy as np

SCORE_STEP = 20
MATERIAL_STEP = 2
# Scores beyond this are left out of the fit: the games of a fast time control hold many won
# positions thrown away later, which would widen the curve where scores are close.
FIT_LIMIT = 800
SCORE_LIMIT = 2000
FITTED_SET = 'self'
PHASES = [('78 to 50', 50, 99), ('49 to 30', 30, 49), ('29 to 17', 0, 29)]
BANDS = [(-2000, -301), (-300, -151), (-150, -51), (-50, 50), (51, 150), (151, 300), (301, 2000)]


def cell_of(m, s):
    """The calibration table's (phase, band) of a summarized material and score, or None."""
    for p, (_, lo, hi) in enumerate(PHASES):
        if lo <= m <= hi:
            for b, (slo, shi) in enumerate(BANDS):
                if slo <= s <= shi:
                    return p, b
    return None


def summarize(name, path):
    counts = Counter()
    per_side = defaultdict(lambda: np.zeros(3))  # (phase, band, match, game, engine) -> W, D, L
    with open(path) as f:
        for row in f:
            fields = row.rstrip('\n').split('\t')
            if len(fields) != 7:
                continue
            match, game, engine, _ply, material, score, result = fields
            if not engine.startswith('valmo') or not score.startswith('cp '):
                continue
            part = 'held' if int(game) % 5 == 0 else 'fit'
            m = min(max(int(material), 17), 78) // MATERIAL_STEP * MATERIAL_STEP
            s = int(score[3:])
            s = min(max(int(round(s / SCORE_STEP)) * SCORE_STEP, -SCORE_LIMIT), SCORE_LIMIT)
            outcome = {'1': 0, '0.5': 1, '0': 2}[result]
            counts[(part, m, s, outcome)] += 1
            if part == 'held':
                per_side[cell_of(m, s) + (match, game, engine)][outcome] += 1
    print('# set\tpart\tmaterial\tscore\twins\tdraws\tlosses')
    for part, m, s in sorted({k[:3] for k in counts}):
        w, d, l = (counts[(part, m, s, o)] for o in range(3))
        print(f'{name}\t{part}\t{m}\t{s}\t{w}\t{d}\t{l}')
    # The positions of one side in one game have one outcome: the binomial error of a share over
    # N positions, n_g of them from side g, is that of N^2 / sum(n_g^2) independent positions.
    print('# set\tspread\tphase\tband\tgames\tpositions\teffective positions')
    for p in range(len(PHASES)):
        for b in range(len(BANDS)):
            sides = [k for k in per_side if k[:2] == (p, b)]
            n_g = np.array([per_side[k].sum() for k in sides])
            if len(n_g) > 0:
                games = len({k[2:4] for k in sides})
                print(f'{name}\tspread\t{p}\t{b}\t{games}\t{int(n_g.sum())}\t'
                      f'{n_g.sum() ** 2 / (n_g ** 2).sum():.1f}')


def load(path):
    rows = [line.rstrip('\n').split('\t') for line in open(path) if not line.startswith('#')]
    cells = [r for r in rows if r[1] in ('fit', 'held')]
    names = np.array([r[0] for r in cells])
    part = np.array([r[1] for r in cells])
    data = np.array([[float(v) for v in r[2:]] for r in cells])
    spread = {(r[0], int(r[2]), int(r[3])): (int(r[4]), float(r[6])) for r in rows if r[1] == 'spread'}
    return names, part, data, spread


def sigmoid(u):
    return 1.0 / (1.0 + np.exp(-np.clip(u, -60, 60)))


def predict(theta, m, s):
    x = np.minimum(np.maximum(m, 17.0), 78.0) / 58.0
    powers = np.stack([x ** 3, x ** 2, x, np.ones_like(x)])
    a, b = theta[:4] @ powers, theta[4:] @ powers
    pw, pl = sigmoid((s - a) / b), sigmoid((-s - a) / b)
    return pw, 1.0 - pw - pl, pl, a, b, powers


def log_likelihood(theta, m, s, n):
    pw, pd, pl, _, _, _ = predict(theta, m, s)
    eps = 1e-12
    return float((n[:, 0] * np.log(pw + eps) + n[:, 1] * np.log(np.maximum(pd, eps)) +
                  n[:, 2] * np.log(pl + eps)).sum() / n.sum())


def gradient(theta, m, s, n):
    pw, pd, pl, a, b, powers = predict(theta, m, s)
    pd = np.maximum(pd, 1e-12)
    uw, ul = (s - a) / b, (-s - a) / b
    dw, dl = pw * (1 - pw), pl * (1 - pl)  # the derivatives of the two curves in u
    nw, nd, nl = n[:, 0], n[:, 1], n[:, 2]
    # d(log likelihood)/dpw and /dpl, the draw being 1 - pw - pl
    gw, gl = nw / pw - nd / pd, nl / pl - nd / pd
    grad_a = gw * dw * (-1 / b) + gl * dl * (-1 / b)
    grad_b = gw * dw * (-uw / b) + gl * dl * (-ul / b)
    return np.concatenate([powers @ grad_a, powers @ grad_b]) / n.sum()


def fit(m, s, n):
    theta = np.array([0, 0, 0, 100.0, 0, 0, 0, 100.0])
    first, second = np.zeros(8), np.zeros(8)
    for step in range(1, 10001):
        g = -gradient(theta, m, s, n)  # Adam on the negative log likelihood
        first = 0.9 * first + 0.1 * g
        second = 0.999 * second + 0.001 * g * g
        rate = 2.0 if step < 7000 else 0.2
        theta -= rate * (first / (1 - 0.9 ** step)) / (np.sqrt(second / (1 - 0.999 ** step)) + 1e-12)
    return theta


def calibration(theta, m, s, n, spread=None):
    """The table of predicted against observed results; with the games and the effective
    number of positions of each cell, also the binomial error of the observed shares if the
    predicted ones are right, and the largest difference in units of it."""
    pw, pd, pl, _, _, _ = predict(theta, m, s)
    head = '| material | score (cp) | positions | predicted W / D / L | observed W / D / L |'
    rule = '|---|---|---:|---|---|'
    if spread:
        head += ' games | binomial error | largest difference / error |'
        rule += '---:|---|---:|'
    print(head)
    print(rule)
    for p, (name, lo, hi) in enumerate(PHASES):
        for b, (slo, shi) in enumerate(BANDS):
            k = (m >= lo) & (m <= hi) & (s >= slo) & (s <= shi)
            total = n[k].sum()
            if total < 50:
                continue
            weights = n[k].sum(axis=1)
            predicted = np.array([100 * (q[k] * weights).sum() / total for q in (pw, pd, pl)])
            observed = np.array([100 * n[k][:, o].sum() / total for o in range(3)])
            band = (f'{slo} to {shi}' if slo > -SCORE_LIMIT and shi < SCORE_LIMIT
                    else f'below {shi + 1}' if slo == -SCORE_LIMIT else f'above {slo - 1}')
            line = (f'| {name} | {band} | {int(total)} | ' + ' / '.join(f'{v:.0f}' for v in predicted) +
                    ' | ' + ' / '.join(f'{v:.0f}' for v in observed) + ' |')
            if spread:
                games, effective = spread[(p, b)]
                se = np.sqrt(predicted * (100 - predicted) / effective)
                ratio = max(abs(predicted[o] - observed[o]) / se[o] for o in range(3))
                line += f' {games} | ' + ' / '.join(f'{v:.1f}' for v in se) + f' | {ratio:.1f} |'
            print(line)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == 'summarize':
        summarize(sys.argv[2], sys.argv[3])
        return
    if len(sys.argv) != 3 or sys.argv[1] != 'fit':
        sys.exit(__doc__)
    names, part, data, spread = load(sys.argv[2])
    m, s, n = data[:, 0], data[:, 1], data[:, 2:5]
    own = names == FITTED_SET
    train, held = own & (part == 'fit'), own & (part == 'held')
    near = train & (np.abs(s) <= FIT_LIMIT)
    theta = fit(m[near], s[near], n[near])
    print(f'positions: {int(n[train].sum())} fitted, {int(n[held].sum())} held out')
    print('constexpr double MIDPOINT[4] = {' + ', '.join(f'{v:.4f}' for v in theta[:4]) + '};')
    print('constexpr double WIDTH[4] = {' + ', '.join(f'{v:.4f}' for v in theta[4:]) + '};')
    for x_material in (17, 30, 45, 60, 78):
        _, _, _, a, b, _ = predict(theta, np.array([float(x_material)]), np.array([0.0]))
        print(f'material {x_material}: midpoint {a[0]:.1f} cp, width {b[0]:.1f} cp')
    shares = n[train].sum(axis=0) / n[train].sum()
    baseline = float((n[held] * np.log(shares)).sum() / n[held].sum())
    print(f'held-out log likelihood per position: {log_likelihood(theta, m[held], s[held], n[held]):.4f} '
          f'(the overall shares alone: {baseline:.4f})')
    print(f'\nthe held-out games of "{FITTED_SET}":')
    calibration(theta, m[held], s[held], n[held],
                {k[1:]: v for k, v in spread.items() if k[0] == FITTED_SET})
    for other in sorted(set(names) - {FITTED_SET}):
        k = names == other
        print(f'\nevery game of "{other}" (log likelihood per position '
              f'{log_likelihood(theta, m[k], s[k], n[k]):.4f}):')
        calibration(theta, m[k], s[k], n[k])


if __name__ == '__main__':
    main()
