// A FOR whose body is one addition runs in place; what cannot be done in
// place (past 2^53, decimals, a limit the body changes) goes on the general
// way with the same result.
FUNCTION Main()
   LOCAL i, n := 0, x := 0.5
   FOR i := 1 TO 10000
      n := n + i
   NEXT
   ? n, i
   n := 9007199254740980
   FOR i := 1 TO 20
      n += i
   NEXT
   ? n == 9007199254741184, i
   n := 0
   FOR i := 1 TO 5
      n := n + x
   NEXT
   ? n, i
   n := 100
   FOR i := 1 TO n
      n := n - i
   NEXT
   ? n, i
   n := 0
   FOR i := 10 TO 1 STEP -2
      n -= i
   NEXT
   ? n, i
RETURN NIL
