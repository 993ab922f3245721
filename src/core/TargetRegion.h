#pragma once
// QV_TARGET_BEGIN("isa") … QV_TARGET_END: the functions between them compiled for that
// instruction set, in a kernel file whose code the program picks at run time by what the
// processor offers. Inside, GCC 12's "uninitialized" warnings are off: they take the
// intrinsics' deliberately undefined operands (widening casts, pass-through lanes) for
// uninitialised variables.
#define QV_PRAGMA(x) _Pragma(#x)
#if defined(__clang__)
#define QV_TARGET_BEGIN(isa)                                                                       \
    QV_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define QV_TARGET_END QV_PRAGMA(clang attribute pop)
#else
#define QV_TARGET_BEGIN(isa)                                                                       \
    QV_PRAGMA(GCC push_options)                                                                    \
    QV_PRAGMA(GCC target(isa))                                                                     \
    QV_PRAGMA(GCC diagnostic push)                                                                 \
    QV_PRAGMA(GCC diagnostic ignored "-Wmaybe-uninitialized")                                     \
    QV_PRAGMA(GCC diagnostic ignored "-Wuninitialized")
#define QV_TARGET_END QV_PRAGMA(GCC diagnostic pop) QV_PRAGMA(GCC pop_options)
#endif
