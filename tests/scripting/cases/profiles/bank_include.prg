// profile: bank
#include "/etc/passwd"
FUNCTION Main()
RETURN NIL
