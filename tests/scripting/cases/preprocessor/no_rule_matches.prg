// A clause written twice matches no rule: the statement stays as written
// and fails to compile.
#command SALUDAR [<cNombre>] [VECES <n>] => DiHola(<cNombre>, <n>)
FUNCTION Main()
   SALUDAR "Ana" VECES 2 VECES 3
RETURN NIL

FUNCTION DiHola(cNombre, nVeces)
   ? cNombre, nVeces
RETURN NIL
