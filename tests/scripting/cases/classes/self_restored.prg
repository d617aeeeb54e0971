// A method that calls a method of another script object sees itself as Self
// again when that call returns.
FUNCTION Main()
   LOCAL a := TNodo():New("A"), b := TNodo():New("B")
   a:oOtro := b
   ? a:Recorre()
RETURN NIL

CLASS TNodo
   DATA cId
   DATA oOtro
   METHOD New( cId )
   METHOD Recorre()
   METHOD Nombre() INLINE ::cId
ENDCLASS

METHOD New( cId ) CLASS TNodo
   ::cId := cId
RETURN Self

METHOD Recorre() CLASS TNodo
   LOCAL c := ::cId
   IF ::oOtro != NIL
      c += ">" + ::oOtro:Nombre()
      c += ">" + ::oOtro:Recorre()
   ENDIF
RETURN c + "(" + ::cId + ")"
