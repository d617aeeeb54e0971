// A number keeps the decimals it was computed with: SET DECIMALS changes
// how later results show, not the values already computed.
FUNCTION Main()
   LOCAL n, m
   SET DECIMALS TO 2
   n := 10 / 4
   m := n * 3
   SET DECIMALS TO 4
   ? n
   ? m
   ? 10 / 4
   ? Str(n + 10 / 4)
RETURN NIL
