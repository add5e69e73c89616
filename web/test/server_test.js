// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The page's server on a small folder of its own: what it serves, with which headers, and what
// it refuses. node --test web/test/server_test.js
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { serve } = require('../server.js');

let top, server;

before(async () => {
  // top/secret.txt lies beside the served folder top/site.
  top = fs.mkdtempSync(path.join(os.tmpdir(), 'valmo-server-'));
  fs.mkdirSync(path.join(top, 'site', 'engine'), { recursive: true });
  fs.writeFileSync(path.join(top, 'site', 'index.html'), '<p>board</p>');
  fs.writeFileSync(path.join(top, 'site', 'engine', 'valmo-uci.wasm'), Buffer.from([0, 97, 115, 109]));
  fs.writeFileSync(path.join(top, 'secret.txt'), 'not served');
  server = await serve(path.join(top, 'site'), 0);
});

after(() => {
  server.close();
  fs.rmSync(top, { recursive: true, force: true });
});

// The raw path is sent as it is, without the client's own clean-up of dot segments.
function request(method, rawPath) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port: server.address().port, method, path: rawPath }, (res) => {
      let body = '';
      res.on('data', (chunk) => { body += chunk; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('files of the folder are served with their type and the isolation headers', async () => {
  const cases = [
    ['/', 'text/html; charset=utf-8', '<p>board</p>'],
    ['/index.html?x=1', 'text/html; charset=utf-8', '<p>board</p>'],
    ['/engine/valmo-uci.wasm', 'application/wasm', '\0asm'],
  ];
  for (const [url, type, body] of cases) {
    const res = await request('GET', url);
    assert.equal(res.status, 200, url);
    assert.equal(res.headers['content-type'], type, url);
    assert.equal(res.headers['cross-origin-opener-policy'], 'same-origin');
    assert.equal(res.headers['cross-origin-embedder-policy'], 'require-corp');
    assert.equal(res.body, body, url);
  }
});

test('nothing outside the folder, no folder and no other method is served', async () => {
  const cases = [
    ['GET', '/../secret.txt', [403, 404]],
    ['GET', '/%2e%2e/secret.txt', [403, 404]],
    ['GET', '/engine/..%2f..%2fsecret.txt', [403, 404]],
    ['GET', '/index.html%00.js', [403, 404]],
    ['GET', '/%E0%A4%A', [400]],
    ['GET', '/engine', [404]],
    ['GET', '/missing.js', [404]],
    ['POST', '/index.html', [405]],
  ];
  for (const [method, url, statuses] of cases) {
    const res = await request(method, url);
    assert.ok(statuses.includes(res.status), `${method} ${url}: ${res.status}`);
    assert.doesNotMatch(res.body, /not served/);
  }
});
