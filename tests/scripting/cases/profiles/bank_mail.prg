// profile: bank
// A bank-rule script cannot send mail: the mail classes are undefined for it.
FUNCTION Main()
   TRY
      TCDOMail()
   CATCH e
      ? e:Description + ": " + e:Operation
   END
   TRY
      TCDOGMail()
   CATCH e
      ? e:Description + ": " + e:Operation
   END
RETURN NIL
