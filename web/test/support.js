// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// What the web tests and the measurements share: Debian's Chromium started headless with
// puppeteer-core on the page served from web/dist, a native valmo-uci run beside it, and the
// bench signature the project records.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn, execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { serve } = require('../server.js');

function findChromium() {
  if (process.env.VALMO_CHROMIUM) return process.env.VALMO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH (Debian package chromium), nor VALMO_CHROMIUM set');
}

// The server on a free loopback port and a fresh browser profile; close() ends both.
async function startBrowser(dist) {
  const server = await serve(dist, 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'valmo-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root has no sandbox
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: false, args,
                                           defaultViewport: { width: 1200, height: 760 } });
  return {
    browser,
    origin,
    async close() {
      await browser.close();
      server.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Writes `lines` to a fresh native valmo-uci and resolves with what it printed once a line
// that `done` accepts has come (then it is told to quit).
function nativeSession(engine, lines, done) {
  return new Promise((resolve, reject) => {
    const child = spawn(engine, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    let text = '';
    let finished = false;
    child.on('error', reject);
    child.stdout.on('data', (chunk) => {
      text += chunk;
      if (!finished && text.split('\n').some(done)) {
        finished = true;
        child.stdin.end('quit\n');
      }
    });
    child.on('close', () => resolve(text.split('\n').filter((l) => l !== '')));
    child.stdin.write(lines.map((l) => l + '\n').join(''));
  });
}

// The bench depth and signature recorded beside the native bench test.
function recordedBench() {
  const text = fs.readFileSync(path.join(__dirname, '..', '..', 'tests', 'bench', 'CMakeLists.txt'), 'utf8');
  const depth = text.match(/set\(VALMO_BENCH_DEPTH (\d+)\)/)[1];
  const signature = text.match(/set\(VALMO_BENCH_SIGNATURE (\d+)\)/)[1];
  return { depth: Number(depth), signature };
}

// The signature in a bench report, or undefined.
const benchSignature = (report) => (report.match(/^Bench signature: (\d+)$/m) || [])[1];

module.exports = { startBrowser, nativeSession, recordedBench, benchSignature };
