// Classes declared by scripts: data with initial values, methods with bodies
// and inline ones, a parent class with Super:, and a class function called
// again (its DATA is not added twice).
FUNCTION Main()
   LOCAL oPerro := TPerro():New("Rex"), oGato := TAnimal():New("Tom"), a
   ? oPerro:Hablar()
   ? oGato:Hablar()
   ? oPerro:Patas()
   ? oPerro:ClassName()
   ? oPerro:Doble(21)
   a := TAnimal():aJuguetes
   AAdd(a, "pelota")
   ? Len(TAnimal():aJuguetes)
   oPerro:nEdad := 3
   ? oPerro:nEdad
RETURN NIL

CLASS TAnimal
   DATA cNombre INIT ""
   DATA aJuguetes INIT {}
   DATA nEdad
   METHOD New( cNombre )
   METHOD Patas() INLINE 4
   METHOD Hablar()
ENDCLASS

METHOD New( cNombre ) CLASS TAnimal
   ::cNombre := cNombre
RETURN Self

METHOD Hablar() CLASS TAnimal
RETURN ::cNombre + " no dice nada"

CLASS TPerro FROM TAnimal
   METHOD Hablar()
   METHOD Doble( n ) INLINE n * 2
END CLASS

METHOD Hablar() CLASS TPerro
RETURN ::cNombre + " dice guau; " + Super:Hablar()
