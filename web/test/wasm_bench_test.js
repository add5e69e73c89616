// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The WebAssembly bench under node: node --test web/test/wasm_bench_test.js, with VALMO_WASM_BUILD
// the wasm build folder (default build-wasm). Its signature is the one recorded for the native
// bench: the same keys and the same search on every target.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const { execFileSync } = require('child_process');
const { recordedBench, benchSignature } = require('./support.js');

const build = process.env.VALMO_WASM_BUILD || path.join(__dirname, '..', '..', 'build-wasm');

test('the wasm bench under node prints the recorded signature', () => {
  const { depth, signature } = recordedBench();
  const report = execFileSync(process.execPath, [path.join(build, 'valmo-bench.js'), String(depth)]).toString();
  assert.equal(benchSignature(report), signature);
  assert.doesNotMatch(report, /unexpected output/);
  // The clock the bench is timed with runs here: its time is not 0.
  assert.match(report, /^Processor time: (?!0\.000)\d+\.\d{3} s$/m);
});
