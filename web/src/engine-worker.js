// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The engine's worker. Its first message brings the input ring (a SharedArrayBuffer the page
// writes UCI lines into) and the script to run; the engine then runs here for good, reading
// the ring (waiting with Atomics.wait when it is empty) and posting each line it writes.
// Messages to the page: {line}, {exit: status}, {error: text}.
'use strict';

self.onmessage = (event) => {
  self.onmessage = null;
  const { ring, script, args } = event.data;
  const decoder = new TextDecoder();
  let partial = '';

  // Text the engine wrote, cut into lines; a line written in pieces is posted once whole.
  const take = (text) => {
    partial += text;
    let nl;
    while ((nl = partial.indexOf('\n')) >= 0) {
      self.postMessage({ line: partial.slice(0, nl) });
      partial = partial.slice(nl + 1);
    }
  };

  self.Module = {
    arguments: args || [],
    locateFile: (name) => new URL(name, script).href,  // the .wasm lies beside its script
    valmoInput: { head: new Int32Array(ring, 0, 4), data: new Uint8Array(ring, 16) },
    valmoWrite: (bytes) => {
      take(decoder.decode(bytes, { stream: true }));
      return bytes.length;
    },
    // What the C library's stdio prints (the bench's report) comes here a line at a time.
    print: (text) => take(text + '\n'),
    printErr: (text) => self.postMessage({ stderr: text }),
    // Every way out of main comes here (a return too), once.
    quit: (status, thrown) => {
      self.postMessage({ exit: status });
      throw thrown;
    },
    onAbort: (what) => self.postMessage({ error: String(what) }),
  };
  try {
    importScripts(script);
  } catch (e) {
    if (!e || e.name !== 'ExitStatus') self.postMessage({ error: String(e && e.stack || e) });
  }
};
