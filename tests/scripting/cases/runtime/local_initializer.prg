FUNCTION Main()
RETURN Otra()

FUNCTION Otra()
   LOCAL a := 1, b := a + {}
RETURN b
