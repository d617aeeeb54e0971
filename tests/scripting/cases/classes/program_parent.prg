// A script class whose parent is one of the program's classes (the mail
// class): the program class's members answer through the derived object,
// ::member and Self reach them inside methods, Super: runs the program
// class's own method, a member that answers its object answers the derived
// one, and each object gets a program object of its own.
FUNCTION Main()
   LOCAL oMail := TMiCorreo():New(), oOtro := TMiCorreo():New()
   ? oMail:ClassName(), oMail:Create():ClassName(), oMail:lInstalled
   oMail:cSubject := "Factura 7"
   ? oMail:cSubject, oMail:Asunto(), oMail:nPort, oMail:cFirma
   ? oMail:Send(), oMail:cMessage
   ? oMail:cError
   ? Empty(oOtro:cSubject), oOtro:lInstalled
   ? TCorreoUrgente():New():Asunto()
RETURN NIL

CLASS TMiCorreo FROM TCDOMail
   DATA cFirma INIT "Un saludo"
   METHOD Asunto() INLINE "[" + ::cSubject + "]"
   METHOD Send()
ENDCLASS

METHOD Send() CLASS TMiCorreo
   ::cMessage := "Adjunto la factura." + " " + ::cFirma
RETURN Super:Send()

CLASS TCorreoUrgente FROM TMiCorreo
   METHOD New()
   METHOD Asunto() INLINE "URGENTE " + Super:Asunto()
ENDCLASS

METHOD New() CLASS TCorreoUrgente
   ::cSubject := "Cobro"
RETURN Super:New()
