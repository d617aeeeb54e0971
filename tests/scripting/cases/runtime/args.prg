// run: Saluda Ana 30
FUNCTION Main()
RETURN NIL

FUNCTION Saluda( cNombre, cEdad )
   ? "Hola " + cNombre + ", " + cEdad
RETURN NIL
