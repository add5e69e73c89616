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

// Writes `lines` to a fresh engine process (command: the program and its arguments) and
// resolves with what it printed once a line that `done` accepts has come (then it is told to
// quit).
function engineSession(command, lines, done) {
  return new Promise((resolve, reject) => {
    const child = spawn(command[0], command.slice(1), { stdio: ['pipe', 'pipe', 'inherit'] });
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

// Depth searches whose lines the wasm engine must print as the native one does: after
// uci, isready and ucinewgame, the lines of a case. One has MultiPV.
const DEPTH_SEARCHES = [
  ['position startpos moves e2e4 e7e5 g1f3', 'go depth 9'],
  ['position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1', 'go depth 6'],
  ['setoption name MultiPV value 3', 'position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1', 'go depth 10'],
];

// Info lines without their speed and time, which differ from run to run.
const withoutSpeed = (lines) => lines.map((l) => l.replace(/ nps \d+/, '').replace(/ time \d+/, ''));

module.exports = { startBrowser, engineSession, recordedBench, benchSignature, DEPTH_SEARCHES, withoutSpeed };
