// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// A match between two engines on an exact clock, driven directly over their pipes (UCI, or the
// xboard protocol for engines that only speak that), with chess.js as the referee.
//
//   node scripts/engine_match.js --chessjs DIR --games N --concurrency C --cpus LIST
//        [--spread] [--tc BASE+INC] [--out DIR] [--seed S] [--max-plies P] [--positions]
//        --engine NAME PATH [--proto uci|xboard] [--ponder] [--nodes N] [--option 'Name=Value']...
//        --engine NAME PATH [--proto uci|xboard] [--ponder] [--nodes N] [--option 'Name=Value']...
//
// DIR is a folder where chess.js is installed (npm install chess.js), i.e. DIR/node_modules/
// chess.js or the package folder itself. The first engine is the one measured: W/D/L and the
// Elo difference are from its side. C games run at once; every engine process is pinned with
// taskset to the processors LIST ("4-13", "0,1,2,3"), or with --spread the k-th game of the
// ones running at once to the k-th processor of LIST alone (then C should not exceed the
// processors). The clock (default 10+0.1, in seconds) runs on this process's monotonic clock
// from writing the go line (or "go" / the opponent's move) to reading the engine's move; the
// increment is added after each move, so the engines see it exactly, in milliseconds. A side
// whose clock runs out loses on time, or draws when the other side has no mating material.
// Games come in pairs from one opening with the colours reversed; an opening is one of the
// short lines below plus one seeded random move for each side, so that N/2 openings differ.
//
// Faults are counted per engine: losses on time, illegal or missing moves, crashes (the
// process ended), hangs (no move 5 s after its flag fell). For UCI engines the script also
// counts the lines beginning with "ERROR" (the engine's own self-test), all "score cp 0" lines
// and those that end a search whose earlier iteration scored otherwise, and the wall share of
// the mover's clock of each move. DIR/games.pgn holds the games, DIR/game-K.log each game's
// exchange without the per-move progress lines, DIR/summary.json the figures. On a loaded
// machine run it as root under "nice -n -10", so that its own delays (reported at the end)
// stay out of the engines' times. Exit status 0 when the first engine had no fault, 1
// otherwise, 2 when the match could not run.
//
// A UCI engine given --ponder is run as a GUI runs a pondering engine: "setoption name Ponder
// value true", and after a "bestmove M ponder P" the position with M and P and "go ponder" with
// the clocks as they then stand. When the opponent plays P it gets "ponderhit" and its clock
// runs from there; otherwise "stop", its answer is dropped, and the real move follows as
// usual. The hits, misses and the time a stopped ponder search took to answer are counted.
// A UCI engine given --nodes N is asked for each move with "go nodes N" instead of the clocks:
// it then plays alike on a quiet machine and a loaded one, at any clock (its clock still runs
// and it still loses on time when it overruns it).
// With --positions, DIR/positions.tsv gets a row for every move of a UCI engine that sent a
// score: game, engine, ply, material on the board (pawn 1, knight and bishop 3, rook 5,
// queen 9, both sides), the last score the engine sent for the move (side to move's view,
// "cp N" or "mate N") and the game's result from the mover's side (1, 0.5, 0).
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

function usage(message) {
  if (message) console.error(message);
  const text = fs.readFileSync(__filename, 'utf8').split('\n').slice(2, 44);
  console.error(text.map(line => line.replace(/^\/\/ ?/, '')).join('\n'));
  process.exit(2);
}

// ---- command line
const args = process.argv.slice(2);
const conf = {
  chessjs: '', games: 40, concurrency: 4, cpus: '', spread: false, baseMs: 10000, incMs: 100,
  out: '', seed: 1, maxPlies: 500, positions: false, engines: [],
};
for (let i = 0; i < args.length; i++) {
  const a = args[i];
  const next = () => { if (i + 1 >= args.length) usage(`${a} needs a value`); return args[++i]; };
  const last = () => conf.engines[conf.engines.length - 1] || usage(`${a} before --engine`);
  switch (a) {
    case '--chessjs': conf.chessjs = next(); break;
    case '--games': conf.games = parseInt(next(), 10); break;
    case '--concurrency': conf.concurrency = parseInt(next(), 10); break;
    case '--cpus': conf.cpus = next(); break;
    case '--spread': conf.spread = true; break;
    case '--tc': {
      const [base, inc] = next().split('+');
      conf.baseMs = Math.round(parseFloat(base) * 1000);
      conf.incMs = Math.round(parseFloat(inc || '0') * 1000);
      break;
    }
    case '--out': conf.out = next(); break;
    case '--seed': conf.seed = parseInt(next(), 10); break;
    case '--max-plies': conf.maxPlies = parseInt(next(), 10); break;
    case '--positions': conf.positions = true; break;
    case '--engine':
      conf.engines.push({ name: next(), path: path.resolve(next()), proto: 'uci', options: [], ponder: false, nodes: 0 });
      break;
    case '--proto': last().proto = next(); break;
    case '--option': last().options.push(next()); break;
    case '--ponder': last().ponder = true; break;
    case '--nodes': last().nodes = parseInt(next(), 10); break;
    case '-h': case '--help': usage(); break;
    default: usage(`unknown argument ${a}`);
  }
}
if (conf.engines.length !== 2) usage('two engines are needed');
if (!conf.chessjs) usage('--chessjs is needed');
for (const e of conf.engines) {
  if (!['uci', 'xboard'].includes(e.proto)) usage(`unknown protocol ${e.proto}`);
  if (e.nodes && (e.proto !== 'uci' || e.ponder || !(e.nodes > 0))) usage(`--nodes takes a number above 0, for a UCI engine that does not ponder`);
  try { fs.accessSync(e.path, fs.constants.X_OK); } catch { usage(`no engine at ${e.path}`); }
}
let chessModule = path.resolve(conf.chessjs);
if (fs.existsSync(path.join(chessModule, 'node_modules', 'chess.js'))) {
  chessModule = path.join(chessModule, 'node_modules', 'chess.js');
}
const { Chess } = require(chessModule);

function cpuList(text) {
  const cpus = [];
  for (const part of text.split(',').filter(Boolean)) {
    const [a, b = a] = part.split('-').map(Number);
    for (let c = a; c <= b; c++) cpus.push(c);
  }
  return cpus;
}
const cpus = conf.cpus ? cpuList(conf.cpus) : [...Array(os.cpus().length).keys()];
conf.out = conf.out || fs.mkdtempSync('/tmp/engine-match.');
fs.mkdirSync(conf.out, { recursive: true });

// ---- openings: short lines in SAN, each followed by one seeded random move a side
const LINES = [
  'e4 e5 Nf3 Nc6 Bb5 Nf6', 'e4 e5 Nf3 Nc6 d4 exd4', 'e4 e5 Nc3 Nf6 f4', 'e4 e5 Nf3 d6 d4',
  'e4 c5 Nf3 Nc6 d4 cxd4 Nxd4', 'e4 c5 Nf3 e6 d4 cxd4 Nxd4 a6', 'e4 c5 c3 Nf6 e5 Nd5',
  'e4 c5 Nf3 g6 c3', 'e4 e6 d4 d5 e5 c5', 'e4 e6 d4 d5 Nd2 Nf6', 'e4 c6 d4 d5 Nc3 dxe4 Nxe4',
  'e4 d6 d4 Nf6 Nc3 g6', 'e4 Nc6 d4 d5', 'e4 b6 d4 Bb7', 'd4 d5 c4 e6 Nf3 Be7',
  'd4 d5 Nf3 Nf6 Bf4 c5', 'd4 Nf6 c4 e6 Nf3 b6', 'd4 Nf6 c4 g6 g3 Bg7 Bg2 O-O',
  'd4 Nf6 Bg5 e6', 'd4 e6 c4 f5 g3 Nf6', 'd4 c5 d5 e5', 'c4 c5 Nc3 Nc6 g3 g6',
  'c4 Nf6 Nc3 e6 e4', 'Nf3 Nf6 c4 b6 g3', 'g3 d5 Bg2 e5', 'b3 e5 Bb2 Nc6', 'f4 d5 Nf3 g6',
  'e4 e5 Bc4 Nf6 d3', 'd4 Nf6 c4 c5 d5 b5', 'e4 Nf6 e5 Nd5 c4 Nb6',
];
let rng = (conf.seed >>> 0) || 1;
function random(n) {  // xorshift32, the same openings for the same seed
  rng ^= rng << 13; rng >>>= 0; rng ^= rng >>> 17; rng ^= rng << 5; rng >>>= 0;
  return rng % n;
}
function opening(index) {
  const board = new Chess();
  const line = LINES[index % LINES.length].split(' ');
  for (const san of line) board.move(san);
  for (let k = 0; k < 2; k++) {
    const moves = board.moves({ verbose: true }).filter(m => !m.san.includes('#'));
    const m = moves[random(moves.length)];
    board.move(m);
  }
  return board.history({ verbose: true }).map(m => m.lan);
}

// ---- one engine process
const SLACK_MS = 25;

// This process times every move, so a stall of its own (it shares the processors too) would
// count against the engine thinking then. A timer due every 10 ms notes each delay over 50 ms;
// a loss on time says how much of its move this process itself was held up.
const stalls = [];
let tick = performance.now();
setInterval(() => {
  const now = performance.now();
  if (now - tick > 60) stalls.push({ from: tick + 10, to: now });
  tick = now;
}, 10).unref();
function stalledWithin(from, to) {
  const overlap = s => Math.max(0, Math.min(to, s.to) - Math.max(from, s.from));
  return stalls.reduce((sum, s) => sum + overlap(s), 0);
}

class Engine {
  constructor(conf, pinTo, log) {
    this.conf = conf;
    this.log = log;
    this.lines = [];
    this.waiters = [];
    this.pending = '';
    this.exited = false;
    this.proc = spawn('taskset', ['-c', pinTo, conf.path], {
      cwd: path.dirname(conf.path), stdio: ['pipe', 'pipe', 'ignore'],
    });
    this.proc.stdin.on('error', () => {});
    this.proc.stdout.on('data', chunk => this.onData(chunk.toString('latin1'), performance.now()));
    this.proc.on('exit', () => { this.exited = true; this.wake(); });
  }
  onData(text, at) {
    const parts = (this.pending + text).split('\n');
    this.pending = parts.pop();
    for (const part of parts) this.lines.push({ line: part.replace(/\r$/, ''), at });
    this.wake();
  }
  wake() { const w = this.waiters; this.waiters = []; for (const f of w) f(); }
  send(line) {
    if (!/^(time|otim) /.test(line)) this.log(`> ${this.conf.name}: ${line}`);
    if (!this.exited) this.proc.stdin.write(line + '\n');
  }
  // The first line matching test within ms; the lines before it go to seen. null on timeout/exit.
  async expect(test, ms, seen) {
    const deadline = performance.now() + ms;
    for (;;) {
      while (this.lines.length) {
        const lines = this.lines;
        this.lines = [];
        for (let k = 0; k < lines.length; k++) {
          if (test(lines[k].line)) {
            this.lines = lines.slice(k + 1).concat(this.lines);
            this.log(`< ${this.conf.name}: ${lines[k].line}`);
            return lines[k];
          }
          if (seen) seen(lines[k].line);
        }
      }
      if (this.exited) return null;
      const left = deadline - performance.now();
      if (left <= 0) return null;
      await new Promise(resolve => {
        const timer = setTimeout(resolve, left);
        this.waiters.push(() => { clearTimeout(timer); resolve(); });
      });
    }
  }
  kill() { if (!this.exited) this.proc.kill('SIGKILL'); }
}

function emptyStats() {
  return {
    timeLosses: 0, illegal: 0, crashes: 0, hangs: 0, errorLines: 0, cp0Lines: 0, cp0Jumps: 0,
    moves: 0, worstShare: 0, overHalf: 0, errorSamples: [],
    ponderStarts: 0, ponderHits: 0, ponderMisses: 0, ponderStopWorstMs: 0, ponderIllegal: 0,
  };
}

async function startEngine(engineConf, pinTo, log) {
  const e = new Engine(engineConf, pinTo, log);
  if (engineConf.proto === 'uci') {
    e.send('uci');
    if (!(await e.expect(l => l.trim() === 'uciok', 10000))) return null;
    if (engineConf.ponder) e.send('setoption name Ponder value true');
    for (const opt of engineConf.options) {
      const eq = opt.indexOf('=');
      e.send(`setoption name ${opt.slice(0, eq)} value ${opt.slice(eq + 1)}`);
    }
    e.send('ucinewgame');
    e.send('isready');
    if (!(await e.expect(l => l.trim() === 'readyok', 10000))) return null;
  } else {
    e.send('xboard');
    e.send('protover 2');
    await e.expect(l => /feature .*done=1/.test(l), 3000);
    for (const opt of engineConf.options) e.send(`option ${opt}`);
    e.send('new');
    e.send('easy');
    e.send('post');
    e.send(`level 0 0:${String(conf.baseMs / 1000)} ${conf.incMs / 1000}`);
    e.send('force');
  }
  return e;
}

// One move of engine e; returns { move, elapsed } or { fault }.
async function think(e, side, board, history, clocks, stats, xbState) {
  const own = clocks[side], other = clocks[1 - side];
  const wb = side === 0 ? [own, other] : [other, own];
  let scoreLines = [];
  const seen = line => {
    const t = line.trim();
    if (t.startsWith('ERROR')) {
      stats.errorLines++;
      if (stats.errorSamples.length < 5) stats.errorSamples.push(t);
      e.log(`< ${e.conf.name}: ${t}`);
    }
    const m = /\bscore (cp|mate) (-?\d+)/.exec(t);
    if (m) scoreLines.push(m[1] === 'cp' ? Number(m[2]) : `mate ${m[2]}`);
    if (/\bscore cp 0\b/.test(t)) stats.cp0Lines++;
  };
  let start;
  let pattern;
  if (e.conf.proto === 'uci') {
    pattern = l => /^bestmove\b/.test(l.trim());
    const pondered = e.ponderMove;
    e.ponderMove = null;
    if (pondered && pondered === history[history.length - 1]) {
      stats.ponderHits++;
      start = performance.now();
      e.send('ponderhit');
    } else {
      if (pondered) {
        // A missed ponder move: the pondering search is stopped and its answer dropped.
        stats.ponderMisses++;
        const stopAt = performance.now();
        e.send('stop');
        const dropped = await e.expect(pattern, 5000, seen);
        if (!dropped) {
          if (e.exited) stats.crashes++;
          else stats.hangs++;
          return { fault: e.exited ? 'crash' : 'hang', timeLoss: !e.exited };
        }
        stats.ponderStopWorstMs = Math.max(stats.ponderStopWorstMs, dropped.at - stopAt);
        scoreLines = [];
      }
      e.send(history.length ? `position startpos moves ${history.join(' ')}` : 'position startpos');
      start = performance.now();
      e.send(e.conf.nodes > 0 ? `go nodes ${e.conf.nodes}` : goLine('go', wb));
    }
  } else {
    for (const m of history.slice(xbState.sent)) e.send(m);
    xbState.sent = history.length;
    e.send(`time ${Math.max(1, Math.round(own / 10))}`);
    e.send(`otim ${Math.max(1, Math.round(other / 10))}`);
    start = performance.now();
    e.send('go');
    pattern = l => /^(move\s+\S+|resign|tellics resign)/.test(l.trim());
  }
  let item = await e.expect(pattern, own, seen);
  let flagged = false;
  if (!item && !e.exited) {
    flagged = true;
    item = await e.expect(pattern, 5000, seen);
    if (!item && !e.exited) { stats.hangs++; return { fault: 'hang', timeLoss: true }; }
  }
  if (!item) { stats.crashes++; return { fault: 'crash' }; }
  const elapsed = item.at - start;
  stats.moves++;
  stats.worstShare = Math.max(stats.worstShare, elapsed / own);
  if (elapsed > own / 2 + SLACK_MS) stats.overHalf++;
  if (scoreLines.length >= 2 && scoreLines[scoreLines.length - 1] === 0 &&
      scoreLines[scoreLines.length - 2] !== 0) stats.cp0Jumps++;
  if (flagged || elapsed > own) {
    return { fault: 'time', timeLoss: true, elapsed, own, stalled: stalledWithin(start, item.at) };
  }
  const text = item.line.trim();
  if (e.conf.proto === 'xboard') {
    e.send('force');
    if (/resign/.test(text)) return { fault: 'resign' };
  }
  const words = text.split(/\s+/);
  const mv = words[1] || '';
  const m = /^([a-h][1-8])([a-h][1-8])([qrbn]?)$/.exec(mv);
  let played = null;
  try {
    if (m) played = board.move({ from: m[1], to: m[2], promotion: m[3] || undefined });
    else if (e.conf.proto === 'xboard' && mv) played = board.move(mv);  // some send castling as O-O
  } catch {
    played = null;
  }
  if (!played) { stats.illegal++; return { fault: 'illegal', move: mv }; }
  const last = scoreLines[scoreLines.length - 1];
  const score = last === undefined ? null : typeof last === 'number' ? `cp ${last}` : last;
  return { move: played.lan, san: played.san, elapsed, ponder: words[2] === 'ponder' ? words[3] : null, score };
}

// "go wtime W btime B [winc I binc I]" after `head`, the clocks in milliseconds (white, black).
function goLine(head, wb) {
  const inc = conf.incMs ? ` winc ${conf.incMs} binc ${conf.incMs}` : '';
  const [wtime, btime] = wb.map(ms => Math.max(1, Math.round(ms)));
  return `${head} wtime ${wtime} btime ${btime}${inc}`;
}

// Pawn 1, knight and bishop 3, rook 5, queen 9, both sides.
function material(board) {
  const worth = { p: 1, n: 3, b: 3, r: 5, q: 9, k: 0 };
  let sum = 0;
  for (const row of board.board()) for (const sq of row) if (sq) sum += worth[sq.type];
  return sum;
}

// After engine e played history's last move and named `ponder`, a GUI starts it
// pondering on that reply when the reply is legal, with the clocks as they now stand.
function startPondering(e, board, history, ponder, clocks, stats) {
  if (!e.conf.ponder || e.conf.proto !== 'uci' || !ponder) return;
  const probe = new Chess(board.fen());
  let reply = null;
  const m = /^([a-h][1-8])([a-h][1-8])([qrbn]?)$/.exec(ponder);
  try { if (m) reply = probe.move({ from: m[1], to: m[2], promotion: m[3] || undefined }); } catch { reply = null; }
  if (!reply) { stats.ponderIllegal++; e.log(`ponder move ${ponder} is not legal`); return; }
  if (probe.isGameOver()) return;
  e.ponderMove = reply.lan;
  stats.ponderStarts++;
  e.send(`position startpos moves ${history.concat([reply.lan]).join(' ')}`);
  e.send(goLine('go ponder', clocks));
}

// Whether colour could still mate by some series of legal moves: a lone minor piece can when
// the other side has more than its king to block its own king with.
function mateMaterial(board, colour) {
  let minors = 0, others = 0;
  for (const row of board.board()) for (const sq of row) {
    if (!sq || sq.type === 'k') continue;
    if (sq.color !== colour) { others++; continue; }
    if ('pqr'.includes(sq.type)) return true;
    minors++;
  }
  return minors >= 2 || (minors === 1 && others > 0);
}

// [result, reason] when the game is over by the rules or the move limit, else null.
function ending(board, plies) {
  if (board.isCheckmate()) return [board.turn() === 'w' ? '0-1' : '1-0', 'checkmate'];
  if (board.isStalemate()) return ['1/2-1/2', 'stalemate'];
  if (board.isInsufficientMaterial()) return ['1/2-1/2', 'insufficient material'];
  if (board.isThreefoldRepetition()) return ['1/2-1/2', 'threefold repetition'];
  if (board.isDrawByFiftyMoves()) return ['1/2-1/2', 'fifty moves'];
  if (plies >= conf.maxPlies) return ['1/2-1/2', 'move limit'];
  return null;
}

async function playGame(number, openingMoves, whiteIndex, pinTo, totals) {
  const logLines = [];
  const log = line => logLines.push(`${(performance.now() / 1000).toFixed(3)} ${line}`);
  const order = [conf.engines[whiteIndex], conf.engines[1 - whiteIndex]];
  const stats = [totals[whiteIndex], totals[1 - whiteIndex]];
  const engines = [];
  let result = null, reason = '';
  for (let s = 0; s < 2; s++) {
    const e = await startEngine(order[s], pinTo, log);
    if (!e) {
      stats[s].crashes++;
      result = s === 0 ? '0-1' : '1-0';
      reason = `${order[s].name} did not start`;
    }
    engines.push(e);
  }
  const board = new Chess();
  const history = [];
  for (const mv of openingMoves) {
    board.move({ from: mv.slice(0, 2), to: mv.slice(2, 4), promotion: mv[4] });
    history.push(mv);
  }
  const clocks = [conf.baseMs, conf.baseMs];
  const xbState = [{ sent: 0 }, { sent: 0 }];
  const faults = [];
  const scored = [];  // [engine, ply, material, score] of each move with a score
  while (!result) {
    const end = ending(board, history.length);
    if (end) { [result, reason] = end; break; }
    const side = board.turn() === 'w' ? 0 : 1;
    const before = material(board);
    const r = await think(engines[side], side, board, history, clocks, stats[side], xbState[side]);
    const name = order[side].name;
    if (r.fault) {
      const lose = side === 0 ? '0-1' : '1-0';
      if (r.timeLoss) {
        const colour = side === 0 ? 'b' : 'w';
        if (mateMaterial(board, colour)) { result = lose; stats[side].timeLosses++; }
        else result = '1/2-1/2';
        reason = `${name} lost on time${r.fault === 'hang' ? ' (no move 5 s later)' : ''}` +
          (r.elapsed ? ` (${r.elapsed.toFixed(0)} ms of ${r.own.toFixed(0)}, this runner ` +
            `stalled ${r.stalled.toFixed(0)} ms of it)` : '');
        if (result === '1/2-1/2') reason += ', the other side cannot mate';
      } else if (r.fault === 'resign') {
        result = lose; reason = `${name} resigned`;
      } else {
        result = lose;
        reason = r.fault === 'illegal' ? `${name} played an illegal move "${r.move}"`
          : `${name} crashed`;
      }
      if (r.fault !== 'resign') faults.push(reason);
      break;
    }
    clocks[side] += conf.incMs - r.elapsed;
    if (r.score) scored.push([order[side].name, history.length, before, r.score]);
    history.push(r.move);
    startPondering(engines[side], board, history, r.ponder, clocks, stats[side]);
  }
  for (const e of engines) if (e) e.send('quit');
  await new Promise(resolve => setTimeout(resolve, 300));
  for (const e of engines) if (e) e.kill();
  log(`result ${result} (${reason})`);
  fs.writeFileSync(path.join(conf.out, `game-${number}.log`), logLines.join('\n') + '\n');
  // PGN from the moves played
  const pgnBoard = new Chess();
  const sans = [];
  for (const mv of history) {
    sans.push(pgnBoard.move({ from: mv.slice(0, 2), to: mv.slice(2, 4), promotion: mv[4] }).san);
  }
  let text = '';
  sans.forEach((s, i) => { text += (i % 2 === 0 ? `${i / 2 + 1}. ` : '') + s + ' '; });
  const pgn = `[Event "engine match"]\n[Round "${number}"]\n[White "${order[0].name}"]\n` +
    `[Black "${order[1].name}"]\n[Result "${result}"]\n[Termination "${reason}"]\n` +
    `[TimeControl "${conf.baseMs / 1000}+${conf.incMs / 1000}"]\n\n${text}${result}\n\n`;
  fs.appendFileSync(path.join(conf.out, 'games.pgn'), pgn);
  if (conf.positions) {
    const white = result === '1-0' ? 1 : result === '0-1' ? 0 : 0.5;
    const rows = scored.map(([name, ply, mat, score]) =>
      `${number}\t${name}\t${ply}\t${mat}\t${score}\t${ply % 2 === 0 ? white : 1 - white}\n`);
    fs.appendFileSync(path.join(conf.out, 'positions.tsv'), rows.join(''));
  }
  const plies = history.length;
  return { number, white: order[0].name, black: order[1].name, result, reason, plies, faults };
}

function elo(w, d, l) {
  const n = w + d + l;
  const p = (w + d / 2) / n;
  const toElo = q => -400 * Math.log10(1 / Math.min(Math.max(q, 1e-6), 1 - 1e-6) - 1);
  const variance = (w * (1 - p) ** 2 + d * (0.5 - p) ** 2 + l * p ** 2) / n;
  const se = Math.sqrt(variance / n);
  return { score: p, elo: toElo(p), lo: toElo(p - 1.96 * se), hi: toElo(p + 1.96 * se) };
}

async function main() {
  const totals = [emptyStats(), emptyStats()];
  const jobs = [];
  for (let g = 0; g < conf.games; g++) {
    if (g % 2 === 0) jobs.push({ moves: opening(g / 2) });
    else jobs.push({ moves: jobs[g - 1].moves });
    jobs[g].number = g + 1;
    jobs[g].whiteIndex = g % 2;
  }
  const [a, b] = conf.engines;
  console.log(`match: ${conf.games} games at ${conf.baseMs / 1000} s + ${conf.incMs / 1000} s, ` +
    `${a.name} against ${b.name}, ${conf.concurrency} at once on processors ${cpus.join(',')}` +
    `${conf.spread ? ' (one each)' : ' (shared)'}; run folder ${conf.out}`);
  const results = [];
  let next = 0;
  const started = performance.now();
  async function worker(slot) {
    const pinTo = conf.spread ? String(cpus[slot % cpus.length]) : cpus.join(',');
    while (next < jobs.length) {
      const job = jobs[next++];
      const r = await playGame(job.number, job.moves, job.whiteIndex, pinTo, totals);
      results.push(r);
      console.log(`game ${r.number}: ${r.white} - ${r.black} ${r.result} (${r.reason}), ` +
        `${r.plies} plies`);
    }
  }
  await Promise.all([...Array(conf.concurrency).keys()].map(worker));
  let w = 0, d = 0, l = 0;
  for (const r of results) {
    const firstWhite = r.white === a.name;
    if (r.result === '1/2-1/2') d++;
    else if ((r.result === '1-0') === firstWhite) w++;
    else l++;
  }
  const e = elo(w, d, l);
  const secs = ((performance.now() - started) / 1000).toFixed(0);
  console.log(`the match took ${secs} s`);
  console.log(`${a.name} against ${b.name}: +${w} =${d} -${l} of ${results.length}, ` +
    `score ${(100 * e.score).toFixed(1)}%, Elo ${e.elo.toFixed(0)} ` +
    `(95%: ${e.lo.toFixed(0)} to ${e.hi.toFixed(0)}, ±${((e.hi - e.lo) / 2).toFixed(0)})`);
  for (let k = 0; k < 2; k++) {
    const s = totals[k];
    console.log(`${conf.engines[k].name}: losses on time ${s.timeLosses}, ` +
      `illegal moves ${s.illegal}, crashes ${s.crashes}, hangs ${s.hangs}; ${s.moves} moves, ` +
      `worst wall share of own clock ` +
      `${s.worstShare.toFixed(2)}, ${s.overHalf} over half the clock + ${SLACK_MS} ms` +
      (conf.engines[k].proto === 'uci' ? `; "ERROR" lines ${s.errorLines}, "score cp 0" lines ` +
        `${s.cp0Lines}, searches ending on cp 0 after another score ${s.cp0Jumps}` : ''));
    if (conf.engines[k].ponder) {
      const asked = s.ponderHits + s.ponderMisses;
      console.log(`${conf.engines[k].name} pondering: ${s.ponderStarts} ponder searches, ` +
        `${s.ponderHits} hits and ${s.ponderMisses} misses (hit rate ` +
        `${asked ? (100 * s.ponderHits / asked).toFixed(1) : '-'}%), illegal ponder moves ` +
        `${s.ponderIllegal}, slowest answer to a stop ${s.ponderStopWorstMs.toFixed(0)} ms`);
    }
    for (const sample of s.errorSamples) console.log(`  e.g. ${sample}`);
  }
  const longest = stalls.reduce((m, s) => Math.max(m, s.to - s.from), 0);
  console.log(`this runner: ${stalls.length} stalls over 50 ms, ` +
    `the longest ${longest.toFixed(0)} ms`);
  const faults = results.flatMap(r => r.faults.map(f => `game ${r.number}: ${f}`));
  for (const f of faults) console.log(`fault: ${f}`);
  fs.writeFileSync(path.join(conf.out, 'summary.json'), JSON.stringify({
    conf: { ...conf, chessjs: undefined }, w, d, l, elo: e, totals, results, seconds: Number(secs),
  }, null, 1));
  const t = totals[0];
  process.exit(t.timeLosses + t.illegal + t.crashes + t.hangs ? 1 : 0);
}

main().catch(err => { console.error(err); process.exit(2); });
