// The undefined-function error names the calling statement's line.
FUNCTION Main()
   ? "antes"
   Intermedia()
   ? "never"
RETURN NIL

FUNCTION Intermedia()
   LOCAL x := 1
   x := NoHayTal(x)
RETURN x
