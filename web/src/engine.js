// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The page's side of the engine: a Web Worker running valmo-uci, and the ring its input comes
// through. Lines go in with send(); every line the engine writes goes to the listeners.
//
// The ring is a SharedArrayBuffer: four 32-bit words, then the bytes. Word 0 counts the bytes
// ever written (by the page), word 1 the bytes ever read (by the engine), word 2 is set once
// the input is closed. The page never waits on it: what does not fit is kept here and written
// when the engine has read enough.

const RING_BYTES = 1 << 16;

export class Engine {
  constructor(script = 'engine/valmo-uci.js', args = []) {
    if (!self.crossOriginIsolated) {
      throw new Error('This page must be cross-origin isolated (served with the headers ' +
                      'Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp)');
    }
    this.buffer = new SharedArrayBuffer(16 + RING_BYTES);
    this.head = new Int32Array(this.buffer, 0, 4);
    this.data = new Uint8Array(this.buffer, 16);
    this.waiting = new Uint8Array(0);  // bytes that did not fit yet
    this.encoder = new TextEncoder();
    this.listeners = new Set();
    this.transcript = [];  // [direction, line, milliseconds since the page started]
    this.exited = null;
    this.worker = new Worker(new URL('engine-worker.js', import.meta.url));
    this.worker.onmessage = (event) => this.received(event.data);
    this.worker.postMessage({ ring: this.buffer, script: new URL(script, document.baseURI).href, args });
  }

  received(message) {
    if ('line' in message) {
      this.transcript.push(['<', message.line, performance.now()]);
      for (const listener of this.listeners) listener(message.line);
    } else if ('exit' in message) {
      this.exited = message.exit;
      for (const listener of this.listeners) listener(null);
    } else if ('error' in message) {
      console.error('engine:', message.error);
      this.exited = -1;
      for (const listener of this.listeners) listener(null);
    } else if ('stderr' in message) {
      console.warn('engine:', message.stderr);
    }
  }

  onLine(listener) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  send(line) {
    this.transcript.push(['>', line, performance.now()]);
    const bytes = this.encoder.encode(line + '\n');
    const joined = new Uint8Array(this.waiting.length + bytes.length);
    joined.set(this.waiting);
    joined.set(bytes, this.waiting.length);
    this.waiting = joined;
    this.flush();
  }

  flush() {
    const written = Atomics.load(this.head, 0);
    const read = Atomics.load(this.head, 1);
    const room = RING_BYTES - ((written - read) >>> 0);
    const n = Math.min(room, this.waiting.length);
    for (let i = 0; i < n; ++i) this.data[((written >>> 0) + i) % RING_BYTES] = this.waiting[i];
    Atomics.store(this.head, 0, (written + n) | 0);
    Atomics.notify(this.head, 0);
    this.waiting = this.waiting.subarray(n);
    if (this.waiting.length > 0 && this.exited === null) setTimeout(() => this.flush(), 5);
  }

  // The end of the engine's input, as when a GUI closes the pipe.
  close() {
    Atomics.store(this.head, 2, 1);
    Atomics.notify(this.head, 0);
  }

  // Resolves with the first line from now on that `test` accepts (a string: the line's first
  // word), and with null when the engine has ended first.
  waitFor(test) {
    const accepts = typeof test === 'string' ? (line) => line.split(' ')[0] === test : test;
    return new Promise((resolve) => {
      const off = this.onLine((line) => {
        if (line === null || accepts(line)) {
          off();
          resolve(line);
        }
      });
    });
  }

  terminate() {
    this.worker.terminate();
  }
}
