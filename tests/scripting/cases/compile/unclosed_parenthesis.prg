FUNCTION Main()
   x := Len( "abc"
RETURN NIL
