FUNCTION Main()
   x := "abc
RETURN NIL
