// BREAK with a value inside TRY is caught as an error is: the CATCH
// variable receives the value (a text, an array, NIL, an error object),
// also when the BREAK is in a called function.
FUNCTION Main()
   LOCAL x
   TRY
      Break( "valor" )
      ? "never"
   CATCH x
      ? ValType( x ), x
   END
   TRY
      Lanza()
   CATCH x
      ? x[1], x[2]
   END
   TRY
      Break()
   CATCH x
      ? ValType( x )
   END
   TRY
      Break( ErrorNew( "PRUEBA", 1, 2, "op", "descripcion" ) )
   CATCH x
      ? x:Description
   END
   ? "fin"
RETURN NIL

FUNCTION Lanza()
   Break( { 1, "dos" } )
RETURN NIL
