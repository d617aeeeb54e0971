// An error a host method raises is an engine error that TRY catches.
FUNCTION Main()
   LOCAL o := TestCuenta("4300001")
   TRY
      o:Falla()
   CATCH oErr
      ? oErr:SubSystem + "/" + AllTrim(Str(oErr:SubCode)) + " " + oErr:Description
   END
RETURN NIL
