FUNCTION Main()
   TRY
      ? "a"
   FINALLY
      ? "b"
   END
RETURN NIL
