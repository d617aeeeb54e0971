// An error in the body of a counted loop names the body statement's line.
FUNCTION Main()
   LOCAL i, n := 0
   FOR i := 1 TO 5
      n := n + i
      n := n / Divisor(i)
   NEXT
RETURN n
