// A FOR whose body is one addition runs in place; what cannot be done in
// place (past 2^53, decimals, a limit the body changes, a counter that
// passes 2^53) goes on the general way with the same result.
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
   // The counter passes 2^53 on its fourth step (2^53 + 1 rounds to 2^53).
   n := 0
   FOR i := 9007199254740987 TO 9007199254740994 STEP 2
      n := n + 1
   NEXT
   ? n, i == 9007199254740996
   // The sum is the counter's own variable's neighbour: k stays as it was.
   n := 0
   k := 7
   FOR i := 1 TO 4
      n += k
   NEXT
   ? n, i, k
RETURN NIL
