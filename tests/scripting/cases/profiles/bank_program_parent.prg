// profile: bank
// A bank-rule script cannot derive a class from the mail class, which it
// cannot create either: its class function is undefined for the rule.
FUNCTION Main()
   ? TMiCorreo():New()
RETURN NIL

CLASS TMiCorreo FROM TCDOMail
   DATA cFirma INIT ""
ENDCLASS
