// run: NoExiste
FUNCTION Main()
RETURN NIL
