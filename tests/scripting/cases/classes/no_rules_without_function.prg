   // No line starts with FUNCTION in upper case at the first column, so the
   // dialect's rules are not added: Self stays a plain (undefined) variable.
function Main()
   ? Self
RETURN NIL
