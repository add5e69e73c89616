#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Side-by-side figures of the web target, all in one run so that they share the machine's load:
//   node web/test/measure.js [DEPTH] [ROUNDS]      (defaults 9 and 3; run from the top folder
//                                                  after bash scripts/test-web.sh)
// Each round runs the bench at DEPTH natively (build/valmo-bench), as wasm under node and as wasm
// in headless Chromium, one after the other; then the page is loaded ROUNDS times in a fresh tab
// (load until the engine has answered isready, and its first search, go depth 10 from the start
// position, against the native engine's), and the sizes of what the page loads are counted.
// Prints a Markdown table of medians with each figure's range.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const { startBrowser, engineSession } = require('./support.js');

const top = path.join(__dirname, '..', '..');
const depth = Number(process.argv[2] || 9);
const rounds = Number(process.argv[3] || 3);
const nativeBench = path.join(top, 'build', 'valmo-bench');
const nativeUci = path.join(top, 'build', 'valmo-uci');
const wasmBench = path.join(process.env.VALMO_WASM_BUILD || path.join(top, 'build-wasm'), 'valmo-bench.js');
const dist = path.join(top, 'web', 'dist');

const speed = (report) => Number(report.match(/^Visited positions per second: (\d+)$/m)[1]);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const range = (xs) => `${Math.min(...xs)}–${Math.max(...xs)}`;

function timed(fn) {
  const t = process.hrtime.bigint();
  const result = fn();
  return [result, Number(process.hrtime.bigint() - t) / 1e6];
}

async function main() {
  const session = await startBrowser(dist);
  const figures = { native: [], node: [], chromium: [], nativeMs: [], nodeMs: [], chromiumMs: [],
                    load: [], search: [], nativeSearch: [] };
  try {
    const benchPage = await session.browser.newPage();
    await benchPage.goto(session.origin + '/bench.html', { waitUntil: 'load' });
    for (let r = 0; r < rounds; ++r) {
      let [report, ms] = timed(() => execFileSync(nativeBench, [String(depth)]).toString());
      figures.native.push(speed(report));
      figures.nativeMs.push(Math.round(ms));
      [report, ms] = timed(() => execFileSync(process.execPath, [wasmBench, String(depth)]).toString());
      figures.node.push(speed(report));
      figures.nodeMs.push(Math.round(ms));
      const run = await benchPage.evaluate((d) => window.runBench(d), depth);
      figures.chromium.push(speed(run.text));
      figures.chromiumMs.push(Math.round(run.millis));
    }
    const go = ['uci', 'isready', 'position startpos', 'go depth 10'];
    for (let r = 0; r < rounds; ++r) {
      const page = await session.browser.newPage();
      await page.goto(session.origin + '/', { waitUntil: 'load' });
      await page.waitForFunction(() => window.valmoPage && window.valmoPage.readyAt !== undefined, { timeout: 30000 });
      figures.load.push(Math.round(await page.evaluate(() => window.valmoPage.readyAt)));
      figures.search.push(Math.round(await page.evaluate(async () => {
        const engine = window.valmoPage.engine;
        const t = performance.now();
        const best = engine.waitFor('bestmove');
        engine.send('position startpos');
        engine.send('go depth 10');
        await best;
        return performance.now() - t;
      })));
      await page.close();
      const t = process.hrtime.bigint();
      await engineSession([nativeUci], go, (l) => l.startsWith('bestmove'));
      figures.nativeSearch.push(Math.round(Number(process.hrtime.bigint() - t) / 1e6));
    }
  } finally {
    await session.close();
  }

  const size = (files) => {
    const bytes = files.map((f) => fs.readFileSync(path.join(dist, f)));
    const raw = bytes.reduce((n, b) => n + b.length, 0);
    const gz = bytes.reduce((n, b) => n + zlib.gzipSync(b, { level: 9 }).length, 0);
    return `${(raw / 1024).toFixed(0)} KiB (gzip ${(gz / 1024).toFixed(0)} KiB)`;
  };
  const pageFiles = ['index.html', 'style.css', 'app.js', 'engine.js', 'engine-worker.js',
    'vendor/chessground.js', 'vendor/chess.js', 'vendor/chessground.base.css', 'vendor/chessground.brown.css',
    'vendor/chessground.cburnett.css', 'engine/valmo-uci.js', 'engine/valmo-uci.wasm'];

  const n = median(figures.native);
  const kn = (xs) => `${Math.round(median(xs) / 1000)} kN/s (${range(xs.map((x) => Math.round(x / 1000)))})`;
  const lines = [
    `| figure | value (median of ${rounds}, range) |`,
    '| --- | --- |',
    `| bench depth ${depth}, native x86-64 | ${kn(figures.native)}, ${median(figures.nativeMs)} ms a run |`,
    `| bench depth ${depth}, wasm in node ${process.version} | ${kn(figures.node)}, ${median(figures.nodeMs)} ms a run; ${(median(figures.node) / n).toFixed(2)} of native |`,
    `| bench depth ${depth}, wasm in Chromium | ${kn(figures.chromium)}, ${median(figures.chromiumMs)} ms a run; ${(median(figures.chromium) / n).toFixed(2)} of native |`,
    `| page load, until the engine answered isready | ${median(figures.load)} ms (${range(figures.load)}) |`,
    `| first search in the page, go depth 10 from the start | ${median(figures.search)} ms (${range(figures.search)}); native process ${median(figures.nativeSearch)} ms (${range(figures.nativeSearch)}) |`,
    `| valmo-uci.wasm | ${size(['engine/valmo-uci.wasm'])} |`,
    `| valmo-uci.js (its loader) | ${size(['engine/valmo-uci.js'])} |`,
    `| everything the page loads (${pageFiles.length} files) | ${size(pageFiles)} |`,
  ];
  console.log(lines.join('\n'));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
