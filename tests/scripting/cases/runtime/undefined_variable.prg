FUNCTION Main()
   LOCAL a := 1
   a := a + nNoDeclarada
RETURN a
