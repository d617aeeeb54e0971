#include "rules.h"
#define DOBLE(x) ((x) * 2)
#define DEBUG
FUNCTION Main()
   LOCAL n := 0
#ifdef __VXSCRIPT__
   ? "dialect"
#endif
#ifdef DEBUG
   ? "debug"
#else
   ? "release"
#endif
#undef DEBUG
#ifndef DEBUG
   ? "undefined now"
#endif
   SUMAR IVA_GENERAL A n
   ? n
   ? DOBLE(n + 1)
   x := 1 + ;
        2 + ;
        3
   ? x  // a comment
   ? "a" && another comment
   /* a block
      comment */
   ? "b" /* inline */ + "c"
   * a star line
/* a one-line block comment at the start ends where it closes */
   ? "after the one-line comment"
RETURN NIL
