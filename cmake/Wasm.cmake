# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# The WebAssembly programs (emscripten, the wasm preset): each is a .js loader with its .wasm
# beside it. valmo-uci runs in the web page's worker (web/), valmo-bench under node and in the
# browser. The loader compiles the wasm at once, before main, which a worker and node may do:
# emscripten 3.1.6's asynchronous loader would fetch() the .wasm, and node 18 and later has a
# fetch() that takes no file path. Memory grows as the Hash option asks; the stack is as large
# as a native thread's. (The preset points NODE_PATH at Debian's node modules, where emscripten's
# tools find acorn when node itself comes from elsewhere.)
set(VALMO_WASM_LINK_OPTIONS
  -sWASM_ASYNC_COMPILATION=0
  -sALLOW_MEMORY_GROWTH=1
  -sTOTAL_STACK=8388608
)
foreach(target valmo valmo-uci valmo-bench valmo-perft)
  target_link_options(${target} PRIVATE ${VALMO_WASM_LINK_OPTIONS})
endforeach()
