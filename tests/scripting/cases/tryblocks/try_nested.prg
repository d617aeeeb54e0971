// Nested TRY blocks: the innermost catches first; an error in a CATCH goes
// to the enclosing TRY; FINALLY is accepted and does nothing.
FUNCTION Main()
   TRY
      TRY
         x := Indefinida1()
      CATCH e1
         ? "interior: " + e1:Operation
         y := Indefinida2()
      END
      ? "never"
   CATCH e2
      ? "exterior: " + e2:Operation
   FINALLY
      ? "tras finally"
   END
   TRY
      TRY
         ? "dentro"
      CATCH
      END
      z := Indefinida3()
   CATCH e3
      ? "exterior tras interior limpio: " + e3:Operation
   END
RETURN NIL
