#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Puts the page together in web/dist: its own files from web/src, the board and the rules
// libraries from node_modules (with their licences), and the engine from the wasm build
// (build-wasm, or the folder given as the first argument). Everything the page loads is then
// in that one folder, so it works without a network.
'use strict';
const fs = require('fs');
const path = require('path');

const web = __dirname;
const build = path.resolve(process.argv[2] ?? path.join(web, '..', 'build-wasm'));
const dist = path.join(web, 'dist');
const modules = path.join(web, 'node_modules');

const copies = [
  // [from, to inside dist]
  [path.join(modules, 'chessground/dist/chessground.min.js'), 'vendor/chessground.js'],
  [path.join(modules, 'chessground/assets/chessground.base.css'), 'vendor/chessground.base.css'],
  [path.join(modules, 'chessground/assets/chessground.brown.css'), 'vendor/chessground.brown.css'],
  [path.join(modules, 'chessground/assets/chessground.cburnett.css'), 'vendor/chessground.cburnett.css'],
  [path.join(modules, 'chessground/LICENSE'), 'vendor/chessground.LICENSE.txt'],
  [path.join(modules, 'chess.js/dist/esm/chess.js'), 'vendor/chess.js'],
  [path.join(modules, 'chess.js/LICENSE'), 'vendor/chess.js.LICENSE.txt'],
  [path.join(build, 'valmo-uci.js'), 'engine/valmo-uci.js'],
  [path.join(build, 'valmo-uci.wasm'), 'engine/valmo-uci.wasm'],
  [path.join(build, 'valmo-bench.js'), 'engine/valmo-bench.js'],
  [path.join(build, 'valmo-bench.wasm'), 'engine/valmo-bench.wasm'],
  [path.join(web, '..', 'LICENSE'), 'LICENSE.txt'],
];
for (const name of fs.readdirSync(path.join(web, 'src'))) copies.push([path.join(web, 'src', name), name]);

const missing = copies.filter(([from]) => !fs.existsSync(from)).map(([from]) => from);
if (missing.length) {
  console.error('missing:\n  ' + missing.join('\n  '));
  console.error('build the engine (cmake --preset wasm && cmake --build --preset wasm) and install the ' +
                'libraries (npm ci in web/) first');
  process.exit(1);
}
fs.rmSync(dist, { recursive: true, force: true });
for (const [from, to] of copies) {
  fs.mkdirSync(path.dirname(path.join(dist, to)), { recursive: true });
  fs.copyFileSync(from, path.join(dist, to));
}
console.log(`page in ${dist}`);
