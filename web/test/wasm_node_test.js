// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The WebAssembly programs under node: node --test web/test/wasm_node_test.js, with
// VALMO_WASM_BUILD the wasm build folder (default build-wasm) and VALMO_NATIVE_UCI the native
// valmo-uci to compare with (default build/valmo-uci).
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const { spawn, execFileSync } = require('child_process');
const { engineSession, recordedBench, benchSignature, DEPTH_SEARCHES, withoutSpeed } = require('./support.js');

const top = path.join(__dirname, '..', '..');
const build = process.env.VALMO_WASM_BUILD || path.join(top, 'build-wasm');
const native = process.env.VALMO_NATIVE_UCI || path.join(top, 'build', 'valmo-uci');
const wasmUci = [process.execPath, path.join(build, 'valmo-uci.js')];

test('the wasm bench prints the recorded signature', () => {
  const { depth, signature } = recordedBench();
  const report = execFileSync(process.execPath, [path.join(build, 'valmo-bench.js'), String(depth)]).toString();
  assert.equal(benchSignature(report), signature);
  assert.doesNotMatch(report, /unexpected output/);
  // The clock the bench is timed with runs here: its time is not 0.
  assert.match(report, /^Processor time: (?!0\.000)\d+\.\d{3} s$/m);
});

test('valmo-uci on a pipe prints the native engine\'s lines, apart from nps and time', async () => {
  for (const search of DEPTH_SEARCHES) {
    const lines = ['uci', 'isready', 'ucinewgame', ...search];
    const done = (l) => l.startsWith('bestmove');
    const here = await engineSession(wasmUci, lines, done);
    const there = await engineSession([native], lines, done);
    assert.deepEqual(withoutSpeed(here), withoutSpeed(there), search.join(' / '));
  }
});

test('valmo-uci on a pipe answers isready during an infinite search, and stop within a second', { timeout: 30000 }, async () => {
  const child = spawn(wasmUci[0], wasmUci.slice(1), { stdio: ['pipe', 'pipe', 'inherit'] });
  let text = '';
  const seen = (pattern) => new Promise((resolve) => {
    const look = () => {
      if (pattern.test(text)) {
        child.stdout.off('data', look);
        resolve(Date.now());
      }
    };
    child.stdout.on('data', look);
    look();
  });
  child.stdout.on('data', (chunk) => { text += chunk; });
  child.stdin.write('uci\nposition startpos\ngo infinite\n');
  await seen(/^info depth [4-9]/m);
  let asked = Date.now();
  child.stdin.write('isready\n');
  const ready = (await seen(/^readyok$/m)) - asked;
  asked = Date.now();
  child.stdin.write('stop\n');
  const stopped = (await seen(/^bestmove /m)) - asked;
  child.stdin.end('quit\n');
  const status = await new Promise((resolve) => child.on('exit', resolve));
  assert.ok(ready < 1000, `readyok after ${ready} ms`);
  assert.ok(stopped < 1000, `bestmove after ${stopped} ms`);
  assert.equal(status, 0);
});
