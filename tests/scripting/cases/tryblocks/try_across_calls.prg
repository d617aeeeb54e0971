// An error in a script function called from a TRY body unwinds to that TRY.
FUNCTION Main()
   LOCAL n
   FOR n := 1 TO 2
      TRY
         ? Nivel1(n)
      CATCH oErr
         ? "capturado: " + oErr:Operation
      END
   NEXT
   ? "sigue"
RETURN NIL

FUNCTION Nivel1( n )
RETURN Nivel2(n)

FUNCTION Nivel2( n )
   IF n == 2
      RETURN NoExiste()
   ENDIF
RETURN "bien"
