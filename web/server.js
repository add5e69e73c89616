#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// A small static server for the page: node server.js [PORT] [FOLDER]. It listens on the loopback
// address only, serves FOLDER (default: dist beside this file) and sends the headers that make
// the page cross-origin isolated, without which a page may not share memory with its worker.
// PORT 0 takes a free port; the address is printed as "serving http://127.0.0.1:PORT/".
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};

const ISOLATION = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
  'Cross-Origin-Resource-Policy': 'same-origin',
};

function serve(root, port, host = '127.0.0.1') {
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    const headers = { ...ISOLATION, 'Cache-Control': 'no-cache', 'X-Content-Type-Options': 'nosniff' };
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { ...headers, Allow: 'GET, HEAD' });
      res.end();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400, headers);
      res.end('bad request\n');
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(root, '.' + name);
    // Only what lies inside the folder, and no NUL smuggled past the check.
    if ((file !== root && !file.startsWith(root + path.sep)) || name.includes('\0')) {
      res.writeHead(403, headers);
      res.end('forbidden\n');
      return;
    }
    fs.stat(file, (err, stat) => {
      if (err || !stat.isFile()) {
        res.writeHead(404, { ...headers, 'Content-Type': 'text/plain; charset=utf-8' });
        res.end('not found\n');
        return;
      }
      res.writeHead(200, {
        ...headers,
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Content-Length': stat.size,
      });
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const port = Number(process.argv[2] ?? 8080);
  const root = process.argv[3] ?? path.join(__dirname, 'dist');
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`no page in ${root}: build it first (bash web/serve.sh builds and serves)`);
    process.exit(1);
  }
  serve(root, port).then(
    (server) => console.log(`serving http://127.0.0.1:${server.address().port}/ (Ctrl-C ends)`),
    (err) => {
      console.error(`cannot listen on port ${port}: ${err.message}`);
      process.exit(1);
    });
}
