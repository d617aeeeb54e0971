#error Falta configurar
FUNCTION Main()
RETURN NIL
