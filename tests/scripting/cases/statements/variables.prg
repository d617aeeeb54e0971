// Locals are fresh at each call, statics keep their values, a called function
// sees its caller's variables unless it declares the same names.
FUNCTION Main()
   LOCAL cVisible := "del llamador", i
   FOR i := 1 TO 3
      ?? Str(Contador(), 1) + " "
   NEXT
   ?
   ? Mira()
   ? Tapa()
   ? cVisible
   ? Len(Fresco()) + Len(Fresco())
RETURN NIL

FUNCTION Contador()
   STATIC nVeces := 0
   nVeces++
RETURN nVeces

FUNCTION Mira()
RETURN cVisible

FUNCTION Tapa()
   PRIVATE cVisible := "propia"
RETURN cVisible

FUNCTION Fresco()
   LOCAL aTabla[2]
   AAdd(aTabla, 1)
RETURN aTabla
