FUNCTION Main()
/* uno
/* dos
*/
RETURN NIL
