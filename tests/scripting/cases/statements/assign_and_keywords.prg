// Keywords match only as the statement's first word, and not when an
// operator follows them (Global := 6); "=" assigns when what stands before
// it can be assigned.
FUNCTION Main()
   LOCAL Exito, Returned, Nextval, Elsewhere, Endpoint, Loopcount, Other, a := {1, 2, 3}, i := 1
   Exito := .T.
   Returned := 1
   Nextval = 2
   Elsewhere = "x"
   Endpoint := 3
   Loopcount := 4
   Other := 5
   ? Exito
   ? Returned + Nextval + Endpoint + Loopcount + Other
   ? Elsewhere
   Global := 6
   Local := 7
   Public := 8
   Static := 9
   ? Global + Local + Public + Static
   a[i+1] = 20
   a[ i ] = 10
   ? a[1] + a[2] + a[3]
   IF a[1] = 10
      ? "IF compares"
   ENDIF
   ? Doble(4)
   ? Nada()
RETURN NIL

FUNCTION Doble( n )
RETURN(n * 2)

PROCEDURE Nada()
   RETURN
