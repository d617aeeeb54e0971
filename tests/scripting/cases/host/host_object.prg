// A host object: case-insensitive properties, a read-only one, a live array,
// a method with a by-reference out-parameter, optional arguments, inheritance,
// and an error (not a crash) after End.
FUNCTION Main()
   LOCAL o := TestCuenta("4300001"), cMsg := "", oB
   ? o:ccodigo
   o:CCODIGO := "4300002"
   ? o:cCodigo
   ? o:Cargar(100.5, @cMsg)
   ? cMsg
   ? o:nSaldo
   AAdd(o:aApuntes, {"D", 10})
   AAdd(o:aApuntes, {"H", 10})
   ? o:NumApuntes()
   ? o:Opcional()
   ? o:Opcional("x", 3)
   ? o:Opcional(, 5)
   ? o:ClassName()
   oB := TestBanco("5720001")
   ? oB:cBanco + " " + oB:cCodigo
   TRY
      o:nSaldo := 5
   CATCH e
      ? e:Description
   END
   o:End()
   TRY
      ? o:cCodigo
   CATCH e
      ? e:Description + ": " + e:Operation
   END
RETURN NIL
