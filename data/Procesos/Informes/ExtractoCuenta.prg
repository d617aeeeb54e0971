// Tallyra - Extracto de una cuenta entre dos fechas, con un formulario propio.
//
// Pide la cuenta (la lupa o F2 abren la lista de cuentas) y las fechas, y
// muestra en una rejilla los apuntes de la cuenta en ese periodo con su saldo
// acumulado; al cerrar, escribe en la consola la cuenta y sus sumas. Es un
// ejemplo de formulario hecho desde un proceso: modifíquelo a su gusto.

FUNCTION ExtractoCuenta()
   LOCAL nAnio := oConta:Periodo
   LOCAL oForm, oCuenta, oDesde, oHasta, oSoloDebe, oBrw
   LOCAL oDs, aFilas := {}, nDebe := 0, nHaber := 0

   oForm := TForm():New("Extracto de una cuenta", 420, 190)
   TLabel():New(oForm, 20, 20, 80, 20, "Cuenta:")
   oCuenta := TEditCuenta():New(oForm, 16, 110, 130, 24)
   oCuenta:bValid := {|o| CuentaValida(o)}
   TLabel():New(oForm, 56, 20, 80, 20, "Desde:")
   oDesde := TDateEdit():New(oForm, 52, 110, 110, 24, SToD(Str(nAnio, 4) + "0101"))
   TLabel():New(oForm, 92, 20, 80, 20, "Hasta:")
   oHasta := TDateEdit():New(oForm, 88, 110, 110, 24, SToD(Str(nAnio, 4) + "1231"))
   oHasta:bValid := {|o| FechasValidas(oDesde:xValue, o:xValue)}
   oSoloDebe := TCheckBox():New(oForm, 124, 20, 200, 24, "Sólo apuntes al debe", .F.)
   TButton():New(oForm, 150, 210, 95, 28, "&Aceptar", NIL, 1)
   TButton():New(oForm, 150, 310, 95, 28, "&Cancelar", NIL, 2)
   IF oForm:ShowModal() <> 1
      RETURN NIL
   ENDIF

   oConta:DatasetExtracto(@oDs, oCuenta:cText, oDesde:xValue, oHasta:xValue)
   oDs:GoTop()
   DO WHILE !oDs:Eof()
      IF !oSoloDebe:lChecked .OR. oDs:TIPO == "D"
         AAdd(aFilas, {DToC(oDs:FECHA), oDs:CONCEPTO, oDs:TIPO, ;
                       Transform(oDs:IMPORTE, "@E 999,999,999.99"), Transform(oDs:SALDO, "@E 999,999,999.99")})
         IF oDs:TIPO == "D"
            nDebe += oDs:IMPORTE
         ELSE
            nHaber += oDs:IMPORTE
         ENDIF
      ENDIF
      oDs:Skip()
   ENDDO

   oForm := TForm():New("Extracto de " + oCuenta:cText + " " + oCuenta:cNombre, 640, 400)
   oBrw := TBrowse():New(oForm, 10, 10, 620, 300, aFilas, {"Fecha", "Concepto", "D/H", "Importe", "Saldo"})
   TLabel():New(oForm, 320, 10, 400, 20, "Debe: " + AllTrim(Transform(nDebe, "@E 999,999,999.99")) + ;
                "   Haber: " + AllTrim(Transform(nHaber, "@E 999,999,999.99")))
   TButton():New(oForm, 360, 530, 95, 28, "&Cerrar", NIL, 2)
   oForm:ShowModal()

   ? "Cuenta", oCuenta:cText, oCuenta:cNombre
   ? "Del", oDesde:xValue, "al", oHasta:xValue
   ? "Apuntes", Len(aFilas), "Debe", nDebe, "Haber", nHaber
RETURN NIL

STATIC FUNCTION CuentaValida(oCuenta)
   IF Empty(oCuenta:cText)
      MsgInfo("Indique la cuenta", "Extracto de una cuenta")
      RETURN .F.
   ENDIF
RETURN .T.

STATIC FUNCTION FechasValidas(dDesde, dHasta)
   IF dHasta < dDesde
      MsgInfo("La fecha final es anterior a la inicial", "Extracto de una cuenta")
      RETURN .F.
   ENDIF
RETURN .T.
