// Super: reaches the parent of the class whose method runs, so a chain of
// three classes that each call Super: runs each level once (the object
// belongs to the grandchild). An inline method and a method inherited
// without its own body take part too.
FUNCTION Main()
   LOCAL o := TCachorro():New("Toby")
   ? o:Hablar()
   ? o:Nombre()
   ? TPerro():New("Rex"):Hablar()
RETURN NIL

CLASS TAnimal
   DATA cNombre INIT ""
   METHOD New( cNombre )
   METHOD Hablar()
   METHOD Nombre() INLINE "animal " + ::cNombre
ENDCLASS

METHOD New( cNombre ) CLASS TAnimal
   ::cNombre := cNombre
RETURN Self

METHOD Hablar() CLASS TAnimal
RETURN "..."

CLASS TPerro FROM TAnimal
   METHOD Hablar()
   METHOD Nombre() INLINE "perro, " + Super:Nombre()
ENDCLASS

METHOD Hablar() CLASS TPerro
RETURN "guau " + Super:Hablar()

CLASS TCachorro FROM TPerro
   METHOD Hablar()
   METHOD Nombre() INLINE "cachorro, " + Super:Nombre()
ENDCLASS

METHOD Hablar() CLASS TCachorro
RETURN "pio " + Super:Hablar()
