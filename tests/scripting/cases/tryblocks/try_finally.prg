// The FINALLY code runs whether the protected statements fail or not, and
// the statements after END run next.
FUNCTION Main()
   LOCAL n
   FOR n := 1 TO 2
      TRY
         ? "cuerpo", n
         IF n == 2
            x := 1 + "a"
         ENDIF
         ? "sin error", n
      CATCH oErr
         ? "error", n, oErr:Operation
      FINALLY
         ? "finally", n
      END
      ? "despues", n
   NEXT
   TRY
      TRY
         Indefinida()
      CATCH
         ? "interior"
      FINALLY
         ? "finally interior"
      END
      ? "sigue"
   CATCH
      ? "never"
   FINALLY
      ? "finally exterior"
   END TRY
RETURN NIL
