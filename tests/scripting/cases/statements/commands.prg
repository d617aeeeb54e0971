FUNCTION Main()
   LOCAL a, b, c
   STORE 3 TO a, b, c
   ? a + b + c
   ?? "sin"
   ?? " salto"
   ?
   ? 1.5
   ? .T.
   ? NIL
   ? {1, "dos"}
   SET DATE FORMAT TO "yyyy-mm-dd"
   ? CToD("2024-03-01")
   SET DATE BRITISH
   ? CToD("01/03/2024")
   SET DECIMALS TO 4
   ? 1 / 3
   PUBLIC pGlobal := 1
   RELEASE pGlobal
   ? Type("pGlobal")
RETURN NIL
