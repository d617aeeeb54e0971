// A PUBLIC declaration makes an engine variable that exists from the start
// of every run and keeps its value between runs.
// run: Main
PUBLIC nTotal := 0

FUNCTION Main()
   PUBLIC cNombre := "Tallyra"
   nTotal += 5
   ? nTotal
   ? cNombre
   Otra()
   ? nTotal
RETURN NIL

STATIC FUNCTION Otra()
   nTotal *= 2
RETURN NIL
