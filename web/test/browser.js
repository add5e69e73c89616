// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Starting Debian's Chromium headless with puppeteer-core, on the page served from web/dist, and
// running the native valmo-uci beside it. Shared by the browser test and the measurements.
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

module.exports = { startBrowser, nativeSession };
