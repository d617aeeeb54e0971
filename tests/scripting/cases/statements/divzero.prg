FUNCTION Main()
   LOCAL x := 10 / 0
   ? x
   ? 5 % 0
   ? "sigue"
RETURN NIL
