// Only the first branch whose condition holds runs; a later condition is not
// evaluated once one held, even with an empty branch.
FUNCTION Main()
   LOCAL n
   PRIVATE nCalls := 0
   IF .T.
   ELSEIF Marca()
      ? "wrong"
   ENDIF
   ? "calls " + Str(nCalls, 1)
   FOR n := 1 TO 4
      IF n == 1
         ?? "uno "
      ELSEIF n == 2
         ?? "dos "
      ELSEIF n == 3
         IF .F.
            ?? "never "
         ELSEIF n > 100
            ?? "never "
         ENDIF
         ?? "tres "
      ELSE
         ?? "otro "
      ENDIF
   NEXT
   ?
   IF .T.
      IF .F.
      ELSEIF .F.
      ENDIF
   ELSEIF Marca()
      ? "outer elseif ran"
   ENDIF
   ? "calls " + Str(nCalls, 1)
   IF .F.
      ? "no"
   ENDIF
   ? "end"
RETURN NIL

FUNCTION Marca()
   nCalls++
RETURN .T.
