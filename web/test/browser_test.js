// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The page in a real browser: node --test web/test/browser_test.js, with VALMO_NATIVE_UCI the
// native valmo-uci to compare with and VALMO_WEB_OUT the folder the screenshot goes to. The
// page is served from web/dist (node web/build.js makes it).
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { startBrowser, engineSession, recordedBench, benchSignature, DEPTH_SEARCHES, withoutSpeed } = require('./support.js');

const dist = path.join(__dirname, '..', 'dist');
const native = process.env.VALMO_NATIVE_UCI || path.join(__dirname, '..', '..', 'build', 'valmo-uci');
const out = process.env.VALMO_WEB_OUT || path.join(__dirname, '..', '..', 'build-wasm', 'web-test');

let session, page;
const requests = [];

before(async () => {
  session = await startBrowser(dist);
  page = await session.browser.newPage();
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.goto(session.origin + '/', { waitUntil: 'load' });
  await page.waitForFunction(() => window.valmoPage && window.valmoPage.readyAt !== undefined, { timeout: 20000 });
});

after(async () => {
  if (session) await session.close();
});

// In the page: a fresh engine (a new worker, as a new process), the lines written to it, and
// what it printed up to the first line `until` names; then the engine is ended.
function inFreshEngine(lines, until) {
  return page.evaluate(async (lines, until) => {
    const { Engine } = await import('./engine.js');
    const engine = new Engine();
    const seen = [];
    engine.onLine((line) => line !== null && seen.push(line));
    const done = engine.waitFor(until);
    for (const line of lines) engine.send(line);
    await done;
    engine.terminate();
    return seen;
  }, lines, until);
}

test('the page is cross-origin isolated and its engine answers uci and isready', async () => {
  assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
  const lines = await inFreshEngine(['uci', 'isready'], 'readyok');
  assert.match(lines[0], /^id name Valmo /);
  assert.ok(lines.includes('uciok'));
  assert.equal(lines[lines.length - 1], 'readyok');
  assert.ok(lines.indexOf('uciok') < lines.indexOf('readyok'));
});

test('the engine ends when its input is closed, as at the end of a pipe', async () => {
  const ended = await page.evaluate(async () => {
    const { Engine } = await import('./engine.js');
    const engine = new Engine();
    const lines = [];
    let ends = 0;
    engine.onLine((line) => (line === null ? ++ends : lines.push(line)));
    const end = engine.waitFor(() => false);
    engine.send('uci');
    engine.send('position startpos');
    engine.send('go depth 5');
    engine.close();
    await end;
    await new Promise((r) => setTimeout(r, 200));  // time for a second notice, if one came
    return { status: engine.exited, ends, last: lines[lines.length - 1] };
  });
  assert.equal(ended.status, 0);
  assert.equal(ended.ends, 1);
  assert.match(ended.last, /^bestmove /);
});

test('a depth search prints the lines of the native engine, apart from nps and time', async () => {
  for (const search of DEPTH_SEARCHES) {
    const lines = ['uci', 'isready', 'ucinewgame', ...search];
    const here = await inFreshEngine(lines, 'bestmove');
    const there = await engineSession([native], lines, (l) => l.startsWith('bestmove'));
    assert.deepEqual(withoutSpeed(here), withoutSpeed(there), search.join(' / '));
    assert.ok(here.filter((l) => l.startsWith('info depth') || l.startsWith('info multipv')).length >= 6);
  }
});

test('during an infinite search the engine answers isready, and stop within a second', async () => {
  const timing = await page.evaluate(async () => {
    const { Engine } = await import('./engine.js');
    const engine = new Engine();
    const ready = engine.waitFor('readyok');
    engine.send('uci');
    engine.send('isready');
    await ready;
    const info = engine.waitFor((l) => /^info depth [4-9]/.test(l));
    engine.send('position startpos');
    engine.send('go infinite');
    await info;
    let t = performance.now();
    const answered = engine.waitFor('readyok');
    engine.send('isready');
    await answered;
    const readyMillis = performance.now() - t;
    t = performance.now();
    const best = engine.waitFor('bestmove');
    engine.send('stop');
    const bestmove = await best;
    const stopMillis = performance.now() - t;
    engine.terminate();
    return { readyMillis, stopMillis, bestmove };
  });
  assert.match(timing.bestmove, /^bestmove [a-h][1-8][a-h][1-8]/);
  assert.ok(timing.readyMillis < 1000, `readyok after ${timing.readyMillis} ms`);
  assert.ok(timing.stopMillis < 1000, `bestmove after ${timing.stopMillis} ms`);
});

// The centre of a square on the board, as white sees it.
async function squareCentre(square) {
  const box = await (await page.$('#board')).boundingBox();
  const file = square.charCodeAt(0) - 97, rank = Number(square[1]);
  return { x: box.x + (file + 0.5) * box.width / 8, y: box.y + (8 - rank + 0.5) * box.height / 8 };
}

async function clickMove(move) {
  for (const square of [move.slice(0, 2), move.slice(2, 4)]) {
    const { x, y } = await squareCentre(square);
    await page.mouse.click(x, y);
  }
}

const plies = () => page.evaluate(() => window.valmoPage.game.history().length);

test('a game of a few moves played by clicking the board, and one taken back', async () => {
  await page.select('#time', '500');
  await page.click('#new-game');
  await page.waitForFunction(() => window.valmoPage.game.history().length === 0);
  for (const [i, wanted] of ['e2e4', 'g1f3', 'f1c4'].entries()) {
    // The wanted move where the engine's replies left it legal, else the first legal one.
    const move = await page.evaluate((wanted) => {
      const moves = window.valmoPage.game.moves({ verbose: true }).map((m) => m.from + m.to);
      return moves.includes(wanted) ? wanted : moves[0];
    }, wanted);
    await clickMove(move);
    await page.waitForFunction((n) => window.valmoPage.game.history().length === n, { timeout: 15000 }, 2 * i + 2);
    const last = await page.evaluate(() => window.valmoPage.game.history({ verbose: true }).slice(-2).map((m) => m.from + m.to));
    assert.equal(last[0], move);
  }
  await page.evaluate(() => window.valmoPage.idle());
  const shown = await page.evaluate(() => ({
    board: window.valmoPage.board.getFen(),
    game: window.valmoPage.game.fen().split(' ')[0],
    moves: document.querySelectorAll('#moves li').length,
    status: document.getElementById('status').textContent,
  }));
  assert.equal(shown.board, shown.game);
  assert.equal(shown.moves, 3);
  assert.equal(shown.status, 'Your move');

  await page.click('#take-back');
  await page.waitForFunction(() => window.valmoPage.game.history().length === 4);
  assert.equal(await plies(), 4);

  // Taken back while the engine thinks: its move, when it comes, is not played.
  await page.select('#time', '10000');
  const move = await page.evaluate(() => window.valmoPage.game.moves({ verbose: true }).map((m) => m.from + m.to)[0]);
  await clickMove(move);
  await page.waitForFunction(() => window.valmoPage.search && window.valmoPage.search.kind === 'play');
  const asked = Date.now();
  await page.click('#take-back');
  await page.evaluate(() => window.valmoPage.idle());
  assert.ok(Date.now() - asked < 2000, 'the search was not stopped');
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(await plies(), 4);
  assert.equal(await page.evaluate(() => document.getElementById('status').textContent), 'Your move');
  await page.select('#time', '500');
});

test('analysis shows the chosen number of lines and stops within a second', async () => {
  await page.select('#lines', '3');
  await page.click('#analyse');
  await page.waitForFunction(() => document.querySelectorAll('#search-lines li').length === 3, { timeout: 10000 });
  await new Promise((r) => setTimeout(r, 1500));
  const sent = await page.evaluate(() => window.valmoPage.engine.transcript.length);
  await page.click('#analyse');
  await page.evaluate(() => window.valmoPage.idle());
  const stop = await page.evaluate((from) => {
    const t = window.valmoPage.engine.transcript.slice(from);
    const stopAt = t.find(([d, l]) => d === '>' && l === 'stop');
    const bestAt = t.find(([d, l]) => d === '<' && l.startsWith('bestmove'));
    return { millis: bestAt[2] - stopAt[2], text: document.getElementById('analyse').textContent };
  }, sent);
  assert.ok(stop.millis < 1000, `bestmove ${stop.millis} ms after stop`);
  assert.equal(stop.text, 'Analyse');
  fs.mkdirSync(out, { recursive: true });
  // Analysis once more for the picture, so that it shows the lines and the figures.
  await page.click('#analyse');
  await page.waitForFunction(() => /depth ([6-9]|[1-9][0-9]) /.test(document.getElementById('search-figures').textContent),
                             { timeout: 15000 });
  await page.evaluate(() => { document.querySelector('details').open = true; });
  await page.screenshot({ path: path.join(out, 'page.png') });
  await page.click('#analyse');
  await page.evaluate(() => window.valmoPage.idle());
});

test('a promotion on the board is to the piece chosen; a mate ends the game', async () => {
  const fen = '7k/1P5p/7K/8/8/8/8/8 w - - 0 1';  // b8=Q is mate, b8=N is not
  const cases = [
    { piece: 'q', status: 'Checkmate: white wins', replies: false },
    { piece: 'n', status: 'Your move', replies: true },
  ];
  for (const { piece, status, replies } of cases) {
    await page.select('#promotion', piece);
    await page.$eval('#fen', (input, fen) => { input.value = fen; }, fen);
    await page.click('#set-up');
    await page.waitForFunction((fen) => window.valmoPage.game.fen() === fen, {}, fen);
    const from = await page.evaluate(() => window.valmoPage.engine.transcript.length);
    await clickMove('b7b8');
    await page.waitForFunction((n) => window.valmoPage.game.history().length === n, { timeout: 15000 }, replies ? 2 : 1);
    await page.evaluate(() => window.valmoPage.idle());
    const seen = await page.evaluate((from) => ({
      promotion: window.valmoPage.game.history({ verbose: true })[0].promotion,
      status: document.getElementById('status').textContent,
      sent: window.valmoPage.engine.transcript.slice(from).filter(([d]) => d === '>').map(([, l]) => l),
    }), from);
    assert.equal(seen.promotion, piece);
    assert.equal(seen.status, status);
    assert.equal(seen.sent.includes(`position fen ${fen} moves b7b8${piece}`), replies);
    assert.equal(seen.sent.some((l) => l.startsWith('go')), replies);
  }
  await page.select('#promotion', 'q');
});

test('the bench page prints the recorded bench signature', async () => {
  const { depth, signature } = recordedBench();
  await page.goto(session.origin + '/bench.html', { waitUntil: 'load' });
  const { text, status } = await page.evaluate((depth) => window.runBench(depth), depth);
  assert.equal(benchSignature(text), signature);
  assert.doesNotMatch(text, /unexpected output/);
  assert.equal(status, 0);
});

test('every request the pages made went to this machine', () => {
  assert.ok(requests.length > 10);
  const away = requests.filter((url) => !/^(data|blob):/.test(url) && new URL(url).origin !== session.origin);
  assert.deepEqual(away, []);
});
