// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// valmo-uci behind node-uci, a client library that waits for exact "uciok", "readyok" and
// "bestmove" lines and parses the info lines' numbers: the handshake and the option, analysis
// to a depth, for a time, to a node count and for a mate, pondering, and a short game on the
// clock; every wait has a deadline, so that a hang fails the test.
//   node node_uci_test.js ENGINE NODE_UCI_DIR
'use strict';

const assert = require('node:assert/strict');
const { test, afterEach } = require('node:test');

const [enginePath, nodeUciDir] = process.argv.slice(2);
const { Engine } = require(nodeUciDir);

const MOVE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;
const MATE_IN_TWO = '7k/8/5K2/8/8/8/8/R7 w - - 0 1';
const MATED_IN_ONE = '7k/R7/6K1/8/8/8/8/8 b - - 0 1';
const TIMEOUT = 60000;

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// Engines a test started; one still running after its test (a failed assertion) is killed, so
// that the failure is reported instead of the process waiting on its child.
const running = [];
afterEach(() => {
  while (running.length > 0) {
    const engine = running.pop();
    if (engine.proc) engine.proc.kill('SIGKILL');
  }
});

// A started engine whose whole output is kept as well.
async function startEngine() {
  const engine = new Engine(enginePath);
  running.push(engine);
  await engine.init();
  engine.output = '';
  engine.proc.stdout.on('data', text => {
    engine.output += text;
  });
  return engine;
}

// What node-uci parsed of the search lines (those with a score), in order.
function searchInfos(result) {
  return result.info.filter(info => info.score !== undefined);
}

// The numbers a client reads: depth, nodes and time never go down, nps is their quotient, the
// line is made of moves and starts with the move played.
function checkSearch(result, what) {
  assert.match(result.bestmove, MOVE, `${what}: bestmove`);
  const infos = searchInfos(result);
  assert.ok(infos.length > 0, `${what}: no info line with a score`);
  let last = { depth: 0, nodes: 0, time: 0 };
  for (const info of infos) {
    for (const field of ['depth', 'seldepth', 'nodes', 'nps', 'time'])
      assert.ok(Number.isInteger(info[field]) && info[field] >= 0, `${what}: ${field} of ${JSON.stringify(info)}`);
    assert.ok(info.depth >= last.depth, `${what}: depth went down`);
    assert.ok(info.nodes >= last.nodes, `${what}: nodes went down`);
    assert.ok(info.time >= last.time, `${what}: time went down`);
    assert.equal(info.nps, Math.floor((info.nodes * 1000) / Math.max(info.time, 1)), `${what}: nps`);
    assert.ok(['cp', 'mate'].includes(info.score.unit), `${what}: score unit`);
    assert.ok(Number.isInteger(info.score.value), `${what}: score value`);
    const pv = info.pv.split(' ');
    assert.ok(pv.every(m => MOVE.test(m)), `${what}: pv ${info.pv}`);
    assert.equal(pv.length, info.seldepth, `${what}: seldepth is the line's length`);
    last = info;
  }
  assert.equal(last.pv.split(' ')[0], result.bestmove, `${what}: the line starts with the bestmove`);
  return infos[infos.length - 1];
}

// Every line valmo-uci wrote: none empty, none ending in a blank, no double blank, no warning.
function checkOutput(engine) {
  const lines = engine.output.split('\n');
  assert.equal(lines.pop(), '', 'the output ends with a newline');
  for (const line of lines) {
    assert.notEqual(line, '', 'an empty line');
    assert.ok(!line.endsWith(' ') && !line.includes('  '), `blanks in [${line}]`);
    assert.ok(!line.includes('WARNING'), line);
  }
}

test('handshake, option and readiness', { timeout: TIMEOUT }, async () => {
  const engine = await startEngine();
  assert.match(engine.id.name, /^Valmo \d+\.\d+\.\d+$/);
  assert.equal(engine.id.author, 'Tarmil Quent');
  assert.deepEqual(engine.options.get('Hash'), { type: 'spin', default: 1, min: 1, max: 1024 });
  await engine.setoption('Hash', 16);
  await engine.ucinewgame();
  await engine.isready();
  await engine.quit();
  checkOutput(engine);
});

test('analysis to a depth, for a time and to a node count', { timeout: TIMEOUT }, async () => {
  const engine = await startEngine();
  await engine.position('r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3');

  const deep = await engine.go({ depth: 7 });
  const last = checkSearch(deep, 'go depth 7');
  assert.equal(last.depth, 7);
  assert.equal(last.score.unit, 'cp');

  const timed = await engine.go({ movetime: 300 });
  assert.ok(checkSearch(timed, 'go movetime').depth >= 4);

  await engine.position('startpos');
  const counted = await engine.go({ nodes: 20000 });
  // The last line reported is of the last iteration that searched a root move through: the
  // one the limit cut short when its first move was done, else the one before.
  const nodes = checkSearch(counted, 'go nodes').nodes;
  assert.ok(nodes > 0 && nodes < 22000, `go nodes 20000 ended at ${nodes}`);

  // Infinite analysis: data events while it runs, the bestmove on stop.
  await engine.position('startpos', ['e2e4', 'e7e5']);
  const seen = [];
  engine.goInfinite().on('data', data => seen.push(data));
  await sleep(700);
  const stopped = await engine.stop();
  assert.match(stopped.bestmove, MOVE);
  const running = seen.filter(d => d.score !== undefined);
  assert.ok(running.length > 0 && running[running.length - 1].depth >= 5, 'infinite analysis reached depth 5');
  // The iteration that stop cut short is reported only when one of its root moves was searched
  // through, with the time since the go line.
  const final = searchInfos(stopped);
  assert.ok(final.every(info => info.time >= 600), JSON.stringify(final));
  await engine.quit();
  checkOutput(engine);
});

test('mates in moves, with the sign of the side to move', { timeout: TIMEOUT }, async () => {
  const engine = await startEngine();
  await engine.position(MATE_IN_TWO);
  const mating = checkSearch(await engine.go({ mate: 2 }), 'go mate 2');
  assert.deepEqual(mating.score, { unit: 'mate', value: 2 });
  assert.equal(mating.depth, 3);
  await engine.position(MATED_IN_ONE);
  const mated = checkSearch(await engine.go({ depth: 4 }), 'mated in one');
  assert.deepEqual(mated.score, { unit: 'mate', value: -1 });
  await engine.quit();
  checkOutput(engine);
});

test('pondering until ponderhit', { timeout: TIMEOUT }, async () => {
  const engine = await startEngine();
  await engine.position('startpos', ['d2d4']);
  let named = false;
  const search = engine.go({ ponder: true, wtime: 2000, btime: 2000, winc: 0, binc: 0 }).then(result => {
    named = true;
    return result;
  });
  await sleep(600);
  assert.equal(named, false, 'no bestmove before ponderhit');
  engine.write('ponderhit');
  checkSearch(await search, 'go ponder');
  await engine.quit();
  checkOutput(engine);
});

// The options a GUI lists and sets for analysis: several lines (node-uci reads "multipv"),
// analysis of chosen moves, and the Clear Hash button.
test('several lines, chosen moves and Clear Hash', { timeout: TIMEOUT }, async () => {
  const engine = await startEngine();
  for (const name of ['Hash', 'Clear Hash', 'MultiPV', 'Move Overhead', 'Ponder'])
    assert.ok(engine.options.has(name), `option ${name}`);
  assert.deepEqual(engine.options.get('MultiPV'), { type: 'spin', default: 1, min: 1, max: 64 });
  await engine.setoption('MultiPV', 3);
  await engine.position('startpos');
  const several = await engine.go({ depth: 5 });
  const lines = searchInfos(several).filter(info => info.depth === 5);
  assert.deepEqual(lines.map(info => info.multipv), [1, 2, 3]);
  assert.equal(new Set(lines.map(info => info.pv.split(' ')[0])).size, 3, 'three different first moves');
  assert.equal(lines[0].pv.split(' ')[0], several.bestmove);

  const chosen = await engine.go({ depth: 4, searchmoves: ['e2e4', 'd2d4'] });
  const chosenLines = searchInfos(chosen).filter(info => info.depth === 4);
  assert.deepEqual(chosenLines.map(info => info.multipv), [1, 2]);
  assert.ok(['e2e4', 'd2d4'].includes(chosen.bestmove), chosen.bestmove);

  await engine.setoption('Clear Hash');
  await engine.setoption('MultiPV', 1);
  checkSearch(await engine.go({ depth: 5 }), 'one line again');
  await engine.quit();
  checkOutput(engine);
});

// Both sides played by valmo-uci on one clock each: the time each move took on the wall is
// taken off the mover's clock, the increment added.
test('a short game on the clock', { timeout: 120000 }, async () => {
  const engine = await startEngine();
  await engine.ucinewgame();
  await engine.isready();
  const moves = [];
  const clock = { w: 3000, b: 3000 };
  const increment = 50;
  for (let ply = 0; ply < 24; ++ply) {
    const side = ply % 2 === 0 ? 'w' : 'b';
    await engine.position('startpos', moves);
    const started = Date.now();
    const result = await engine.go({ wtime: clock.w, btime: clock.b, winc: increment, binc: increment });
    const used = Date.now() - started;
    if (result.bestmove === '(none)') break;
    checkSearch(result, `move ${ply + 1}`);
    assert.ok(used < clock[side], `move ${ply + 1} took ${used} ms with ${clock[side]} ms on the clock`);
    clock[side] += increment - used;
    moves.push(result.bestmove);
  }
  assert.ok(moves.length >= 10, `the game stopped after ${moves.length} moves`);
  await engine.isready();
  await engine.quit();
  checkOutput(engine);
});
