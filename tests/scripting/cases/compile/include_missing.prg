#include "no_existe.ch"
FUNCTION Main()
RETURN NIL
