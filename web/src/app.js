// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The page: a game against Valmo on the board, and analysis of the position on it. chess.js
// keeps the game and its rules; the board shows it and takes the player's moves; the engine
// is asked with UCI lines as a GUI asks it.
import { Chessground } from './vendor/chessground.js';
import { Chess } from './vendor/chess.js';
import { Engine } from './engine.js';

const $ = (id) => document.getElementById(id);
const ui = {
  status: $('status'), side: $('side'), strength: $('strength'), time: $('time'), promotion: $('promotion'),
  newGame: $('new-game'), takeBack: $('take-back'), analyse: $('analyse'), lines: $('lines'),
  fen: $('fen'), setUp: $('set-up'),
  figures: $('search-figures'), searchLines: $('search-lines'), moves: $('moves'), log: $('log'),
};

const game = new Chess();
let startFen = null;  // the position the game began from, when it was set up; else the start
let analysing = false;
let search = null;  // the search under way: {kind: 'play' | 'analyse', fen, done, cancelled, lines}
let engine = null;

// Every action waits for the one before it, so that a second click never talks to the engine
// while the first is still stopping a search.
let queue = Promise.resolve();
const act = (fn) => (queue = queue.then(fn).catch((e) => {
  console.error(e);
  ui.status.textContent = 'Error: ' + e.message;
}));

const board = Chessground($('board'), {
  orientation: 'white',
  movable: { free: false, showDests: true, events: { after: (from, to) => act(() => playerMoved(from, to)) } },
  premovable: { enabled: false },
  highlight: { lastMove: true, check: true },
  animation: { duration: 120 },
});

function humanColor() { return ui.side.value; }
function turnColor() { return game.turn() === 'w' ? 'white' : 'black'; }
function enginesTurn() { return !analysing && !game.isGameOver() && turnColor() !== humanColor(); }

function destinations() {
  const dests = new Map();
  for (const m of game.moves({ verbose: true })) {
    if (!dests.has(m.from)) dests.set(m.from, []);
    dests.get(m.from).push(m.to);
  }
  return dests;
}

function showPosition() {
  const history = game.history({ verbose: true });
  const last = history[history.length - 1];
  const movable = !game.isGameOver() && (analysing || turnColor() === humanColor()) && !(search && search.kind === 'play');
  board.set({
    fen: game.fen(),
    orientation: humanColor(),
    turnColor: turnColor(),
    lastMove: last ? [last.from, last.to] : undefined,
    check: game.inCheck() ? turnColor() : false,
    movable: { color: movable ? turnColor() : undefined, dests: movable ? destinations() : new Map() },
  });
  // Numbered from the move the game began on; a game set up with black to move begins with "…".
  const [, side, , , , number] = (startFen || game.fen()).split(' ');
  const sans = history.map((m) => m.san);
  if (startFen && side === 'b') sans.unshift('…');
  ui.moves.start = startFen ? Number(number) : 1;
  ui.moves.replaceChildren(...pairs(sans).map((text) => {
    const li = document.createElement('li');
    li.textContent = text;
    return li;
  }));
  ui.status.textContent = statusText();
  ui.takeBack.disabled = history.length === 0;
  ui.analyse.classList.toggle('active', analysing);
  ui.analyse.textContent = analysing ? 'Stop analysis' : 'Analyse';
}

function pairs(sans) {
  const out = [];
  for (let i = 0; i < sans.length; i += 2) out.push(sans.slice(i, i + 2).join(' '));
  return out;
}

function statusText() {
  if (game.isCheckmate()) return `Checkmate: ${turnColor() === 'white' ? 'black' : 'white'} wins`;
  if (game.isStalemate()) return 'Stalemate: a draw';
  if (game.isThreefoldRepetition()) return 'Draw by threefold repetition';
  if (game.isInsufficientMaterial()) return 'Draw: neither side can mate';
  if (game.isDraw()) return 'Draw by the fifty-move rule';
  if (analysing) return `Analysing (${turnColor()} to move)`;
  if (search && search.kind === 'play') return 'Valmo is thinking…';
  return turnColor() === humanColor() ? 'Your move' : 'Valmo to move';
}

// Starts a search of the position on the board; the returned promise is kept in `search` and
// resolves when its bestmove has come.
function startSearch(kind, setup, go) {
  const s = { kind, fen: game.fen(), moves: game.history({ verbose: true }).map(uciMove), cancelled: false, lines: [] };
  for (const line of setup) engine.send(line);
  s.done = engine.waitFor('bestmove').then((line) => {
    if (search === s) search = null;
    if (!s.cancelled && line) bestmove(s, line);
    showPosition();
  });
  search = s;
  engine.send((startFen ? `position fen ${startFen}` : 'position startpos') +
              (s.moves.length ? ' moves ' + s.moves.join(' ') : ''));
  engine.send(go);
  showPosition();
}

async function stopSearch() {
  const s = search;
  if (!s) return;
  s.cancelled = true;
  engine.send('stop');
  await s.done;
}

function uciMove(m) { return m.from + m.to + (m.promotion || ''); }

function strengthOptions() {
  const elo = ui.strength.value;
  return elo === 'full'
    ? ['setoption name UCI_LimitStrength value false']
    : ['setoption name UCI_LimitStrength value true', `setoption name UCI_Elo value ${elo}`];
}

function enginePlays() {
  if (!enginesTurn()) return;
  startSearch('play', ['setoption name MultiPV value 1', ...strengthOptions()], `go movetime ${ui.time.value}`);
}

function analyse() {
  if (!analysing || game.isGameOver()) return;
  startSearch('analyse', ['setoption name UCI_LimitStrength value false', `setoption name MultiPV value ${ui.lines.value}`],
              'go infinite');
}

function bestmove(s, line) {
  if (s.kind !== 'play') return;
  const word = line.split(' ')[1] || '';
  if (!/^[a-h][1-8][a-h][1-8][qrbn]?$/.test(word)) return;
  game.move({ from: word.slice(0, 2), to: word.slice(2, 4), promotion: word[4] });
}

// After a change of the position or of who plays whom: the engine moves, analyses, or waits.
function goOn() {
  showPosition();
  if (analysing) analyse();
  else enginePlays();
}

async function playerMoved(from, to) {
  await stopSearch();
  const piece = game.get(from);
  const promotes = piece && piece.type === 'p' && (to[1] === '8' || to[1] === '1');
  try {
    game.move({ from, to, promotion: promotes ? ui.promotion.value : undefined });
  } catch {
    // not a legal move after all; the board goes back to the game's position
  }
  goOn();
}

async function newGame() {
  await stopSearch();
  game.reset();
  startFen = null;
  engine.send('ucinewgame');
  clearThinking();
  goOn();
}

async function setUp() {
  await stopSearch();
  try {
    game.load(ui.fen.value.trim());
  } catch (e) {
    ui.status.textContent = 'Not a position: ' + e.message.replace(/^Invalid FEN: /, '');
    return;
  }
  startFen = game.fen();
  engine.send('ucinewgame');
  clearThinking();
  goOn();
}

async function takeBack() {
  await stopSearch();
  // Back to the player's previous turn: the engine's reply and the player's move, or in analysis
  // one half-move.
  if (game.undo() && !analysing && turnColor() !== humanColor()) game.undo();
  clearThinking();
  goOn();
}

async function toggleAnalysis() {
  await stopSearch();
  analysing = !analysing;
  clearThinking();
  goOn();
}

async function settingsChanged() {
  // A new side or strength is taken at once: a move in thought is given up and asked for anew.
  await stopSearch();
  goOn();
}

function clearThinking() {
  ui.figures.textContent = '';
  ui.searchLines.replaceChildren();
}

// An info line of the search under way: its figures, and its line in the board's notation.
function info(line) {
  if (!search || !line.startsWith('info ') || !line.includes(' pv ')) return;
  const t = line.split(' ');
  const field = (name) => { const i = t.indexOf(name); return i >= 0 ? t[i + 1] : undefined; };
  const index = Number(field('multipv') || 1) - 1;
  const white = search.fen.split(' ')[1] === 'w' ? 1 : -1;
  let score = '';
  if (field('cp') !== undefined) {
    const cp = Number(field('cp')) * white;
    score = (cp > 0 ? '+' : cp < 0 ? '−' : '') + (Math.abs(cp) / 100).toFixed(2);
  } else if (field('mate') !== undefined) {
    const m = Number(field('mate')) * white;
    score = (m < 0 ? '#−' : '#') + Math.abs(m);
  }
  const bound = t.includes('lowerbound') ? ' ≥' : t.includes('upperbound') ? ' ≤' : '';
  search.lines[index] = `<span class="score">${score}${bound}</span> ${sanLine(search.fen, t.slice(t.indexOf('pv') + 1))}`;
  if (search.kind === 'play') search.lines.length = 1;
  ui.figures.textContent = `depth ${field('depth')}  nodes ${field('nodes')}  ${Math.round(Number(field('nps')) / 1000)} kN/s  ` +
    `${(Number(field('time')) / 1000).toFixed(1)} s`;
  ui.searchLines.replaceChildren(...search.lines.filter(Boolean).map((html) => {
    const li = document.createElement('li');
    li.innerHTML = html;
    return li;
  }));
}

function sanLine(fen, moves) {
  const g = new Chess(fen);
  const out = [];
  for (const m of moves) {
    let played;
    try {
      played = g.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
    } catch {
      break;
    }
    const number = g.turn() === 'b' ? `${g.moveNumber()}. ` : out.length === 0 ? `${g.moveNumber() - 1}… ` : '';
    out.push(number + played.san);
  }
  return out.join(' ');
}

function logLine(direction, text) {
  ui.log.textContent += `${direction} ${text}\n`;
  if (ui.log.textContent.length > 40000) ui.log.textContent = ui.log.textContent.slice(-30000);
  ui.log.scrollTop = ui.log.scrollHeight;
}

async function start() {
  try {
    engine = new Engine();
  } catch (e) {
    ui.status.textContent = e.message;
    return;
  }
  const send = engine.send.bind(engine);
  engine.send = (line) => { logLine('>', line); send(line); };
  engine.onLine((line) => {
    if (line === null) {
      ui.status.textContent = 'The engine has stopped; reload the page to start it again.';
      return;
    }
    logLine('<', line);
    info(line);
  });
  const uciok = engine.waitFor('uciok');
  engine.send('uci');
  const ready = engine.waitFor('readyok');
  if (!(await uciok) || !(await (engine.send('isready'), ready))) return;
  window.valmoPage.readyAt = performance.now();  // since the page began to load
  for (const button of [ui.newGame, ui.analyse, ui.setUp]) button.disabled = false;
  ui.setUp.onclick = () => act(setUp);
  ui.newGame.onclick = () => act(newGame);
  ui.takeBack.onclick = () => act(takeBack);
  ui.analyse.onclick = () => act(toggleAnalysis);
  ui.side.onchange = ui.strength.onchange = () => act(settingsChanged);
  ui.lines.onchange = () => act(async () => { if (analysing) { await stopSearch(); analyse(); } });
  engine.send('ucinewgame');
  goOn();
}

// For the browser test and for the curious: the game, the engine and the action queue.
window.valmoPage = { game, board, get engine() { return engine; }, get search() { return search; },
                     idle: () => queue.then(() => search && search.done) };
start();
