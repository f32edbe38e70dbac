// Whether the SSE2 loops are built. Every such loop has a plain form giving
// the same bytes; the plain forms are built where SSE2 is missing (ARM64
// boards, for instance) and when MONOCROP_NO_SIMD is defined, so that an x86
// build can run them too.
#pragma once

#if defined(__SSE2__) && !defined(MONOCROP_NO_SIMD)
#define OF_SIMD_SSE2 1
#include <emmintrin.h>
#else
#define OF_SIMD_SSE2 0
#endif
