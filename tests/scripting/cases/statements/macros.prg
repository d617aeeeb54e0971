FUNCTION Main()
   LOCAL cVar := "nValor", cFun := "Triple"
   PRIVATE nValor := 7
   ? &cVar
   &cVar := 8
   ? nValor
   ? &("nValor * 2")
   ? &cFun.(5)
   ? Eval({|n| Triple(n)}, 2)
RETURN NIL

FUNCTION Triple( n )
RETURN n * 3
