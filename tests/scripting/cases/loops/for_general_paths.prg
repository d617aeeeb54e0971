// Loops the quick paths do not take: decimal steps, a counter passed by
// reference, a counter that is not a number, an error in a loop body.
FUNCTION Main()
   LOCAL x, n := 0, i
   FOR x := 0.5 TO 2 STEP 0.5
      ?? Str(x, 4, 1)
   NEXT
   ?
   Cuenta(@n)
   ? n
   TRY
      FOR i := 1 TO 10
         n := n + i
         IF i == 3
            n := n + "x"
         ENDIF
      NEXT
   CATCH e
      ? "error at i = " + Str(i, 1) + ", n = " + Str(n, 2) + ", position " + Str(HB_EnumIndex(), 1)
   END
   i := "a"
   TRY
      FOR i := i TO 3
      NEXT
   CATCH e
      ? e:Operation
   END
RETURN NIL

FUNCTION Cuenta( nRef )
   FOR nRef := 1 TO 5
      nRef := nRef + 0
   NEXT
RETURN NIL
