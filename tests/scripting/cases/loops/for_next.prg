// The start is cut at the keyword TO (not inside nTotal); STEP in any case,
// evaluated every round; LOOP steps, EXIT leaves.
FUNCTION Main()
   LOCAL i, nTotal := 2, nPaso := 1
   FOR i := nTotal TO 4
      ?? Str(i, 1)
   NEXT
   ?
   FOR i := 10 TO 1 step -3
      ?? Str(i, 2)
   NEXT i
   ?
   FOR i = 1 TO 20 STEP nPaso
      ?? Str(i, 2)
      nPaso := nPaso * 2
   NEXT
   ?
   FOR i := 1 TO 0
      ? "never"
   NEXT
   ? i
   FOR i := 1 TO 6
      IF i % 2 == 0
         LOOP
      ENDIF
      IF i > 4
         EXIT
      ENDIF
      ?? Str(i, 1)
   NEXT
   ?
   ? i
RETURN NIL
