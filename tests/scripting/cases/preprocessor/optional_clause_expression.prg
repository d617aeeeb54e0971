// The whole expression after VECES reaches the call, so its undefined
// variable is an error instead of text silently dropped.
#command SALUDAR [<cNombre>] [VECES <n>] => DiHola(<cNombre>, <n>)
FUNCTION Main()
   SALUDAR "Ana" VECES 2 + ZZZ
RETURN NIL

FUNCTION DiHola(cNombre, nVeces)
   ? cNombre, nVeces
RETURN NIL
