// Inlining hints, in one place so that every compiler sees only attributes
// it knows. They change speed alone, never a result.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
// Always inlined into its callers, whatever the optimiser would choose.
#define KOV_ALWAYS_INLINE [[gnu::always_inline]] inline
// Never inlined, and under GCC never cloned for its constant arguments
// either, so that a benchmark's baseline or a rare path keeps its own body.
#if defined(__clang__)
#define KOV_NOINLINE [[gnu::noinline]]
#else
#define KOV_NOINLINE [[gnu::noinline, gnu::noclone]]
#endif
#else
#define KOV_ALWAYS_INLINE inline
#define KOV_NOINLINE
#endif
