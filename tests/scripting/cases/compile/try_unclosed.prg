FUNCTION Main()
   TRY
      FOR i := 1 TO 2
   CATCH
   END
RETURN NIL
