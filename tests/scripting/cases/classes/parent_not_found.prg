// A parent that is neither a script class nor a class scripts can create
// fails as before: its class function is undefined.
FUNCTION Main()
   ? TMio():New()
RETURN NIL

CLASS TMio FROM TNoExiste
   DATA nValor INIT 1
ENDCLASS
