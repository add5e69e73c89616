# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# The WebAssembly programs (emscripten, the wasm preset): each is a .js loader with its .wasm
# beside it. valmo-uci runs in the web page's worker (web/), valmo-bench under node and in the
# browser. The wasm is compiled when the loader runs, before main: a worker may do so, and
# node is spared a fetch of a file path. Memory grows as the Hash option asks; the stack is as
# large as a native thread's.
set(VALMO_WASM_LINK_OPTIONS
  -sWASM_ASYNC_COMPILATION=0
  -sALLOW_MEMORY_GROWTH=1
  -sTOTAL_STACK=8388608
)
foreach(target valmo valmo-uci valmo-bench valmo-perft)
  target_link_options(${target} PRIVATE ${VALMO_WASM_LINK_OPTIONS})
endforeach()
