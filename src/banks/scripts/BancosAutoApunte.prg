/*
   Prototipo de automatismo bancario: pago de recibos domiciliados y de
   transferencias a proveedores y acreedores.

   Busca en la contabilidad el apunte pendiente de punteo del proveedor (40)
   o del acreedor (41) por el importe del movimiento bancario y genera el
   asiento de pago: debe en la cuenta encontrada (marcada como punteada) y
   haber en la cuenta contable del banco.

   Tiene en cuenta los gastos bancarios que algunas entidades cargan junto
   con el recibo (nGastos): si no se encuentra el apunte por el importe
   total, se busca por el importe menos los gastos y, si aparece, los gastos
   se cargan en la cuenta 6690000000.

   Para adaptarlo a los cobros de clientes y deudores:
      - utilice los prefijos de cuenta "43" y "44" en lugar de "40" y "41",
      - pase "D" como tipo de apunte en la búsqueda de punteo (Puntea),
      - e intercambie el debe y el haber de las líneas del asiento.
*/

FUNCTION ScriptBancos( oRegistro, lAsistido )
   LOCAL oAsiento, cCuenta, cError, cDescrip, aPrefijos, cPrefijo
   LOCAL nGastos, nTotal, nImporte, lEncontrado

   nGastos     := 0.29
   nTotal      := Round( oRegistro:Importe, 2 )
   cDescrip    := "N/ Pago " + AllTrim( Str( oRegistro:Docum ) )
   aPrefijos   := { "40", "41" }
   cError      := ""
   cCuenta     := ""
   nImporte    := 0
   lEncontrado := .F.

   oAsiento := oConta:NuevoAsiento()
   oAsiento:cDiario := oRegistro:Diario
   oAsiento:dFecha  := oRegistro:FechaOp

   // Primero por el importe total y luego descontando los gastos, en
   // proveedores y después en acreedores.
   FOR EACH cPrefijo IN aPrefijos
      cCuenta  := cPrefijo
      nImporte := nTotal
      IF oAsiento:Puntea( @cCuenta, nImporte, "H", oRegistro:FechaOp, oRegistro, lAsistido, @cError )
         lEncontrado := .T.
         EXIT
      ENDIF
      cCuenta  := cPrefijo
      nImporte := Round( nTotal - nGastos, 2 )
      IF oAsiento:Puntea( @cCuenta, nImporte, "H", oRegistro:FechaOp, oRegistro, lAsistido, @cError )
         lEncontrado := .T.
         EXIT
      ENDIF
   NEXT

   IF !lEncontrado
      IF Empty( cError )
         cError := "ERROR: No se encontro ninguna cuenta para punteo por importe de " + ;
                   AllTrim( Transform( nTotal, "@E 999,999,999.99" ) ) + ;
                   " antes de la fecha " + DToC( oRegistro:FechaOp )
      ENDIF
      LogError( cError )
      RETURN NIL
   ENDIF

   AAdd( oAsiento:aApuntes, { cCuenta, cDescrip, "D", nImporte, 0, "", 0, .T., 0, CToD( "" ), CToD( "" ), 0, 0, "" } )
   AAdd( oAsiento:aApuntes, { oRegistro:CtaContaBco, cDescrip, "H", nTotal, 0, "", 0, .F., 0, CToD( "" ), CToD( "" ), 0, 0, "" } )
   IF nImporte <> nTotal
      AAdd( oAsiento:aApuntes, { "6690000000", cDescrip, "D", nGastos, 0, "", 0, .F., 0, CToD( "" ), CToD( "" ), 0, 0, "" } )
   ENDIF

RETURN oAsiento
