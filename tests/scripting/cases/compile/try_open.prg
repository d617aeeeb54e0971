FUNCTION Main()
   TRY
   x := 1
RETURN NIL
