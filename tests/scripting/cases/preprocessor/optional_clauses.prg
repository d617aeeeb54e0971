// Optional clauses match in any order; a clause led by a marker does not
// swallow the keyword of another clause, and nothing matched is dropped.
#command SALUDAR [<cNombre>] [VECES <n>] => DiHola(<cNombre>, <n>)
#xcommand LISTA <a> [, <b>] => [Uno(<b>);] Uno(<a>)
FUNCTION Main()
   SALUDAR "Ana" VECES 2
   SALUDAR VECES 3 "Luis"
   SALUDAR "Eva"
   SALUDAR VECES 1
   SALUDAR
   LISTA "x", "y", "z"
RETURN NIL

FUNCTION DiHola(cNombre, nVeces)
   ? "Hola " + IIf(cNombre == NIL, "NIL", cNombre) + " " + IIf(nVeces == NIL, "NIL", Str(nVeces, 1))
RETURN NIL

FUNCTION Uno(c)
   ?? c
RETURN NIL
