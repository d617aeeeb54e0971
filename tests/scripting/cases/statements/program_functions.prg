// The program's own functions as scripts call them.
FUNCTION Main()
   LOCAL cMsg := ""
   ? FormatCuenta("430")
   ? FormatCuenta("43012")
   ? GetTipo("4000")
   ? GetTipo("5720")
   ? ATotal({1, 2, 3.5})
   ? ATotal({{"a", 1}, {"b", 2}}, 2)
   ? LetraNif("12345678")
   ? ChkNif("12345678Z", @cMsg)
   ? DToS(FirstDayYear(SToD("20240615")))
RETURN NIL
