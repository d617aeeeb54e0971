FUNCTION Main()
   ? ValType(SinReturn())
   ? Salida(.T.)
   ? Salida(.F.)
RETURN NIL

FUNCTION SinReturn()
   LOCAL x := 1
   x++

FUNCTION Salida( l )
   IF l
      RETURN "pronto"
   ENDIF
RETURN "tarde"
