// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// WebAssembly (emscripten). In a page the engine runs in a Web Worker; its standard input is a
// ring of bytes in a SharedArrayBuffer that the page writes and the worker reads, so a read that
// finds nothing waits with Atomics.wait and the poll is a look at two counters. The worker's
// glue (web/src/engine-worker.js) puts the ring on Module.valmoInput and a writer for standard
// output on Module.valmoWrite before the engine starts. Without them, under node, a thread of
// node's fills such a ring from standard input, and output goes to standard output through
// node's fs module: the generated script is then a UCI engine on a pipe like the native one.
//
// The ring: an Int32Array head of four words and the bytes after it.
//   head[0] bytes ever written (the page's counter, or node's reading thread's; wraps at 2^32)
//   head[1] bytes ever read (the engine's counter)
//   head[2] 1 once the writer has closed the input (the end of input)
// The byte of counter value c sits at data[c % data.length].
//
// A browser keeps no processor time of a worker: there wall time stands in for it. Under node
// the process's processor time is read.
#include <emscripten.h>

#include "io/platform.h"

namespace valmo {

namespace {

// clang-format off
EM_JS(double, js_now_millis, (), {
  return (typeof performance !== "undefined" && performance.now) ? performance.now() : Date.now();
});

// Under node the process's processor time (all its threads, user and system); elsewhere none
// (below 0).
EM_JS(double, js_process_micros, (), {
  if (typeof process === "undefined" || !process.cpuUsage) return -1;
  var used = process.cpuUsage();
  return used.user + used.system;
});

// Under node, without a page: a thread of node's (worker_threads) reads standard input and fills
// the same ring, so that the engine reads and polls it as in the browser. A pipe, a socket or a
// terminal is read as a stream, which leaves that thread free to end with the process; a file
// (input redirected from one) with plain reads. Returns 0 where there is no ring and none can be
// made.
EM_JS(int, js_start_input, (), {
  if (Module["valmoInput"]) return 1;
  if (typeof process === "undefined" || !process.versions || !process.versions.node) return 0;
  var buffer = new SharedArrayBuffer(16 + 65536);
  Module["valmoInput"] = { head: new Int32Array(buffer, 0, 4), data: new Uint8Array(buffer, 16) };
  var reader = new (require("worker_threads").Worker)(
    "const { workerData } = require('worker_threads');" +
    "const head = new Int32Array(workerData, 0, 4), data = new Uint8Array(workerData, 16);" +
    "function put(chunk) {" +
    "  for (let off = 0; off < chunk.length;) {" +
    "    const w = Atomics.load(head, 0), r = Atomics.load(head, 1);" +
    "    const room = data.length - ((w - r) >>> 0);" +
    "    if (room === 0) { Atomics.wait(head, 1, r); continue; }" +
    "    const k = Math.min(room, chunk.length - off);" +
    "    for (let i = 0; i < k; ++i) data[((w >>> 0) + i) % data.length] = chunk[off + i];" +
    "    Atomics.store(head, 0, (w + k) | 0);" +
    "    Atomics.notify(head, 0);" +
    "    off += k;" +
    "  }" +
    "}" +
    "function end() { Atomics.store(head, 2, 1); Atomics.notify(head, 0); }" +
    "let input;" +
    "try {" +
    "  input = require('tty').isatty(0) ? new (require('tty').ReadStream)(0)" +
    "                                   : new (require('net').Socket)({ fd: 0, readable: true, writable: false });" +
    "} catch (e) { input = null; }" +
    "if (input) {" +
    "  input.on('data', put);" +
    "  input.on('end', end);" +
    "  input.on('error', end);" +
    "} else {" +
    "  const fs = require('fs'), chunk = Buffer.alloc(4096);" +
    "  for (;;) {" +
    "    let n;" +
    "    try { n = fs.readSync(0, chunk, 0, chunk.length, null); } catch (e) { n = 0; }" +
    "    if (n <= 0) break;" +
    "    put(chunk.subarray(0, n));" +
    "  }" +
    "  end();" +
    "}",
    { eval: true, workerData: buffer });
  reader.unref();  // the engine's end is the process's end
  return 1;
});

EM_JS(int, js_input_ready, (), {
  var ring = Module["valmoInput"];
  return (Atomics.load(ring.head, 0) !== Atomics.load(ring.head, 1) || Atomics.load(ring.head, 2) !== 0) ? 1 : 0;
});

EM_JS(int, js_read, (char* buffer, int room), {
  var ring = Module["valmoInput"];
  var head = ring.head, data = ring.data;
  for (;;) {
    var written = Atomics.load(head, 0);
    var read = Atomics.load(head, 1);
    var held = (written - read) >>> 0;
    if (held > 0) {
      var n = Math.min(held, room);
      for (var i = 0; i < n; ++i) HEAPU8[buffer + i] = data[((read >>> 0) + i) % data.length];
      Atomics.store(head, 1, (read + n) | 0);
      Atomics.notify(head, 1);
      return n;
    }
    if (Atomics.load(head, 2) !== 0) return 0;
    Atomics.wait(head, 0, written);
  }
});

EM_JS(int, js_write, (const char* data, int size), {
  var write = Module["valmoWrite"];
  if (write) return write(HEAPU8.slice(data, data + size));
  if (typeof process === "undefined" || !process.versions || !process.versions.node) return -1;
  try {
    return require("fs").writeSync(1, HEAPU8, data, size);
  } catch (e) {
    if (e.code !== "EAGAIN") return -1;
    Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 1);  // a full pipe: written again
    return 0;
  }
});

// Waits on the ring's write counter, so that a line arriving ends the pause early; the caller
// looks at the clock and the input again either way.
EM_JS(void, js_pause, (double millis), {
  var ring = Module["valmoInput"];
  if (ring) Atomics.wait(ring.head, 0, Atomics.load(ring.head, 0), millis);
  else Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, millis);
});
// clang-format on

constexpr int MAX_TRANSFER = 1 << 30;  // room and size are passed to the glue as int

// The ring, made on first use where the glue has not put one there.
bool have_input() {
  static const bool ring = js_start_input() != 0;
  return ring;
}

}  // namespace

int64_t platform_wall_micros() { return int64_t(js_now_millis() * 1000.0); }

int64_t platform_process_micros() {
  const double micros = js_process_micros();
  return micros >= 0 ? int64_t(micros) : platform_wall_micros();
}

bool platform_input_ready(int) { return have_input() && js_input_ready() != 0; }

long platform_read(int, char* buffer, size_t room) {
  if (!have_input()) return -1;
  return js_read(buffer, room < size_t(MAX_TRANSFER) ? int(room) : MAX_TRANSFER);
}

long platform_write(const char* data, size_t size) {
  return js_write(data, size < size_t(MAX_TRANSFER) ? int(size) : MAX_TRANSFER);
}

void platform_pause_micros(int64_t micros) {
  if (micros > 0) js_pause(double(micros) / 1000.0);
}

}  // namespace valmo
