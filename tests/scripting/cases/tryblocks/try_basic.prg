// An error inside TRY abandons the rest of the failing statement and runs the
// CATCH with the error object; without an error the CATCH is skipped.
FUNCTION Main()
   LOCAL x := "antes"
   TRY
      x := "dentro " + Indefinida()
      ? "never"
   CATCH oErr
      ? oErr:Description
      ? oErr:Operation
   END
   ? x
   TRY
      ? "sin error"
   CATCH
      ? "never"
   END TRY
   TRY
      y := 1 + "a"
   CATCH
      ? "caught without a variable"
   END
   ? "fin"
RETURN NIL
