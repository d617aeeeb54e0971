FUNCTION Main()
   LOCAL n
   FOR n := 0 TO 3
      DO CASE
      CASE n == 1
         ?? "one "
      CASE n == 2
      CASE n == 3
         ?? "three "
      OTHERWISE
         ?? "other "
      ENDCASE
   NEXT
   ?
   DOCASE
   OTHERWISE
      ? "only otherwise"
   END CASE
   DO CASE
   ENDCASE
   ? "empty case"
RETURN NIL
