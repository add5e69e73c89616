// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Runs valmo-bench in a worker and shows its report. runBench(depth) is also what the browser
// test calls: it resolves with the report's text and the milliseconds the run took.
import { Engine } from './engine.js';

const out = document.getElementById('out');

export function runBench(depth) {
  return new Promise((resolve) => {
    const started = performance.now();
    const bench = new Engine('engine/valmo-bench.js', [String(depth)]);
    const lines = [];
    bench.onLine((line) => {
      if (line !== null) {
        lines.push(line);
        out.textContent += line + '\n';
        return;
      }
      bench.terminate();
      resolve({ text: lines.join('\n'), millis: performance.now() - started, status: bench.exited });
    });
  });
}

window.runBench = runBench;
document.getElementById('run').onclick = async () => {
  out.textContent = '';
  const { millis } = await runBench(Number(document.getElementById('depth').value) || 7);
  out.textContent += `\n(${(millis / 1000).toFixed(2)} s in this page, loading included)\n`;
};
