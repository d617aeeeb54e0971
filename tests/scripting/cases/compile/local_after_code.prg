FUNCTION Main()
   x := 1
   LOCAL y
RETURN NIL
