// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// WebAssembly (emscripten). In a page the engine runs in a Web Worker; its standard input is a
// ring of bytes in a SharedArrayBuffer that the page writes and the worker reads, so a read that
// finds nothing waits with Atomics.wait and the poll is a look at two counters. The worker's
// glue (web/src/engine-worker.js) puts the ring on Module.valmoInput and a writer for standard
// output on Module.valmoWrite before the engine starts. Without them (node, a plain run of the
// generated script) input and output go to the process's descriptors through node's fs module,
// and a poll sees no input until the search ends.
//
// The ring: an Int32Array head of four words and the bytes after it.
//   head[0] bytes ever written (the page's counter, wraps at 2^32)
//   head[1] bytes ever read (the engine's counter)
//   head[2] 1 once the page has closed the input (the end of input)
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

EM_JS(int, js_input_ready, (), {
  var ring = Module["valmoInput"];
  if (!ring) return 0;
  return (Atomics.load(ring.head, 0) !== Atomics.load(ring.head, 1) || Atomics.load(ring.head, 2) !== 0) ? 1 : 0;
});

EM_JS(int, js_read, (char* buffer, int room), {
  var ring = Module["valmoInput"];
  if (!ring) {
    if (typeof process === "undefined" || !process.versions || !process.versions.node) return -1;
    var fs = require("fs");
    for (;;) {
      try {
        return fs.readSync(0, HEAPU8, buffer, room, null);
      } catch (e) {
        if (e.code === "EOF") return 0;
        if (e.code !== "EAGAIN") return -1;
        Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 5);
      }
    }
  }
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

}  // namespace

int64_t platform_wall_micros() { return int64_t(js_now_millis() * 1000.0); }

int64_t platform_process_micros() {
  const double micros = js_process_micros();
  return micros >= 0 ? int64_t(micros) : platform_wall_micros();
}

bool platform_input_ready(int) { return js_input_ready() != 0; }

long platform_read(int, char* buffer, size_t room) {
  return js_read(buffer, room < size_t(MAX_TRANSFER) ? int(room) : MAX_TRANSFER);
}

long platform_write(const char* data, size_t size) {
  return js_write(data, size < size_t(MAX_TRANSFER) ? int(size) : MAX_TRANSFER);
}

void platform_pause_micros(int64_t micros) {
  if (micros > 0) js_pause(double(micros) / 1000.0);
}

}  // namespace valmo
