// Omitted arguments take the parameter's default (or NIL), never an earlier
// call's value; by-reference arguments write back.
FUNCTION Main()
   LOCAL x := 1, y := "a"
   ? Param(5)
   ? Param()
   ? Defecto()
   ? Defecto(3)
   ? Defecto()
   Cambia(@x, y)
   ? x
   ? y
   Doble(@x)
   ? x
RETURN NIL

FUNCTION Param( p )
RETURN ValType(p)

FUNCTION Defecto( n := 10 )
RETURN n

FUNCTION Cambia( a, b )
   a := 99
   b := "changed"
RETURN NIL

FUNCTION Doble( n )
   Cambia2(@n)
RETURN NIL

FUNCTION Cambia2( m )
   m := m * 2
RETURN NIL
