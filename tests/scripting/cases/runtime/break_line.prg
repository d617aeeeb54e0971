// BREAK in a called function: the error names the BREAK statement, not the
// last statement an earlier call ended on.
FUNCTION Main()
   Uno()
   Dos()
RETURN NIL

FUNCTION Uno()
RETURN 1

FUNCTION Dos()
   ? "antes"
   Break("parada")
   ? "nunca"
RETURN 2
